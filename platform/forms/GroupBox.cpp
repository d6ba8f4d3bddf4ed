#include "platform/forms/GroupBox.h"

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 105); }

void TGroupBox::Paint() {
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    const int textHeight = c.TextHeight("0");
    // The frame runs through the middle of the caption's line.
    TRect frame{0, textHeight / 2 - 1, ClientWidth(), ClientHeight()};
    plat::DrawEdge(c, frame, EDGE_ETCHED, BF_RECT);
    if (Caption().empty()) return;
    const int width = c.TextWidth(Caption());
    c.Brush().SetColor(Color());
    c.FillRect({6, 0, 8 + width + 2, textHeight});
    if (!Enabled()) c.Font().SetColor(clGrayText);
    TRect text{8, 0, 8 + width, textHeight};
    c.DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
}
