/*
 * Runs the services the program asks for on Qt and Linux: message boxes, file dialogs, the
 * clipboard, help pages and posted messages. Dialogs hang off the active window, and one destroyed
 * during its own exec counts as closed by the user. Posting has two halves: Post, on any thread,
 * fills a bounded queue and signals an eventfd, and a socket notifier on that descriptor calls
 * Deliver, which empties the queue and dispatches by window handle. The two halves share
 * wakePending_, and the order in which each touches the flag, the counter and the queue matters.
 */
#include "platform/forms/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <utility>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/HelpForm.h"

namespace plat {

namespace {

// A modal window of the layer's, made on the heap. It is the child of the active window, and
// a window deleted while it waits (a deferred delete that a plug-in's own event loop runs)
// deletes its children: one on the stack must not be among them. False once it is gone.
template <class Dialog>
class HeapDialog {
public:
    template <class... Args>
    explicit HeapDialog(Args&&... args) : p_(new Dialog(std::forward<Args>(args)...)) {}
    ~HeapDialog() { delete p_.data(); }
    // A copy would hold the same dialog, and both destructors would delete it.
    HeapDialog(const HeapDialog&) = delete;
    HeapDialog& operator=(const HeapDialog&) = delete;
    // Null once the dialog is gone, so after exec has run the holder must be tested before this is
    // used.
    Dialog* operator->() const { return p_.data(); }
    explicit operator bool() const { return !p_.isNull(); }

private:
    // Turns null by itself when the dialog is destroyed elsewhere; the delete in the destructor
    // then does nothing.
    QPointer<Dialog> p_;
};

}  // namespace

MsgResult QtMessages::Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                           MsgIcon icon) {
    HeapDialog<QMessageBox> box(QApplication::activeWindow());
    box->setWindowTitle(QString::fromStdString(caption));
    box->setText(QString::fromStdString(text));
    switch (icon) {
        case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
        case MsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
        case MsgIcon::Stop: box->setIcon(QMessageBox::Critical); break;
        case MsgIcon::None: break;
    }
    switch (buttons) {
        case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MsgButtons::YesNoCancel:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    const TApplication::ModalLoop running;
    // A box that went with its window answers as a closed one.
    switch (box->exec()) {
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Cancel: return MsgResult::Cancel;
        default:
            // Closing the box answers Cancel where there is one, else the only button.
            return buttons == MsgButtons::OkCancel || buttons == MsgButtons::YesNoCancel ? MsgResult::Cancel
                   : buttons == MsgButtons::YesNo                                      ? MsgResult::No
                                                                                       : MsgResult::Ok;
    }
}

// A cancelled dialog, one destroyed while it ran and one with no selection all return the
// untouched default result; the other fields are filled only together with ok.
FileDialogResult QtFileDialogs::Run(const FileDialogRequest& r) {
    HeapDialog<QFileDialog> dlg(QApplication::activeWindow(), QString::fromStdString(r.title));
    dlg->setOption(QFileDialog::DontUseNativeDialog, false);
    QStringList filters;
    for (auto& f : FilterToNameFilters(r.filter)) filters << QString::fromStdString(f);
    if (r.kind == FileDialogKind::Folder) {
        dlg->setFileMode(QFileDialog::Directory);
        dlg->setOption(QFileDialog::ShowDirsOnly, true);
    } else if (r.kind == FileDialogKind::Save) {
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of the request's flag: without ofOverwritePrompt the
        // question about replacing a file is switched off.
        dlg->setOption(QFileDialog::DontConfirmOverwrite, !(r.options & ofOverwritePrompt));
    } else {
        dlg->setFileMode((r.options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!filters.isEmpty()) {
        dlg->setNameFilters(filters);
        // filterIndex counts from 1: 2 selects filters[1]. With 0, or a number past the end, no
        // filter is selected here and the dialog keeps its own choice.
        int i = r.filterIndex - 1;
        if (i >= 0 && i < filters.size()) dlg->selectNameFilter(filters[i]);
    }
    if (!r.defaultExt.empty()) dlg->setDefaultSuffix(QString::fromStdString(r.defaultExt));
    if (!r.initialDir.empty()) dlg->setDirectory(QString::fromStdString(r.initialDir));
    if (!r.fileName.empty()) {
        std::filesystem::path p(r.fileName);
        // A folder inside the file name counts only when no initial folder was given: "/a/b.txt"
        // alone opens /a and selects b.txt, while with initialDir "/c" it opens /c and still
        // selects b.txt.
        if (p.has_parent_path() && r.initialDir.empty()) dlg->setDirectory(QString::fromStdString(p.parent_path().string()));
        dlg->selectFile(QString::fromStdString(p.filename().string()));
    }
    FileDialogResult out;
    const TApplication::ModalLoop running;
    // The order of the tests matters: exec may return after the dialog was destroyed, so the
    // holder is checked before selectedFiles is called through it.
    if (dlg->exec() != QDialog::Accepted || !dlg || dlg->selectedFiles().isEmpty()) return out;
    out.ok = true;
    out.fileName = dlg->selectedFiles().front().toStdString();
    // Back to counting from 1. indexOf gives -1 for a filter that is not in the list, which would
    // make 0; the result is then held at 1, as it is when there are no filters at all.
    out.filterIndex = std::max(1, static_cast<int>(filters.indexOf(dlg->selectedNameFilter())) + 1);
    return out;
}

bool QtClipboard::HasText() { return !QApplication::clipboard()->text().isEmpty(); }
std::string QtClipboard::GetText() { return QApplication::clipboard()->text().toStdString(); }
void QtClipboard::SetText(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }

QtHelp::QtHelp() = default;

// The window is created without a parent, so it is deleted here; the pointer is null if it was
// never made or has already gone.
QtHelp::~QtHelp() { delete window_.data(); }

THelpForm* QtHelp::Window() const { return window_.data(); }

// Passes on just the file name, because Show takes a page relative to the help file's folder:
// "/h/index.html" becomes "index.html".
void QtHelp::ShowContents() {
    const std::string file = Application ? Application->HelpFile() : std::string();
    Show(std::filesystem::path(file).filename().string());
}

// A context without an entry, or a call with no Application, ends in the warning box and leaves
// the help window alone.
void QtHelp::ShowContext(int context) {
    if (Application) {
        const auto& pages = Application->HelpContexts();
        if (auto it = pages.find(context); it != pages.end()) return Show(it->second);
    }
    Messages().Show(Application ? Application->Title() : "Sablewire",
                    "The help has no page for help context " + std::to_string(context) + ".", MsgButtons::Ok,
                    MsgIcon::Warning);
}

// Creates the window on first need, and again if the earlier one was destroyed, since window_ is
// then null. A page may carry an anchor after '#'.
void QtHelp::Show(const std::string& page) {
    const std::string contents = Application ? Application->HelpFile() : std::string();
    if (!window_) window_ = new THelpForm(nullptr);
    if (window_->ShowPage(contents, page)) return;
    // Builds the path for the message only. With the help file "/h/index.html", the page
    // "a.html#top" is reported as "/h/a.html"; without a '#', find returns npos and substr keeps
    // the whole name. When no help file is set there is no folder to add, so the page is named as
    // given.
    const std::string missing = contents.empty() ? page
                                                 : (std::filesystem::path(contents).parent_path() /
                                                    page.substr(0, page.find('#')))
                                                       .string();
    Messages().Show(Application ? Application->Title() : "Sablewire",
                    "Cannot find the help file \"" + missing + "\".", MsgButtons::Ok, MsgIcon::Warning);
}

// EFD_NONBLOCK makes the read in Deliver return at once when the counter is zero, as when Deliver
// is called directly. If no descriptor could be had, fd_ stays negative and no notifier is made;
// the queue then empties only through direct calls of Deliver.
QtPosting::QtPosting() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
    }
}

QtPosting::~QtPosting() {
    // The notifier goes before its descriptor is closed, so that it never watches a closed or
    // reused number.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

// True means queued, not delivered: the window can still vanish before Deliver looks it up. Handle
// 0 and a full queue are refused and counted as dropped. The message is pushed before wakePending_
// is touched, so that whoever is woken finds it in the queue.
bool QtPosting::Post(WindowHandle window, unsigned message, std::intptr_t wParam, std::intptr_t lParam) noexcept {
    if (window == 0 || !queue_.TryPush(PostedMessage{window, message, wParam, lParam})) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // One wake-up per batch: the first post after a delivery writes the counter.
    if (fd_ >= 0 && !wakePending_.exchange(true, std::memory_order_acq_rel)) {
        // An eventfd is written and read as one 64-bit integer.
        std::uint64_t one = 1;
        ssize_t n = ::write(fd_, &one, sizeof one);
        (void)n;
    }
    return true;
}

// Loops until the queue is empty, so a message that a window posts while handling another is
// delivered by the same call.
int QtPosting::Deliver() {
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        ssize_t n = ::read(fd_, &count, sizeof count);
        (void)n;
    }
    // Cleared after the read and before the loop. Cleared after the loop, a message pushed between
    // the last TryPop and the store would wait without a wake-up. Cleared before the read, a new
    // post could set the flag and have its count swallowed by that read; the flag would then stay
    // set and later posts would signal nothing.
    wakePending_.store(false, std::memory_order_release);
    int delivered = 0;
    PostedMessage m;
    while (queue_.TryPop(m)) {
        // The handle is resolved now, not when the message was posted, so a window destroyed in
        // between is simply not found. Its message counts as dropped and not as delivered.
        TWinControl* w = FindWindow(m.window);
        if (!w) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        TMessage msg{m.message, m.wParam, m.lParam, 0};
        Guard([&] { w->Dispatch(msg); });
        ++delivered;
    }
    return delivered;
}

// Queued even when called on the user-interface thread, so fn runs after the caller has returned
// to the event loop, never inside this call. It goes through Qt's event queue and not queue_, so
// it keeps no order with messages from Post.
void QtPosting::RunOnUiThread(std::function<void()> fn) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn = std::move(fn)] { Guard([&] { fn(); }); }, Qt::QueuedConnection);
}

}  // namespace plat
