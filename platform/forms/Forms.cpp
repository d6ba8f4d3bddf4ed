#include "platform/forms/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <filesystem>

#include "platform/forms/ActiveControl.h"
#include "platform/forms/MainMenu.h"
#include "platform/forms/QtServices.h"
#include "platform/forms/UiFont.h"
#include "platform/forms/WindowHooks.h"
#include "platform/sync/UiThread.h"

TApplication* Application = nullptr;

// ---- exception boundary ----------------------------------------------------------
namespace plat {
namespace {
void ShowExceptionText(const std::string& text) noexcept {
    try {
        if (Application) Application->ShowException(text);
        else Messages().Show("Sablewire", text, MsgButtons::Ok, MsgIcon::Stop);
    } catch (...) {
    }
}
}  // namespace

void HandleException(std::exception_ptr e) noexcept {
    try {
        std::string text;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            text = x.what();
        } catch (...) {
            text = "An unknown error occurred.";
        }
        // A box opened inside a paint would paint into the paint: show it
        // once the paint is over.
        if (InPaint() && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), [text] { ShowExceptionText(text); });
        else
            ShowExceptionText(text);
    } catch (...) {
    }
}

namespace {
// A last net for code that calls Qt directly and forgot to guard its handler.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        try {
            return QApplication::notify(receiver, e);
        } catch (...) {
            HandleException(std::current_exception());
            return false;
        }
    }
};

// A drop-down list or menu: it takes the focus while it is open, for the control it belongs to.
bool InPopup(const QWidget* w) { return w && w->window()->windowType() == Qt::Popup; }
}  // namespace
}  // namespace plat

// ---- form -------------------------------------------------------------------------
TForm::TForm(TComponent* owner) : TCustomControl(owner) {
    isForm_ = true;
    SetVisible(false);
    SetParentColor(false);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    setAttribute(Qt::WA_QuitOnClose, false);
}

TForm::~TForm() {
    MarkDestroying();
    if (menu_) menu_->Detach();
    menu_ = nullptr;
    if (loop_) loop_->quit();
    plat::Guard([&] {
        if (OnDestroy) OnDestroy(this);
    });
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TForm::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    ApplyBorder();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    ApplyBorder();
}

bool TForm::FixedSize() const {
    // A form placed inside another control (an editor in its pane) has no frame.
    if (Parent()) return false;
    return borderStyle_ == bsDialog || borderStyle_ == bsSingle || borderStyle_ == bsToolWindow;
}

Qt::WindowFlags plat::BorderFlags(TBorderStyle style, TBorderIcons icons) {
    if (style == bsNone) return Qt::Window | Qt::FramelessWindowHint;
    Qt::WindowFlags f = style == bsDialog                                  ? Qt::Dialog
                        : style == bsToolWindow || style == bsSizeToolWin ? Qt::Tool
                                                                           : Qt::Window;
    // Only the buttons asked for, beside the title: the system menu brings
    // the close box; a dialog or a tool window never minimises or maximises.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!(icons & biSystemMenu)) return f;
    f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f.testFlag(Qt::Dialog) || f.testFlag(Qt::Tool)) return f;
    if (icons & biMinimize) f |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize) f |= Qt::WindowMaximizeButtonHint;
    return f;
}

void TForm::ApplyBorder() {
    if (Parent()) return;
    const Qt::WindowFlags managed = Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::CustomizeWindowHint |
                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Qt::WindowFlags kept = windowFlags() & ~managed;
    const bool shown = isVisible();
    Qt::WindowFlags flags = plat::BorderFlags(borderStyle_, borderIcons_);
    // A tool window keeps off the task bar.
    if (noActivate_) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    setWindowFlags(flags | kept);
    ApplyFixedSize();
    if (shown) QWidget::show();
}

void TForm::ApplyFixedSize() {
    // A window manager offers no resizing (nor maximising) of a window whose
    // least and largest sizes agree.
    if (FixedSize()) {
        setFixedSize(Width(), Height());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::SetBounds(int left, int top, int width, int height) {
    // The fixed size follows first, or the old one would hold the window.
    if (FixedSize()) setFixedSize(std::max(0, width), std::max(0, height));
    TCustomControl::SetBounds(left, top, width, height);
}

void TForm::SetStayOnTop(bool v) {
    stayOnTop_ = v;
    setWindowFlag(Qt::WindowStaysOnTopHint, v);
}

void TForm::SetNoActivate(bool v) {
    if (v == noActivate_) return;
    noActivate_ = v;
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, v);
    setAttribute(Qt::WA_ShowWithoutActivating, v);
    ApplyBorder();
}

void TForm::SetApplicationModal(bool v) { setWindowModality(v ? Qt::ApplicationModal : Qt::NonModal); }

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_) menu_->Detach();
    menu_ = menu;
    if (menu_) {
        if (menu_->Form()) menu_->Form()->SetMenu(nullptr);
        menu_->Attach(this);
    }
    FrameChanged();
}

TWindowState TForm::WindowState() const {
    Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized) return wsMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState s) {
    Qt::WindowStates q = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (s == wsMinimized) q |= Qt::WindowMinimized;
    if (s == wsMaximized) q |= Qt::WindowMaximized;
    setWindowState(q);
}

TRect TForm::NormalBounds() const {
    QRect g = WindowState() == wsNormal ? geometry() : normalGeometry();
    if (!g.isValid() || !testAttribute(Qt::WA_WState_Created)) g = QRect(Left(), Top(), Width(), Height());
    return Bounds(g.x(), g.y(), g.width(), g.height());
}

TRect TForm::NonClientMargins() const { return {0, menu_ ? menu_->BarHeight() : 0, 0, 0}; }

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}
void TForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TForm::DoClose(TCloseAction& a) {
    if (OnClose) OnClose(this, a);
}
bool TForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}
void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TForm::showEvent(QShowEvent*) {
    plat::Guard([&] {
        if (!placed_ && position_ == poScreenCenter) {
            int x = (Screen().Width() - Width()) / 2, y = (Screen().Height() - Height()) / 2;
            SetBounds(x, y, Width(), Height());
        }
        placed_ = true;
        DoShow();
    });
}

void TForm::hideEvent(QHideEvent* e) {
    TCustomControl::hideEvent(e);
    // A modal form hidden from code (to show another dialog in its place)
    // stays modal: only a modal result or Close ends its loop.
    plat::Guard([&] { DoHide(); });
}

void TForm::closeEvent(QCloseEvent* e) {
    // The window manager's close goes the same way as Close.
    e->ignore();
    plat::Guard([&] { Close(); });
}

void TForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        plat::Guard([&] {
            if (isActiveWindow()) {
                if (OnActivate) OnActivate(this);
            } else if (OnDeactivate) {
                OnDeactivate(this);
            }
        });
    }
    TCustomControl::changeEvent(e);
}

TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    SetApplicationModal(true);
    QEventLoop loop;
    loop_ = &loop;
    const TApplication::ModalLoop running;
    SetVisible(true);
    if (modalResult_ == mrNone && isVisible()) loop.exec();
    loop_ = nullptr;
    // Hidden while still modal, so that Qt takes it off its modal stack.
    SetVisible(false);
    SetApplicationModal(false);
    return modalResult_;
}

void TForm::SetModalResult(TModalResult r) {
    modalResult_ = r;
    if (r != mrNone && loop_) loop_->quit();
}

void TForm::Close() {
    if (loop_) {
        if (CloseQuery()) SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    switch (action) {
        case caNone: return;
        case caHide: SetVisible(false); break;
        case caMinimize: showMinimized(); break;
        case caFree: Release(); break;
    }
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::Release() {
    SetVisible(false);
    QTimer::singleShot(0, [p = QPointer<QWidget>(this)] {
        if (p) delete p.data();
    });
}

// ---- screen -----------------------------------------------------------------------
TScreen& Screen() {
    static TScreen s;
    return s;
}

void TScreen::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    // Exactly one override is ever in force, so that a cursor cannot stick.
    if (overridden_) {
        QApplication::restoreOverrideCursor();
        overridden_ = false;
    }
    if (c != crDefault && QCoreApplication::instance()) {
        QApplication::setOverrideCursor(QCursor(plat::CursorShape(c)));
        overridden_ = true;
    }
}

TWinControl* plat::ActiveControl() {
    QWidget* w = QApplication::focusWidget();
    // A drop-down's list belongs to the control that opened it.
    while (plat::InPopup(w) && w->window()->parentWidget())
        w = w->window()->parentWidget();
    for (; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TWinControl*>(w)) return c;
    return nullptr;
}

int TScreen::Width() const { return plat::GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return plat::GetSystemMetrics(SM_CYSCREEN); }

// ---- application ------------------------------------------------------------------
TApplication::TApplication(int& argc, char** argv, plat::AppSetup setup) : TComponent(nullptr) {
    // Before anything paints: Qt's repaint otherwise walks, for every control waiting to be
    // painted, each control above it in its parent (to leave out what they cover), and a
    // properties pane with thousands of editors made a repaint of them cost the square of
    // their number. Painting a covered part that is painted over again costs far less.
    if (!qEnvironmentVariableIsSet("QT_NO_SUBTRACTOPAQUESIBLINGS")) qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");
    if (!QCoreApplication::instance()) qt_ = std::make_unique<plat::GuardedApplication>(argc, argv);
    // Qt takes the user's locale for everything; numbers in text always use '.'.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setFont(plat::UiFont(TFont::kDefaultHeight));
    QApplication::setApplicationName(QString::fromStdString(title_));
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        // A drop-down list or menu takes the focus while it is open, and
        // gives it back: the control it belongs to stays the active one.
        if (plat::InPopup(old) || plat::InPopup(now)) return;
        plat::Guard([] {
            if (Screen().OnActiveControlChange) Screen().OnActiveControlChange(nullptr);
        });
    });
    Application = this;
    plat::MarkUserInterfaceThread();
    plat::StartInputTracking();
    if (setup == plat::AppSetup::Program) {
        posting_ = std::make_unique<plat::QtPosting>();
        messages_ = std::make_unique<plat::QtMessages>();
        dialogs_ = std::make_unique<plat::QtFileDialogs>();
        clipboard_ = std::make_unique<plat::QtClipboard>();
        help_ = std::make_unique<plat::QtHelp>();
        plat::InstallHelp(help_.get());
        plat::InstallPosting(posting_.get());
        plat::InstallMessages(messages_.get());
        plat::InstallFileDialogs(dialogs_.get());
        plat::InstallClipboard(clipboard_.get());
    }
}

TApplication::~TApplication() {
    // Forms go first, the last created first, while Qt is still there.
    DestroyComponents();
    if (posting_) plat::InstallPosting(nullptr);
    if (messages_) plat::InstallMessages(nullptr);
    if (dialogs_) plat::InstallFileDialogs(nullptr);
    if (clipboard_) plat::InstallClipboard(nullptr);
    if (help_) plat::InstallHelp(nullptr);
    Screen().SetCursor(crDefault);
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& t) {
    title_ = t;
    QApplication::setApplicationName(QString::fromStdString(t));
}

int TApplication::Run() {
    if (terminated_) return 0;
    if (mainForm_) mainForm_->Show();
    return QApplication::exec();
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

namespace {
int g_modalLoops = 0;  // user-interface thread
}  // namespace

TApplication::ModalLoop::ModalLoop() { ++g_modalLoops; }
TApplication::ModalLoop::~ModalLoop() { --g_modalLoops; }

bool TApplication::ModalShowing() { return g_modalLoops > 0 || QApplication::activeModalWidget() != nullptr; }

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::ShowException(const std::string& message) {
    plat::Messages().Show(title_.empty() ? "Sablewire" : title_, message, plat::MsgButtons::Ok, plat::MsgIcon::Stop);
}

bool TApplication::EmbedsForeignWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

std::string TApplication::ExeName() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void plat::CallLater(std::function<void()> fn, TControl* context) {
    QObject* receiver = context ? static_cast<QObject*>(context) : QCoreApplication::instance();
    QTimer::singleShot(0, receiver, [fn = std::move(fn)] { Guard(fn); });
}
