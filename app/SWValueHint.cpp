/*
 * A small top-level window that shows short lines of text beside a control. ShowAt splits the
 * text, measures a line, places the window and shows it; SetText only swaps the lines and
 * repaints, so it relies on the size and line height ShowAt left.
 */
#include "app/SWValueHint.h"

#include <algorithm>

#include "platform/forms/Forms.h"

SWValueHintWindow::SWValueHintWindow(TComponent* owner) : TCustomControl(owner) {
    // A window of its own, above everything, that never activates.
    MakeHintWindow();
    SetParentColor(false);
    SetColor(clInfoBk);
    SetParentFont(false);
    Font().SetColor(clInfoText);
    SetVisible(false);
}

void SWValueHintWindow::Split(const std::string& text) {
    for (auto& l : lines_) l.clear();
    lineCount_ = 1;
    std::size_t line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // "\r\n" and a lone "\r" each start a line; a lone "\n" stays in the text.
        if (ch == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            // Text beyond the last line is dropped, before the count can pass the array's size.
            if (++line >= lines_.size()) break;
            lineCount_ = static_cast<int>(line) + 1;
            continue;
        }
        if (lines_[line].size() < static_cast<std::size_t>(kMaxLineLength)) lines_[line] += ch;
    }
}

int SWValueHintWindow::TextWidth(const std::string& text) {
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    return c.TextWidth(text);
}

void SWValueHintWindow::ShowAt(const TRect& r, const std::string& text, int width) {
    Split(text);
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    lineHeight_ = c.TextHeight(text);
    int left = r.Right, top = r.Top;
    int w = width + 6, h = lineCount_ * lineHeight_ + 4;
    int sw = Screen().Width(), sh = Screen().Height();
    if (sh < top + h) top = sh - h;
    // Moves to the control's left side. With a control from 900 to 940, a screen 1000 wide and
    // width 80, w is 86; 940 + 86 passes 1000, so left becomes 900 - 86 - 6 = 808.
    if (sw < left + w) left = r.Left - w - 6;
    // Comes last, so a window too big for the screen still shows its top left corner.
    left = std::max(left, 0);
    top = std::max(top, 0);
    SetBounds(left, top, w, h);
    Show();
    Repaint();
}

void SWValueHintWindow::SetText(const std::string& text) {
    Split(text);
    Repaint();
}

void SWValueHintWindow::HideHint() { Hide(); }

void SWValueHintWindow::PaintNonClient(TCanvas& c) {
    c.Brush().SetColor(clWindowFrame);
    c.FrameRect({0, 0, Width(), Height()});
}

void SWValueHintWindow::Paint() {
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    c.Brush().SetColor(Color());
    for (int i = 0; i < lineCount_; ++i) {
        TRect r{1, i * lineHeight_, ClientWidth(), (i + 1) * lineHeight_};
        c.DrawText(lines_[static_cast<std::size_t>(i)], r, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    }
}
