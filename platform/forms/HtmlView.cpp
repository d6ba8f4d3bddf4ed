/*
 * Wraps a QTextBrowser that loads local pages, follows their links and keeps the history. Open
 * only sets the source; title, page and history are read from the browser when asked for, so no
 * copy here can go stale.
 */
#include "platform/forms/HtmlView.h"

#include <QTextBrowser>
#include <QUrl>

THtmlView::THtmlView(TComponent* owner) : TWidgetHost(owner, bsSingle), browser_(new QTextBrowser(this)) {
    Host(browser_);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenExternalLinks(false);
    // The history moves after the source: Back and Forward are known only then.
    auto changed = [this] {
        plat::Guard([&] {
            if (OnPageChange) OnPageChange(this);
        });
    };
    // Both signals lead to OnPageChange, so one move can call it more than once, and its handler
    // must bear repeats.
    QObject::connect(browser_, &QTextBrowser::sourceChanged, changed);
    QObject::connect(browser_, &QTextBrowser::historyChanged, changed);
    SetTabStop(true);
    SetBounds(0, 0, 300, 200);
}

THtmlView::~THtmlView() { MarkDestroying(); }

void THtmlView::Open(const std::string& path) {
    // The anchor is split off first, because fromLocalFile would take '#' as part of the file
    // name. "a.html#top" becomes the file "a.html" with the fragment "top".
    const std::size_t hash = path.find('#');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.substr(0, hash)));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(path.substr(hash + 1)));
    browser_->setSource(url);
}

std::string THtmlView::Page() const { return browser_->source().toLocalFile().toStdString(); }
std::string THtmlView::Anchor() const { return browser_->source().fragment().toStdString(); }
std::string THtmlView::Title() const { return browser_->documentTitle().toStdString(); }
std::string THtmlView::Text() const { return browser_->toPlainText().toStdString(); }

bool THtmlView::CanGoBack() const { return browser_->isBackwardAvailable(); }
bool THtmlView::CanGoForward() const { return browser_->isForwardAvailable(); }
void THtmlView::Back() { browser_->backward(); }
void THtmlView::Forward() { browser_->forward(); }
