/*
 * Lays out and paints a row of panels, and repaints the whole bar when a panel's width, text or
 * style really changes. Each panel holds a reference to its bar and reports changes to it; the bar
 * owns the panels through pointers, so a reference from AddPanel stays good as the list grows.
 * Paint takes each rectangle from PanelRect, draws the edge around it and leaves the inside to
 * DrawPanel.
 */
#include "platform/forms/StatusBar.h"

void TStatusPanel::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    bar_.Invalidate();
}

void TStatusPanel::SetText(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    bar_.PanelChanged(index_);
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    if (s == style_) return;
    style_ = s;
    bar_.PanelChanged(index_);
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() { MarkDestroying(); }

TStatusPanel& TStatusBar::AddPanel() {
    // PanelCount() is read before the push, so the index equals the panel's position. The
    // constructor is private to this friend class, which rules out std::make_unique.
    panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(*this, PanelCount())));
    Invalidate();
    return *panels_.back();
}

TRect TStatusBar::PanelRect(int i) const {
    // Panels sit side by side from the left with a 2-pixel gap, below a
    // 2-pixel margin; the last one reaches the right edge. One pixel of
    // sunken edge surrounds each.
    int x = 0;
    for (int k = 0; k < i; ++k) x += Panel(k).Width() + 2;
    // With three 50-wide panels in a 200 by 19 client area, the second starts at x = 52 and gives
    // {53, 3, 101, 18}; the last starts at 104 and gives {105, 3, 199, 18}, whatever its own
    // width. The std::max calls keep a bar that is too small from giving an inverted rectangle.
    int right = i == PanelCount() - 1 ? ClientWidth() : x + Panel(i).Width();
    return {x + 1, 3, std::max(x + 1, right - 1), std::max(3, ClientHeight() - 1)};
}

void TStatusBar::PanelChanged(int index) {
    (void)index;
    Invalidate();
}

void TStatusBar::Paint() {
    TCanvas& c = Canvas();
    for (int i = 0; i < PanelCount(); ++i) {
        TRect inner = PanelRect(i);
        TRect edge = inner.Inflated(1, 1);
        plat::DrawEdge(c, edge, BDR_SUNKENOUTER, BF_RECT);
        DrawPanel(Panel(i), inner);
    }
}

void TStatusBar::DrawPanel(TStatusPanel& panel, const TRect& rect) {
    TCanvas& c = Canvas();
    if (panel.Style() == psOwnerDraw) {
        // Without a handler an owner-drawn panel shows just its edge; its Text is not used as a
        // fallback.
        if (OnDrawPanel) {
            c.Font().Assign(Font());
            c.Brush().SetColor(Color());
            OnDrawPanel(this, &panel, rect);
        }
        return;
    }
    TRect r = rect;
    r.Left += 2;
    c.Font().Assign(Font());
    c.DrawText(panel.Text(), r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
