#pragma once
// Windowless decorations of forms: the text label and the bevel.
#include <string>

#include "platform/forms/Accelerator.h"
#include "platform/forms/ExtCtrls.h"

// A line of text. With AutoSize (the default) the label takes the size of
// its caption in its font whenever either changes; without it the text is
// placed in the bounds by Alignment. A disabled label shows its text grey.
// With ShowAccelChar (the default) "&" marks an accelerator: Alt with it
// focuses the FocusControl.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // A transparent label paints only its text.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    // The caption as drawn, without its accelerator marks.
    std::string ShownText() const;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void EnabledChanged() override { Invalidate(); }
    void Notification(TComponent* component, TOperation op) override;

private:
    void AdjustSize();
    void UpdateAccelerator();
    unsigned TextFlags() const;
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
    plat::AcceleratorKey accelerator_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A box, a frame or a line drawn in the shadow and highlight colours.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};
