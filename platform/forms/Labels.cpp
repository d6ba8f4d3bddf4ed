/*
 * Implements a label with an accelerator key and a bevel, both painted straight onto their canvas.
 * A changed caption goes first to the accelerator, then to the measuring in AdjustSize, and then
 * to a repaint. The bevel keeps just a shape and a style, and works out its lines from the client
 * size at each paint.
 */
#include "platform/forms/Labels.h"

#include <QFontMetrics>

#include <algorithm>

TLabel::TLabel(TComponent* owner)
    : TGraphicControl(owner), accelerator_(this, [this] {
          // The control is looked up when the key is used, so a later SetFocusControl takes effect
          // without touching the accelerator.
          if (focusControl_ && focusControl_->CanFocus()) focusControl_->SetFocus();
      }) {
    SetBounds(0, 0, 65, 13);
    AdjustSize();
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    UpdateAccelerator();
    AdjustSize();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* c) {
    if (c == focusControl_) return;
    // The label holds a plain pointer, so it asks to be told when the control goes away;
    // Notification then clears it. The request for the former control is withdrawn first.
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = c;
    if (c) FreeNotification(c);
}

void TLabel::Notification(TComponent* component, TOperation op) {
    TGraphicControl::Notification(component, op);
    if (op == opRemove && component == focusControl_) focusControl_ = nullptr;
}

std::string TLabel::ShownText() const { return showAccelChar_ ? plat::WithoutAccelerator(Caption()) : Caption(); }

// With DT_NOPREFIX an "&" is drawn as itself instead of underlining the next character.
unsigned TLabel::TextFlags() const { return DT_SINGLELINE | (showAccelChar_ ? 0u : unsigned(DT_NOPREFIX)); }

void TLabel::UpdateAccelerator() { accelerator_.SetCaption(showAccelChar_ ? Caption() : std::string()); }

void TLabel::TextChanged() {
    UpdateAccelerator();
    AdjustSize();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize() {
    if (!autoSize_) return;
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    // An empty caption keeps the height of a line.
    TRect need{0, 0, 0, 0};
    c.DrawText(Caption().empty() ? std::string(" ") : Caption(), need, DT_CALCRECT | TextFlags());
    // An empty caption gives a label of no width that still has the height measured for a space.
    int width = Caption().empty() ? 0 : need.Width();
    // A glyph whose ink reaches past its advance (the tail of an 'x' or a 'y')
    // keeps its last column.
    if (width > 0 && !c.Font().IsSymbol()) {
        const QRect ink = QFontMetrics(c.Font().ToQFont()).tightBoundingRect(QString::fromStdString(ShownText()));
        // QRect::right() is the last column inside the rectangle, hence the 1 added: with an
        // advance of 40 and ink up to column 40, the width becomes 41.
        width = std::max(width, ink.right() + 1);
    }
    SetBounds(Left(), Top(), width, need.Height());
}

void TLabel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (!transparent_) {
        c.Brush().SetColor(Color());
        c.FillRect(r);
    }
    c.Font().Assign(Font());
    // Must come after the Assign, which would put the label's own colour back.
    if (!Enabled()) c.Font().SetColor(clGrayText);
    unsigned flags = TextFlags() |
                     (alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
    c.DrawText(Caption(), r, flags);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape s) {
    shape_ = s;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle s) {
    style_ = s;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& c = Canvas();
    const int w = ClientWidth(), h = ClientHeight();
    // The first colour goes to the upper or left line of a pair and the second to the lower or
    // right one. Swapping them turns sunken into raised.
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    auto line = [&](TColor col, int x0, int y0, int x1, int y1) {
        c.Pen().SetColor(col);
        c.Pen().SetWidth(1);
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
    };
    switch (shape_) {
        case bsBox: {
            TRect r{0, 0, w, h};
            plat::Frame3D(c, r, first, second, 1);
            break;
        }
        case bsFrame: {
            // Two one-colour rectangles shifted by a pixel make a groove. At 50 by 50 the first
            // spans 0 to 49 and the second 1 to 50, drawn over the first where they cross.
            TRect r{0, 0, w - 1, h - 1};
            plat::Frame3D(c, r, first, first, 1);
            r = TRect{1, 1, w, h};
            plat::Frame3D(c, r, second, second, 1);
            break;
        }
        case bsTopLine:
            line(first, 0, 0, w, 0);
            line(second, 0, 1, w, 1);
            break;
        case bsBottomLine:
            // The pair fills the last two rows: with a height of 50, rows 48 and 49.
            line(first, 0, h - 2, w, h - 2);
            line(second, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(first, 0, 0, 0, h);
            line(second, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(first, w - 2, 0, w - 2, h);
            line(second, w - 1, 0, w - 1, h);
            break;
        // Draws nothing and just takes up room.
        case bsSpacer: break;
    }
}
