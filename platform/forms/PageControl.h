#pragma once
// Pages behind a row of tabs: each page (a tab sheet) holds its own
// controls, and only the active page shows.
//
// What raises events: the user picking a tab raises OnChange; setting the
// active page from code raises nothing.
#include <vector>

#include "platform/forms/Controls.h"

class QTabBar;
class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    // Joining a page control makes it the sheet's parent; its caption is
    // the tab's text.
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    int PageIndex() const;

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int i) const;
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
    // 0: each tab as wide as its caption; a caption wider than the tab
    // widens it.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int pixels);

    // Where the pages lie, in client coordinates.
    TRect DisplayRect() const;
    QTabBar* TabBar() const { return tabs_; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();  // raises OnChange
    void Resize() override;
    void Paint() override;
    void FontChanged() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PlacePages();
    void ShowActive();

    QTabBar* tabs_;
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    int tabWidth_ = 0;
    int quiet_ = 0;
};
