/*
 * Draws an etched frame broken by its caption, and moves the focus to a control inside when the
 * caption's accelerator fires. A new caption goes to accelerator_ first, then the box is
 * repainted.
 */
#include "platform/forms/GroupBox.h"

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner), accelerator_(this, [this] { FocusFirst(); }) {
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::TextChanged() {
    accelerator_.SetCaption(Caption());
    Invalidate();
}

void TGroupBox::FocusFirst() {
    // Looks at direct children in the order of Controls; one that is no TWinControl, is no tab
    // stop or cannot take the focus is passed over.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && w->TabStop() && w->CanFocus()) {
            w->SetFocus();
            return;
        }
}

TRect TGroupBox::CaptionRect() const {
    const int height = fontMetrics().height();
    return {8, 0, ClientWidth() - 8, height};
}

void TGroupBox::Paint() {
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    const int textHeight = c.TextHeight("0");
    // The frame runs through the middle of the caption's line.
    TRect frame{0, textHeight / 2 - 1, ClientWidth(), ClientHeight()};
    plat::DrawEdge(c, frame, EDGE_ETCHED, BF_RECT);
    if (Caption().empty()) return;
    TRect need{0, 0, 0, 0};
    // DT_CALCRECT only measures the text and draws nothing.
    c.DrawText(Caption(), need, DT_CALCRECT | DT_SINGLELINE);
    const int width = need.Width();
    c.Brush().SetColor(Color());
    // Clears a gap in the frame, two pixels wider than the text on each side: a 40-pixel caption
    // clears 6 to 50 and is drawn from 8 to 48. It has to come before the text, which it would
    // otherwise erase.
    c.FillRect({6, 0, 8 + width + 2, textHeight});
    if (!Enabled()) c.Font().SetColor(clGrayText);
    TRect text{8, 0, 8 + width, textHeight};
    c.DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT);
}
