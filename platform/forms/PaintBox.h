#pragma once
// A windowless area that its owner paints: OnPaint is called whenever it needs painting, with
// its Canvas ready to draw on.
#include "platform/forms/Controls.h"

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};
