#pragma once
// The spatialiser's editor: the path drawn in the spline editor, a view of the path as the
// source follows it (drag to move it, Ctrl-drag to turn it, Shift-drag to scale it) and the
// sliders of the motion and the space.
#include <memory>

#include "app/ContraptionForm.h"

class KWDWSlider;
class KWTrigSplineEdit;
class MGTrigSplinePath;
class SWSSpat;
class TLabel;
class TPaintBox;
class TPanel;

class TSSpatForm : public TContraptionForm {
public:
    TSSpatForm(TComponent* owner, SWContraption* contraption);
    ~TSSpatForm() override;

    // The view of the path, on a canvas of w x h pixels.
    void DrawView(TCanvas& canvas, int w, int h);
    // The path as the view shows it.
    const MGTrigSplinePath& DisplayPath() const { return *path_; }
    // The view's drag: 0 none, 1 move, 2 turn, 3 scale.
    int DragMode() const { return mode_; }

    TLabel* Label1;  // "Path:"
    TPanel* Panel1;
    KWTrigSplineEdit* KWTrigSplineEdit1;
    TLabel* Label2;  // "Trajectory:"
    TPanel* Panel2;
    TPaintBox* PaintBox1;
    TLabel* Label9;  // "Velocity:"
    KWDWSlider* RateSlider;
    TLabel* Label3;  // "Scale:"
    KWDWSlider* ScaleSlider;
    TLabel* Label5;  // "Doppler Amount:"
    KWDWSlider* DopplerSlider;
    TLabel* Label6;  // "Amp Amount:"
    KWDWSlider* AmpSlider;
    TLabel* Label7;  // "Separation:"
    KWDWSlider* SeparationSlider;
    TLabel* Label8;  // "Reverb Scaling:"
    KWDWSlider* ReverbSlider;

protected:
    // The path and its placement as the processor's properties hold them.
    void AfterRefresh() override;

private:
    void KWTrigSplineEdit1Change();
    void PaintBox1MouseDown(TShiftState shift, int x, int y);
    void PaintBox1MouseMove(int x, int y);
    // The view shows the path anew.
    void Redraw();
    // The display path takes the processor's origin, rotation and scale.
    void PlacePath();
    // A path text that is written under the signal-context lock: the processor reads it
    // while it runs.
    void SetPathText(const std::string& text);

    SWSSpat* processor_;
    std::unique_ptr<MGTrigSplinePath> path_;
    int mode_ = 0;
    int lastX_ = 0, lastY_ = 0;
};
