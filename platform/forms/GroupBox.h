#pragma once
// A group box: an etched frame with a caption in its top edge, around the
// controls it holds (their places count from the box's top-left corner).
// Alt with the caption's accelerator focuses the first control it holds
// that can take the focus.
#include "platform/forms/Accelerator.h"
#include "platform/forms/Controls.h"

class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

    // Where the caption is drawn: in the top edge, inside the frame's corners.
    TRect CaptionRect() const;

protected:
    void Paint() override;
    void TextChanged() override;

private:
    void FocusFirst();
    plat::AcceleratorKey accelerator_;
};
