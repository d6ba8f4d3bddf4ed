/*
 * Draws a caption on the canvas and, while AutoSize is on, fits the bounds to it. Measuring and
 * painting share Flags(), so the text is laid out alike in both.
 */
#include "platform/forms/Label.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 13);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    AdjustSize();
    Invalidate();
}

unsigned TLabel::Flags() const {
    unsigned f = wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    if (alignment_ == taCenter) f |= DT_CENTER;
    else if (alignment_ == taRightJustify) f |= DT_RIGHT;
    return f;
}

void TLabel::AdjustSize() {
    if (!autoSize_ || IsLoading()) return;
    TControlCanvas& c = Canvas();
    c.Font().Assign(Font());
    // With word wrap the present width is the limit and only the height follows the text: a label
    // 65 wide stays 65 and grows downwards. Without it both come from the measured text.
    TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    // A space stands in for an empty caption, so that the label keeps the height of a line.
    std::string text = Caption().empty() ? std::string(" ") : Caption();
    c.DrawText(text, r, Flags() | DT_CALCRECT);
    SetBounds(Left(), Top(), wordWrap_ ? Width() : r.Width(), r.Height());
}

void TLabel::TextChanged() {
    AdjustSize();
    TGraphicControl::TextChanged();
}

void TLabel::FontChanged() {
    AdjustSize();
    TGraphicControl::FontChanged();
}

void TLabel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (!transparent_) {
        c.Brush().SetColor(Color());
        c.FillRect(r);
    }
    c.Font().Assign(Font());
    c.DrawText(Caption(), r, Flags());
}
