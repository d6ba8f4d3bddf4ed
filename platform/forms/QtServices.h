#pragma once
// The Qt side of the seams: message boxes, file dialogs, the clipboard and
// posting to windows. The application object installs them in a program.
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

#include "platform/seams/clipboard.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"

class QSocketNotifier;
class THelpForm;

namespace plat {

class QtMessages : public MessageService {
public:
    MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override;
};

class QtFileDialogs : public FileDialogService {
public:
    FileDialogResult Run(const FileDialogRequest& request) override;
};

// The system clipboard; user-interface thread only.
class QtClipboard : public ClipboardService {
public:
    bool HasText() override;
    std::string GetText() override;
    void SetText(const std::string& text) override;
};

// Help in the help window: the application's help file is the contents page
// of a folder of HTML pages, and its help contexts name the page of each
// context. A page that is not there is reported in a box that names it.
class QtHelp : public HelpService {
public:
    QtHelp();
    ~QtHelp() override;
    void ShowContents() override;
    void ShowContext(int context) override;
    // The help window, once a page was shown.
    THelpForm* Window() const;

private:
    void Show(const std::string& page);
    QPointer<THelpForm> window_;
};

// Posting from any thread: Post puts the message into a fixed queue and, once
// per batch, wakes the user-interface thread through an event counter; it
// never allocates and never waits. The user-interface thread hands each
// message to the window of its handle (TWinControl::Dispatch), or drops it
// when that window is gone. Make it on the user-interface thread.
class QtPosting : public PostingService {
public:
    QtPosting();
    ~QtPosting() override;

    bool Post(WindowHandle window, unsigned message, std::intptr_t wParam,
              std::intptr_t lParam) noexcept override;
    void RunOnUiThread(std::function<void()> fn) override;

    // Delivers what waits now; returns how many reached a window.
    int Deliver();
    std::size_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    BoundedQueue<PostedMessage, 4096> queue_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::atomic<bool> wakePending_{false};
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace plat
