/*
 * Keeps one inner widget in step with the control around it. Host() takes the widget and places
 * it; after that the change handlers copy size, font, colour and enabled state to it and then run
 * the base handler. Before Host() they do only the base part.
 */
#include "platform/forms/WidgetHost.h"

#include "platform/forms/ExtCtrls.h"

TWidgetHost::TWidgetHost(TComponent* owner, TBorderStyle border) : TWinControl(owner), borderStyle_(border) {}

void TWidgetHost::Host(QWidget* inner) {
    inner_ = inner;
    // The face takes the focus for the control: one Tab reaches the field
    // itself, not first the frame around it.
    setFocusProxy(inner);
    PlaceInner();
}

void TWidgetHost::SetBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    FrameChanged();
    // The border sets the margins, so the inner widget needs a new place even though the control's
    // size is unchanged.
    PlaceInner();
}

bool TWidgetHost::Focused() const { return inner_ ? inner_->hasFocus() : TWinControl::Focused(); }

void TWidgetHost::SetFocus() {
    if (inner_) inner_->setFocus(Qt::OtherFocusReason);
    else TWinControl::SetFocus();
}

TRect TWidgetHost::NonClientMargins() const {
    // A single border takes 2 pixels on each side, so 4 from the width and 4 from the height.
    int e = borderStyle_ == bsSingle ? 2 : 0;
    return {e, e, e, e};
}

void TWidgetHost::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }

void TWidgetHost::PlaceInner() {
    if (!inner_) return;
    TPoint o = ClientOffset();
    inner_->setGeometry(o.x, o.y, ClientWidth(), ClientHeight());
}

void TWidgetHost::Resize() {
    PlaceInner();
    TWinControl::Resize();
}

void TWidgetHost::FontChanged() {
    if (inner_) inner_->setFont(Font().ToQFont());
    TWinControl::FontChanged();
}

void TWidgetHost::ColorChanged() {
    if (inner_) {
        QPalette p = inner_->palette();
        // Base is the background of entry fields; the palette's other colours are kept.
        p.setColor(QPalette::Base, plat::ToQColor(Color()));
        inner_->setPalette(p);
    }
    TWinControl::ColorChanged();
}

void TWidgetHost::EnabledChanged() {
    if (inner_) inner_->setEnabled(Enabled());
    TWinControl::EnabledChanged();
}
