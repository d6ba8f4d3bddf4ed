#pragma once
// A paint box: an area its owner paints in OnPaint, on the box's Canvas.
#include "platform/forms/Controls.h"

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};
