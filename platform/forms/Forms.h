#pragma once
// Forms, the screen (cursor) and the application object with its message
// loop, posted messages and the box that shows an exception.
#include <QEventLoop>

#include <map>
#include <memory>
#include <string>

#include "platform/forms/Controls.h"

class QApplication;
class TMainMenu;

enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
using TModalResult = int;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// The buttons in a form's title bar (the system menu brings the close box).
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window. Built in code: the constructor of a derived form
// brackets its building with BeginLoading / EndLoading and then calls
// DoCreate (OnCreate).
class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The window's frame and its title-bar buttons, as window flags: a dialog
    // or a tool window shows at most its close box; bsDialog, bsSingle and
    // bsToolWindow keep the size the form gives them.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    void SetBounds(int left, int top, int width, int height) override;
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    bool StayOnTop() const { return stayOnTop_; }
    void SetStayOnTop(bool v);
    // A drop-down: no task bar entry, and neither showing it nor a click in
    // it takes the activation or the focus from the window the user works in.
    bool NoActivate() const { return noActivate_; }
    void SetNoActivate(bool v);
    // Maximized or not; set before the form is shown, it applies when it shows.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    // Where the window is when it is neither maximized nor minimized.
    TRect NormalBounds() const;
    // The menu bar, above the client area; none for no menu.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // Runs a loop of its own until ModalResult is set or the form is closed.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r);
    bool Modal() const { return loop_ != nullptr; }
    // Whether only this window takes the user's input while it shows, as in
    // ShowModal but without a loop of its own (the caller pumps messages).
    // Set it before the form shows and clear it after it is hidden.
    void SetApplicationModal(bool v);
    // OnCloseQuery, then OnClose with the close action: hide (default),
    // free later, or nothing. Closing the main form ends the application.
    void Close();
    // Frees the form once the events in progress are done.
    void Release();

    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual bool CloseQuery();
    void Paint() override;
    TRect NonClientMargins() const override;

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool FixedSize() const;
    void ApplyBorder();
    void ApplyFixedSize();

    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    bool stayOnTop_ = false;
    bool noActivate_ = false;
    TModalResult modalResult_ = mrNone;
    QEventLoop* loop_ = nullptr;
    bool placed_ = false;
    TMainMenu* menu_ = nullptr;
};

namespace plat {
// The window flags of a form's border style and border icons.
Qt::WindowFlags BorderFlags(TBorderStyle style, TBorderIcons icons);
}  // namespace plat

// The screen: the cursor shown over the whole application (crDefault gives
// each control its own back) and the forms.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int Width() const;
    int Height() const;
    // Fires when the keyboard focus moves from one control to another.
    TNotifyEvent OnActiveControlChange;

private:
    TCursor cursor_ = crDefault;
    bool overridden_ = false;
};
TScreen& Screen();

namespace plat {
// What the application object sets up beside Qt: the program gets the Qt
// message boxes, file dialogs, clipboard and posting; tests keep the
// in-memory ones (no box can block a test run).
enum class AppSetup { Program, Tests };
class QtPosting;
class QtMessages;
class QtFileDialogs;
class QtClipboard;
class QtHelp;
}  // namespace plat

class TApplication : public TComponent {
public:
    // Makes the Qt application object (unless one exists), pins LC_NUMERIC
    // to "C" and the default font, and installs the services.
    TApplication(int& argc, char** argv, plat::AppSetup setup = plat::AppSetup::Program);
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t);
    // The first form created with this application as owner, unless set.
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* f) { mainForm_ = f; }

    template <typename F>
    F* CreateForm() {
        auto* f = new F(this);
        if (!mainForm_) mainForm_ = f;
        return f;
    }

    // Shows the main form and runs the message loop until Terminate.
    int Run();
    // Handles the messages that wait, and returns.
    void ProcessMessages();
    // Waits for a message when none waits, then handles what has come: the
    // step of a loop of its own that runs until something is chosen.
    void HandleMessage();
    // Whether a modal window is up: a form in ShowModal, a message box or a
    // file dialog, from when it shows until its call has returned (a window
    // closed a moment ago may still have code of its caller to finish).
    static bool ModalShowing();
    // Held while one of those runs its loop.
    class ModalLoop {
    public:
        ModalLoop();
        ~ModalLoop();
        ModalLoop(const ModalLoop&) = delete;
        ModalLoop& operator=(const ModalLoop&) = delete;
    };
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Shows the message of an exception in a box captioned with the title.
    void ShowException(const std::string& message);
    static std::string ExeName();
    // Whether windows of other code (a plug-in's own editor) can be put inside
    // ours: only on an X11 display.
    static bool EmbedsForeignWindows();
    // The help that Help shows: its contents page (the help file) and, for
    // each help context, its page beside the contents ("page.html" or
    // "page.html#anchor").
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& path) { helpFile_ = path; }
    const std::map<int, std::string>& HelpContexts() const { return helpContexts_; }
    void SetHelpContexts(std::map<int, std::string> pages) { helpContexts_ = std::move(pages); }

    plat::QtPosting* Posting() const { return posting_.get(); }

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<plat::QtPosting> posting_;
    std::unique_ptr<plat::QtMessages> messages_;
    std::unique_ptr<plat::QtFileDialogs> dialogs_;
    std::unique_ptr<plat::QtClipboard> clipboard_;
    std::unique_ptr<plat::QtHelp> help_;
    std::string title_ = "Sablewire";
    std::string helpFile_;
    std::map<int, std::string> helpContexts_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The application object, once made.
extern TApplication* Application;

namespace plat {
// Runs fn on the user-interface thread from the message loop, once the
// events being handled are done; dropped when `context` is freed first. An
// exception is shown in a box.
void CallLater(std::function<void()> fn, TControl* context = nullptr);
}  // namespace plat
