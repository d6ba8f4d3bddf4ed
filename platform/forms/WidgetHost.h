#pragma once
// A windowed control whose face is one Qt widget filling its client area
// (an edit, a button, a check box), inside an optional sunken border. The
// control's font, colour and enabled state pass to the widget, and so does
// the focus.
#include "platform/forms/Controls.h"

class TWidgetHost : public TWinControl {
public:
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    bool Focused() const override;
    void SetFocus() override;

protected:
    TWidgetHost(TComponent* owner, TBorderStyle border);
    // Takes the widget (a child of this control) as the face.
    void Host(QWidget* inner);
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;
    void Resize() override;
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;

private:
    void PlaceInner();
    QWidget* inner_ = nullptr;
    TBorderStyle borderStyle_;
};
