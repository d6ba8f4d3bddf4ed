#pragma once
// The value hint: a small tool-tip window beside a knob or slider that shows
// its parameter's value in display units while the control is held down.
// One per editor (owned by it). It never takes the focus and never activates.
#include <array>
#include <string>

#include "platform/forms/Controls.h"

class SWValueHintWindow : public TCustomControl {
public:
    // At most two lines of at most this many characters are shown; longer
    // texts are cut.
    static constexpr int kMaxLines = 2;
    static constexpr int kMaxLineLength = 49;

    explicit SWValueHintWindow(TComponent* owner);

    // Shows the text beside a control (its rectangle in screen coordinates):
    // right of it, or left of it when the screen ends first, `width` pixels
    // of text wide, as many lines as the text holds (lines end at "\r", an
    // "\n" after it is dropped).
    void ShowAt(const TRect& control, const std::string& text, int width);
    // Replaces the lines and repaints, without moving or resizing.
    void SetText(const std::string& text);
    void HideHint();
    // The pixel width of a text in the hint's font.
    int TextWidth(const std::string& text);

    bool Showing() const { return Visible(); }
    int LineCount() const { return lineCount_; }
    const std::string& Line(int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    int LineHeight() const { return lineHeight_; }

protected:
    void Paint() override;
    TRect NonClientMargins() const override { return {1, 1, 1, 1}; }
    void PaintNonClient(TCanvas& c) override;

private:
    void Split(const std::string& text);

    std::array<std::string, kMaxLines> lines_;
    int lineCount_ = 1;
    int lineHeight_ = 13;
};
