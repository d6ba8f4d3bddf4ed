#pragma once
// Edits a closed curve through a ring of control points in the square
// -1..1 x -1..1 (the path along which the spatialiser moves a sound). Drag a
// point, press on the curve to insert one, Ctrl+press to delete one,
// Shift+press to pick the starting point, or drag the whole figure from
// empty space.
#include <memory>
#include <string>
#include <vector>

#include "controls/TrigSplineMath.h"
#include "platform/forms/Controls.h"

enum KWTrigSplineEditMode { emEdit, emMove };

class KWTrigSplineEdit : public TCustomControl {
public:
    explicit KWTrigSplineEdit(TComponent* owner);
    ~KWTrigSplineEdit() override;

    // The points from the starting point round the ring, "x,y, x,y, ...".
    std::string CommaText() const;
    // Replaces the figure; no OnChange. A text that is no ring of at least
    // three points throws (EConvertError for a number that does not read)
    // and leaves the figure as it was.
    void SetCommaText(const std::string& text);

    KWTrigSplineEditMode EditMode() const { return editMode_; }
    void SetEditMode(KWTrigSplineEditMode m);
    int SegmentCount() const { return static_cast<int>(points_.size()); }
    const std::vector<TFloatPoint>& Points() const { return points_; }
    int FirstIndex() const { return firstIndex_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    int CentreX() const { return centreX_; }
    int CentreY() const { return centreY_; }
    // Where a point is drawn.
    TPoint PixelOf(const TFloatPoint& p) const;
    // Pixel bounds of all points, inflated by 5 (as last computed).
    TRect FigureBounds() const { return bounds_; }
    int DraggedIndex() const { return dragged_; }

    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    const TFloatPoint& At(int index) const;  // round the ring
    int PointAt(int x, int y) const;
    int SegmentAt(int x, int y) const;
    void RecomputeBounds();
    void Render();
    void RenderAndShow();

    std::unique_ptr<TBitmap> scene_;
    KWTrigSplineEditMode editMode_ = emEdit;
    std::vector<TFloatPoint> points_;
    int firstIndex_ = 0;
    float scaleX_ = 0, scaleY_ = 0;
    int centreX_ = 0, centreY_ = 0;
    int dragged_ = -1;
    int lastX_ = 0, lastY_ = 0;
    TRect bounds_;
};
