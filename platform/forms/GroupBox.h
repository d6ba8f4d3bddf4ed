#pragma once
// A group box: an etched frame with a caption in its top edge, around the
// controls it holds (their places count from the box's top-left corner).
#include "platform/forms/Controls.h"

class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }
};
