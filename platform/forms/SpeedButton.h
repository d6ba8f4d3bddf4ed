#pragma once
// A speed button: a small button that shows a picture (or its caption) and
// can stay down. Buttons of one parent with the same non-zero GroupIndex are
// exclusive: the one that goes down lets the others up. A click on a grouped
// button puts it down (up again only with AllowAllUp) and raises OnClick;
// setting Down from code raises nothing.
#include <memory>

#include "platform/forms/Controls.h"
#include "platform/forms/Graphics.h"

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    // The picture, drawn centred; none shows the caption.
    TBitmap& Glyph();
    bool HasGlyph() const { return glyph_ && !glyph_->Empty(); }

protected:
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    void ReleaseOthers();

    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool held_ = false;     // the left button went down on it
    bool pressed_ = false;  // shown pressed while held over it
    std::unique_ptr<TBitmap> glyph_;
};
