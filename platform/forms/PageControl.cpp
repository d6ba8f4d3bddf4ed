/*
 * Keeps a list of sheets and a QTabBar in step, so that a sheet's index is also its tab's index.
 * Sheets join and leave through SetPageControl, which calls InsertPage and RemovePage on the
 * control. A tab picked by the user comes in through currentChanged, which shows the page and
 * raises OnChange. Changes from code raise quiet_ around the calls on the bar, so the same signal
 * is ignored.
 */
#include "platform/forms/PageControl.h"

#include <QTabBar>

#include <algorithm>

namespace {
// Tabs of one width when the page control asks for one; a caption that
// would not fit widens its tab.
class FixedTabBar : public QTabBar {
public:
    // The width is held by reference to the page control's tabWidth_, so a new value counts at the
    // next size hint without being passed on.
    FixedTabBar(QWidget* parent, const int& width) : QTabBar(parent), width_(width) {}

protected:
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        // With a width of 80, a caption needing 60 gets a tab of 80 and one needing 110 keeps its
        // 110.
        if (width_ > 0) s.setWidth(std::max(width_, s.width()));
        return s;
    }

private:
    const int& width_;
};
}  // namespace

// ---- sheet ------------------------------------------------------------------------
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { SetVisible(false); }

TTabSheet::~TTabSheet() {
    MarkDestroying();
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    // Set before InsertPage, because SetActivePage refuses a page that does not name this control
    // as its own. A null control only takes the sheet out of the old one; its parent stays as it
    // was.
    pageControl_ = control;
    if (control) {
        SetParent(control);
        control->InsertPage(this);
    }
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::TextChanged() {
    if (pageControl_) pageControl_->tabs_->setTabText(PageIndex(), QString::fromStdString(Caption()));
    TWinControl::TextChanged();
}

// ---- page control -----------------------------------------------------------------
TPageControl::TPageControl(TComponent* owner) : TWinControl(owner), tabs_(new FixedTabBar(this, tabWidth_)) {
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int i) {
        // The bar also signals when tabs are added, removed or selected from code, and gives -1
        // when no tab is current; none of these is a choice by the user.
        if (quiet_ > 0 || i < 0 || i >= PageCount()) return;
        plat::Guard([&] {
            active_ = pages_[static_cast<std::size_t>(i)];
            ShowActive();
            Change();
        });
    });
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    MarkDestroying();
    // Sheets can outlive the control, so each forgets it here; otherwise a sheet's destructor
    // would call RemovePage on a control that is gone.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

TTabSheet* TPageControl::Pages(int i) const {
    return i >= 0 && i < PageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another control is ignored. Null is allowed and leaves no page showing.
    if (page && page->pageControl_ != this) return;
    active_ = page;
    ++quiet_;
    tabs_->setCurrentIndex(page ? page->PageIndex() : -1);
    --quiet_;
    ShowActive();
}

void TPageControl::SetTabWidth(int pixels) {
    tabWidth_ = std::max(0, pixels);
    // The bar asks its tabs for their sizes again when its font changes.
    tabs_->setFont(tabs_->font());
    PlacePages();
}

TRect TPageControl::DisplayRect() const {
    const int top = tabs_->sizeHint().height();
    // With tabs 24 high and a client area of 289 by 193 this gives 4, 28, 285, 189. The lower
    // bounds keep width and height from going negative in a very small control.
    return {4, top + 4, std::max(4, ClientWidth() - 4), std::max(top + 4, ClientHeight() - 4)};
}

void TPageControl::InsertPage(TTabSheet* page) {
    // Both the list and the bar append, which keeps their indexes equal. The first tab added
    // becomes current by itself, hence the quiet count around addTab.
    pages_.push_back(page);
    ++quiet_;
    tabs_->addTab(QString::fromStdString(page->Caption()));
    --quiet_;
    if (!active_) active_ = page;
    // Even when the active page stays the same, this hides the new sheet and sets the bar's
    // selection again.
    SetActivePage(active_);
    PlacePages();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    ++quiet_;
    tabs_->removeTab(index);
    --quiet_;
    // The page that moves into the gap becomes active, or the new last one. Of A, B and C,
    // removing an active B activates C, and removing an active C activates B.
    if (active_ == page)
        active_ = pages_.empty() ? nullptr : pages_[static_cast<std::size_t>(std::min(index, PageCount() - 1))];
    if (!IsDestroying()) SetActivePage(active_);
}

void TPageControl::PlacePages() {
    const int height = tabs_->sizeHint().height();
    tabs_->setGeometry(2, 0, std::max(0, ClientWidth() - 4), height);
    const TRect r = DisplayRect();
    for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::ShowActive() {
    for (TTabSheet* p : pages_) p->SetVisible(p == active_);
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TPageControl::Resize() {
    PlacePages();
    TWinControl::Resize();
}

void TPageControl::Paint() {
    // The frame starts below the tab row and encloses the pages, which lie 4 pixels inside it.
    TRect frame{0, tabs_->sizeHint().height(), ClientWidth(), ClientHeight()};
    plat::DrawEdge(Canvas(), frame, EDGE_RAISED, BF_RECT);
}

void TPageControl::FontChanged() {
    tabs_->setFont(Font().ToQFont());
    // The height of the tab row follows the font, so the pages must be placed again.
    PlacePages();
    TWinControl::FontChanged();
}
