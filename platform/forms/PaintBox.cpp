/*
 * Starts at 105 by 105 and leaves all painting to OnPaint.
 */
#include "platform/forms/PaintBox.h"

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}
