#pragma once
// The status bar: a row of sunken panels along the bottom of a form, each
// showing its text or drawn by the form (owner draw).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusPanel {
public:
    int Width() const { return width_; }
    void SetWidth(int w);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& s);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    int Index() const { return index_; }

private:
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar& bar, int index) : bar_(bar), index_(index) {}
    TStatusBar& bar_;
    int index_;
    int width_ = 50;
    std::string text_;
    TStatusPanelStyle style_ = psText;
};

using TDrawPanelEvent = std::function<void(TStatusBar* bar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanel& AddPanel();
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel& Panel(int i) const { return *panels_.at(static_cast<std::size_t>(i)); }
    // The rectangle inside a panel's edge, where its text or owner drawing goes.
    TRect PanelRect(int i) const;

    // Draws an owner-drawn panel on Canvas() inside the rectangle.
    TDrawPanelEvent OnDrawPanel;

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel& panel, const TRect& rect);

private:
    friend class TStatusPanel;
    void PanelChanged(int index);
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};
