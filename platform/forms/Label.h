#pragma once
// A line of text on its parent, without a window of its own.
#include "platform/forms/Controls.h"
#include "platform/forms/ExtCtrls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    // With AutoSize (the default) the label takes the size of its caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    // A transparent label leaves its parent's background showing.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;

private:
    void AdjustSize();
    unsigned Flags() const;

    bool autoSize_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool wordWrap_ = false;
};
