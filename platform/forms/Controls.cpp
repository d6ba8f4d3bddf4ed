/*
 * Implements a tree of owned components and, on top of QWidget, a tree of controls that turns Qt
 * events into virtual handlers and event properties with positions in client coordinates. The two
 * trees are separate: an owner deletes its components, while a parent places, aligns and lends
 * colour and font to its controls. SetBounds is the main path for geometry: it stores the
 * rectangle, moves the widget, realigns the children, then involves the parent. Mouse and key
 * events pass through Press, Release, Move or RouteKeyPress, which share the modifier, capture and
 * forced-key state held in the globals at the top.
 */
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

#include "platform/forms/Menus.h"
#include "platform/forms/WindowHooks.h"
#include "platform/forms/WindowManagerHints.h"
#include "platform/seams/layout.h"

// ---- input state ------------------------------------------------------------------
namespace plat {
namespace {
// Number of open input event scopes. While it is above zero, KeyShift answers from g_eventMods, so
// a handler sees the modifiers its event carried even if the key has been released since.
int g_eventDepth = 0;
Qt::KeyboardModifiers g_eventMods;
// While set, g_forcedShift wins over both the event's modifiers and the live keyboard.
bool g_forced = false;
TShiftState g_forcedShift;
// The control that holds the capture as the program sees it, not owned. A press on a
// csCaptureMouse control sets it without a Qt grab; SetMouseCapture may add one. Destruction and
// hiding clear it, so that it does not outlive its control.
TControl* g_capture = nullptr;
// A count rather than a flag: a paint nested in another leaves InPaint true until the outer one
// ends.
int g_paintDepth = 0;

// Starts at 1 and only rises, so 0 is not handed out and the handle of a destroyed control is not
// given to a new one.
std::uint64_t g_nextHandle = 1;
// The map is built on first use, so a control constructed during static initialisation elsewhere
// still finds it ready.
std::unordered_map<WindowHandle, TWinControl*>& Windows() {
    static std::unordered_map<WindowHandle, TWinControl*> m;
    return m;
}
}  // namespace

// Letters fold to their capitals, which are their virtual key codes: 'c' gives 99 - 97 + 65 = 67,
// the code of 'C'. The result does not tell whether Shift is needed, and 0 means the character has
// no mapping here.
std::uint16_t VkKeyScan(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint16_t>(c);
    if (c == ' ') return VK_SPACE;
    return 0;
}

// The range tests rely on both numberings running without gaps: Key_C lies 2 above Key_A and gives
// 'A' + 2 = 'C'. A result of 0 means no code, and RouteKeyPress then skips KeyDown but may still
// deliver a character.
std::uint16_t KeyFromQt(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Backspace: return VK_BACK;
        // Qt reports Shift+Tab as a key of its own. Both become VK_TAB, and ssShift in the shift
        // state tells them apart.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// Three sources in order of precedence: the forced state, the modifiers of the event being
// handled, the live keyboard. The forced state is masked to the three modifiers, so mouse button
// bits in it do not show up as keys.
TShiftState KeyShift() {
    if (g_forced) return g_forcedShift.bits & (ssShift | ssCtrl | ssAlt);
    Qt::KeyboardModifiers m = g_eventDepth > 0 ? g_eventMods : QGuiApplication::queryKeyboardModifiers();
    return ShiftFromQt(m, Qt::NoButton);
}

// Answers for the three modifier keys; another code gives false even while that key is held.
bool IsKeyDown(std::uint16_t vk) {
    TShiftState s = KeyShift();
    switch (vk) {
        case VK_SHIFT: return s.Contains(ssShift);
        case VK_CONTROL: return s.Contains(ssCtrl);
        case VK_MENU: return s.Contains(ssAlt);
        default: return false;
    }
}

// The initialisers save the earlier override before the body replaces it, so scopes nest: an inner
// one ending brings back the outer one's state. They must therefore end in reverse order of
// creation.
ScopedKeyState::ScopedKeyState(TShiftState forced) : hadForced_(g_forced), previous_(g_forcedShift) {
    g_forced = true;
    g_forcedShift = forced;
}
ScopedKeyState::~ScopedKeyState() {
    g_forced = hadForced_;
    g_forcedShift = previous_;
}

// Nests like the key scope. A mouse event simulated inside a key handler raises the depth from 1
// to 2, and its end restores both the 1 and the key event's modifiers.
InputEventScope::InputEventScope(Qt::KeyboardModifiers mods) : previousDepth_(g_eventDepth), previous_(g_eventMods) {
    ++g_eventDepth;
    g_eventMods = mods;
}
InputEventScope::~InputEventScope() {
    g_eventDepth = previousDepth_;
    g_eventMods = previous_;
}

TControl* CaptureControl() { return g_capture; }
bool InPaint() { return g_paintDepth > 0; }

Qt::CursorShape CursorShape(TCursor c) {
    switch (c) {
        case crNone: return Qt::BlankCursor;
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        // Qt names the diagonals by the slash they resemble: BDiag runs from bottom left to top
        // right, FDiag from top left to bottom right.
        case crSizeNESW: return Qt::SizeBDiagCursor;
        case crSizeNS: return Qt::SizeVerCursor;
        case crSizeNWSE: return Qt::SizeFDiagCursor;
        case crSizeWE: return Qt::SizeHorCursor;
        case crUpArrow: return Qt::UpArrowCursor;
        case crHourGlass: return Qt::WaitCursor;
        case crNo: return Qt::ForbiddenCursor;
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

// Gives null for a handle that was not issued or whose control is gone, so a handle can be kept
// longer than a pointer.
TWinControl* FindWindow(WindowHandle h) {
    auto it = Windows().find(h);
    return it == Windows().end() ? nullptr : it->second;
}
}  // namespace plat

namespace {
// An own window: a frameless tool window above its owner that never takes the
// keyboard focus, so that a click on it leaves the owner the active window.
constexpr Qt::WindowFlags kOwnWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

// Returns false for further buttons, such as the side ones, and leaves out unset; the mouse event
// overrides then return before reading it.
bool ButtonFromQt(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
        case Qt::LeftButton: out = mbLeft; return true;
        case Qt::RightButton: out = mbRight; return true;
        case Qt::MiddleButton: out = mbMiddle; return true;
        default: return false;
    }
}
Qt::MouseButton ButtonToQt(TMouseButton b) {
    return b == mbLeft ? Qt::LeftButton : b == mbRight ? Qt::RightButton : Qt::MiddleButton;
}
Qt::KeyboardModifiers ModsFromShift(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}
Qt::MouseButtons ButtonsFromShift(TShiftState s) {
    Qt::MouseButtons b;
    if (s.Contains(ssLeft)) b |= Qt::LeftButton;
    if (s.Contains(ssRight)) b |= Qt::RightButton;
    if (s.Contains(ssMiddle)) b |= Qt::MiddleButton;
    return b;
}
}  // namespace

// ---- component ---------------------------------------------------------------------
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    // The owner lists the component and deletes it at its own end. With a null owner the lifetime
    // stays with the creator.
    if (owner_) owner_->Insert(this);
}

// Runs after the derived parts are gone, so those notified may compare the pointer but not use it
// as the type it had. Links are told first, then the owned components are deleted, then the owner
// is told.
TComponent::~TComponent() {
    state_ |= csDestroying;
    // Those who asked to hear of our end hear it, and forget us.
    while (!notified_.empty()) {
        TComponent* other = notified_.back();
        notified_.pop_back();
        // A link is held on both sides and must be cut on both, or the other's destructor would
        // later reach into this dead object. The outer loop rereads its list, since a Notification
        // may change it.
        auto& back = other->notified_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        if (!other->IsDestroying()) other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) {
        // Remove clears owner_, so the pointer is kept for the notification that follows.
        TComponent* o = owner_;
        o->Remove(this);
        if (!o->IsDestroying()) o->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // With owner_ cleared, the component's destructor does not call back into this list or
        // send this owner a Notification. Deletion goes from the last added to the first, and
        // rereading the list copes with a component whose destructor deletes one of its siblings.
        c->owner_ = nullptr;
        delete c;
    }
}

// Looks at directly owned components only, by exact, case-sensitive name. Among duplicates the
// first added wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Loading is inherited from the owners: a button whose own bit is clear still reports csLoading
// while the form that owns it loads. The other bits are the component's own.
unsigned TComponent::ComponentState() const {
    unsigned s = state_;
    for (const TComponent* o = owner_; o; o = o->owner_) s |= (o->state_ & csLoading);
    return s;
}

void TComponent::EndLoading() {
    // Each component stays loading until its own Loaded, so that one
    // finishing its loading does not reach into another still loading.
    std::vector<TComponent*> copy = components_;
    for (TComponent* c : copy) c->state_ |= csLoading;
    // The owner's bit must go before the loop: ComponentState looks up the owners, so a component
    // would otherwise still read as loading inside its own Loaded.
    state_ &= ~csLoading;
    for (TComponent* c : copy) {
        c->state_ &= ~csLoading;
        c->Loaded();
    }
    // Comes last, so the owner's Loaded finds its components already loaded.
    Loaded();
}

// Records the link on both sides, so whichever ends first tells the other. Null and self are
// ignored, and asking twice still makes one link.
void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(notified_.begin(), notified_.end(), other) == notified_.end()) notified_.push_back(other);
    if (std::find(other->notified_.begin(), other->notified_.end(), this) == other->notified_.end())
        other->notified_.push_back(this);
}

// Links are not counted: one call drops the link in both directions, however often it was asked
// for.
void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    notified_.erase(std::remove(notified_.begin(), notified_.end(), other), notified_.end());
    other->notified_.erase(std::remove(other->notified_.begin(), other->notified_.end(), this),
                           other->notified_.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::Insert(TComponent* c) { components_.push_back(c); }
// Gives up ownership without deleting; from here the caller answers for the component's lifetime.
void TComponent::Remove(TComponent* c) {
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
    c->owner_ = nullptr;
}

// ---- control ---------------------------------------------------------------------------
TControl::TControl(TComponent* owner) : QWidget(nullptr), TComponent(owner) {
    // Without tracking, Qt sends move events only while a button is held, and MouseMove would miss
    // plain hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground, false);
    // Changes made directly on the font object arrive here too, so the widget and the inheriting
    // children follow. The lambda holds this, which is why the destructor resets OnChange.
    font_.OnChange = [this](TGraphicsObject*) { OnFontObjectChanged(); };
    QWidget::setFont(font_.ToQFont());
}

TControl::~TControl() {
    MarkDestroying();
    if (plat::g_capture == this) plat::g_capture = nullptr;
    if (explicitGrab_) releaseMouse();
    font_.OnChange = nullptr;
    // A parent that ended earlier has already set parent_ to null in its children, so this call
    // reaches a living list.
    if (parent_) parent_->RemoveControl(this);
    parent_ = nullptr;
}

// SetPopupMenu links the control to its menu. When the menu is destroyed the pointer is dropped
// here, and ShowPopupAt goes on to the parent's menu.
void TControl::Notification(TComponent* c, TOperation op) {
    if (op == opRemove && c == popupMenu_) popupMenu_ = nullptr;
    TComponent::Notification(c, op);
}

// Leaves the old parent's list, changes the Qt parent, joins the new list, then takes over colour,
// font, geometry and visibility, with alignment last because it needs the rest in place. A null
// parent detaches the control and keeps its stored bounds. Setting the same parent again does
// nothing.
void TControl::SetParent(TWinControl* p) {
    if (p == parent_) return;
    if (p == this) return;
    TWinControl* old = parent_;
    if (old) old->RemoveControl(this);
    parent_ = p;
    // The Qt parent of an own window is ownWindowOwner_, while p remains its parent for colour,
    // font and alignment. The flags are passed again because setParent without them would make it
    // a plain child.
    if (p && ownWindow_) QWidget::setParent(ownWindowOwner_, kOwnWindowFlags);
    else if (p && isWindow()) QWidget::setParent(p, windowFlags() & ~Qt::WindowType_Mask);  // a window no more
    else QWidget::setParent(p);
    if (p) {
        p->InsertControl(this);
        if (parentColor_) {
            color_ = p->Color();
        }
        if (parentFont_) ParentFontChanged(p->Font());
        ApplyGeometry();
        // Qt hides a widget when its parent changes, so the wanted visibility is applied again. An
        // own window is left to ShowOwnWindow.
        if (!ownWindow_) QWidget::setVisible(visible_);
        if (align_ != alNone) p->Realign();
    }
    // The old parent realigns as well, since its other controls can now take the room this one
    // held.
    if (old && align_ != alNone) old->Realign();
}

// The control's width less its frame, held at 0: a width of 10 with margins of 6 and 6 gives 0,
// not -2.
int TControl::ClientWidth() const {
    TRect m = NonClientMargins();
    return std::max(0, width_ - m.Left - m.Right);
}
int TControl::ClientHeight() const {
    TRect m = NonClientMargins();
    return std::max(0, height_ - m.Top - m.Bottom);
}
// The reverse of ClientWidth: a client width of 200 with margins of 2 and 2 sets the width to 204.
void TControl::SetClientWidth(int w) {
    TRect m = NonClientMargins();
    SetWidth(w + m.Left + m.Right);
}
void TControl::SetClientHeight(int h) {
    TRect m = NonClientMargins();
    SetHeight(h + m.Top + m.Bottom);
}

// Qt measures from the widget's corner, while callers and handlers measure from the client area's.
// Child placement, mouse positions and partial updates are shifted by this amount.
TPoint TControl::ClientOffset() const {
    TRect m = NonClientMargins();
    return {m.Left, m.Top};
}

// With margins of 2 left and 20 top on a widget at screen (100, 100), client point (0, 0) maps to
// (102, 120). ScreenToClient takes the same offset off again.
TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint o = ClientOffset();
    QPoint g = mapToGlobal(QPoint(p.x + o.x, p.y + o.y));
    return {g.x(), g.y()};
}
TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint o = ClientOffset();
    QPoint l = mapFromGlobal(QPoint(p.x, p.y));
    return {l.x() - o.x, l.y() - o.y};
}

// Turning the mode on or off is only recorded here; the Qt window follows at the next change of
// parent through SetParent. Passing null turns it off.
void TControl::SetOwnWindow(QWidget* owner) {
    const bool was = OwnWindow();
    ownWindow_ = owner != nullptr;
    ownWindowOwner_ = owner;
    // An own window that changes owners moves at once, keeping its showing.
    if (was && ownWindow_ && parentWidget() != owner) {
        // Noted beforehand, as the change of Qt parent hides the window.
        const bool shown = isVisible();
        QWidget::setParent(owner, kOwnWindowFlags);
        ApplyGeometry();
        if (shown) ShowOwnWindow(true);
    }
}

void TControl::ShowOwnWindow(bool show) {
    if (!OwnWindow()) return;
    if (show) {
        if (isVisible() && !isMinimized()) return;
        // Iconified by the window manager along with its owner: taken down
        // and shown again in full.
        if (isVisible()) QWidget::hide();
        plat::PrepareToolWindowShow(this);
        // Keeps the active window active when this one appears; it must be set before show to have
        // effect.
        setAttribute(Qt::WA_ShowWithoutActivating);
        QWidget::show();
    } else {
        QWidget::hide();
    }
}

bool TControl::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // Hidden and shown again in quick succession, an own window may be withdrawn by a window
    // manager that handles the hiding only after the showing: it is shown once more.
    if (OwnWindow() && plat::ToolWindowNativeEvent(this, eventType, message) && isVisible() && !isMinimized())
        QTimer::singleShot(0, this, [this] {
            // The timer fires once the event loop is back, by when the control may have been
            // hidden, iconified or turned into a child, so the conditions are tested again. Having
            // this as the timer's context cancels the call if the control is destroyed. The hide
            // is needed because ShowOwnWindow returns early for a visible window.
            if (!OwnWindow() || !isVisible() || isMinimized()) return;
            QWidget::hide();
            ShowOwnWindow(true);
        });
    return QWidget::nativeEvent(eventType, message, result);
}

// For an own window or a form, left_ and top_ are used as they stand. For a child they count from
// the parent's client area: 10, 5 under an offset of 2, 20 puts the widget at 12, 25. A control
// that is none of these keeps its fields until SetParent applies them.
void TControl::ApplyGeometry() {
    if (OwnWindow()) {
        setGeometry(left_, top_, width_, height_);
    } else if (parent_) {
        TPoint o = parent_->ClientOffset();
        setGeometry(o.x + left_, o.y + top_, width_, height_);
    } else if (isForm_) {
        setGeometry(left_, top_, width_, height_);
    }
}

void TControl::SetBounds(int l, int t, int w, int h) {
    // A place read from a document may be any int: held where the parent's offset adds to it.
    l = plat::ClampToPlacement(l);
    t = plat::ClampToPlacement(t);
    w = std::max(0, w);
    h = std::max(0, h);
    // Compared after clamping, so a width of -5 on a control already 0 wide is no change.
    // Returning early when nothing changed also ends the recursion when a realign sets the
    // rectangle a control already has.
    bool sized = w != width_ || h != height_;
    bool moved = l != left_ || t != top_;
    if (!sized && !moved) return;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    ApplyGeometry();
    if (sized) {
        // The children are aligned before Resize, so an OnResize handler finds them in their new
        // places.
        if (auto* wc = dynamic_cast<TWinControl*>(this)) wc->Realign();
        Resize();
    }
    // When the parent's own AlignControls made this call, its aligning_ flag turns the request
    // away, so only changes from elsewhere start a new pass.
    if (align_ != alNone) RequestAlign();
    if (parent_) parent_->ChildChanged(this);
}

// Shifts the control without Realign, Resize or ChildChanged. The stored place moves along, so a
// later SetBounds compares against the shifted one.
void TControl::OffsetBounds(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    left_ = plat::ClampToPlacement(left_ + dx);
    top_ = plat::ClampToPlacement(top_ + dy);
    ApplyGeometry();
}

// The window already has this size, so ApplyGeometry is not called. When SetBounds itself resized
// the form, the fields match and the resize event that results ends at the first line.
void TControl::SetSizeFromWindow(int w, int h) {
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    if (auto* wc = dynamic_cast<TWinControl*>(this)) wc->Realign();
    Resize();
}

void TControl::resizeEvent(QResizeEvent*) {
    // Only windows are sized from outside (the window manager); children are
    // placed by SetBounds.
    if (isForm_) plat::Guard([&] { SetSizeFromWindow(QWidget::width(), QWidget::height()); });
}

void TControl::RequestAlign() {
    if (parent_) parent_->Realign();
}

// Changing to alNone realigns too, since the remaining siblings may spread into the freed room.
void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    TAlign old = align_;
    align_ = a;
    if (parent_ && (old != alNone || a != alNone)) parent_->Realign();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // visible_ is the wish, kept apart from Qt's state, which is also false under a hidden
    // ancestor. A control without a parent is not shown, as Qt would open it as a window of its
    // own.
    if ((parent_ || isForm_) && !OwnWindow()) QWidget::setVisible(v);
    if (!v && plat::g_capture == this) plat::g_capture = nullptr;
    VisibleChanged();
    if (align_ != alNone) RequestAlign();
    if (parent_) parent_->ChildChanged(this);
}

void TControl::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // Qt disables the child widgets along with this one, but their own enabled_ fields stay as
    // they were.
    QWidget::setEnabled(e);
    EnabledChanged();
}

void TControl::SetColor(TColor c) {
    // An explicit colour ends the inheritance even if it equals the present one; later changes of
    // the parent's colour then pass this control by.
    parentColor_ = false;
    ParentColorChanged(c);
}

// Goes down the tree through children that still inherit. It stops at one with a colour of its own
// and at one that already has c, whose children are not visited.
void TControl::ParentColorChanged(TColor c) {
    if (c == color_) return;
    color_ = c;
    ColorChanged();
    if (auto* wc = dynamic_cast<TWinControl*>(this))
        for (TControl* child : wc->controls_)
            if (child->parentColor_) child->ParentColorChanged(c);
}

// Turning inheritance on takes the parent's colour at once; turning it off keeps the present
// colour.
void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v && parent_) ParentColorChanged(parent_->Color());
}

void TControl::OnFontObjectChanged() {
    // A font handed down by ParentFontChanged arrives with applyingParentFont_ set and keeps the
    // inheritance. Without that flag the first inherited change would end it, and later ones would
    // not arrive.
    if (!applyingParentFont_) parentFont_ = false;
    QWidget::setFont(font_.ToQFont());
    FontChanged();
    if (auto* wc = dynamic_cast<TWinControl*>(this))
        for (TControl* child : wc->controls_)
            if (child->parentFont_) child->ParentFontChanged(font_);
}

void TControl::ParentFontChanged(const TFont& f) {
    applyingParentFont_ = true;
    font_.Assign(f);
    applyingParentFont_ = false;
}

void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_) ParentFontChanged(parent_->Font());
}

void TControl::SetCaption(const std::string& s) {
    if (s == caption_) return;
    caption_ = s;
    // The title of the control's window, when it is one (a form, a floating tool window).
    setWindowTitle(QString::fromStdString(s));
    TextChanged();
}

void TControl::SetHint(const std::string& s) {
    hint_ = s;
    // Qt shows nothing for an empty tooltip, so the hint is kept but stays unseen until
    // SetShowHint turns it on.
    setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
}
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
}

void TControl::SetPopupMenu(TPopupMenu* m) {
    // The old link goes before the new one is made, so setting the same menu again still ends with
    // a link. The menu is not owned.
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = m;
    if (m) FreeNotification(m);
}

void TControl::SetCursor(TCursor c) {
    cursor_ = c;
    // Without a cursor of its own, a child widget shows its parent's.
    if (c == crDefault) unsetCursor();
    else setCursor(QCursor(plat::CursorShape(c)));
}

void TControl::Invalidate() { update(); }

void TControl::InvalidateRect(const TRect& r) {
    // The rectangle is in client coordinates, while update counts from the widget's corner.
    const TPoint o = ClientOffset();
    update(o.x + r.Left, o.y + r.Top, r.Width(), r.Height());
}

bool TControl::Redraw() const { return updatesEnabled(); }

void TControl::SetRedraw(bool v) { setUpdatesEnabled(v); }

void TControl::SetKeyboardCapture(bool v) {
    if (v) grabKeyboard();
    else releaseKeyboard();
}

void TControl::MakeHintWindow() {
    // Counts as a form so that ApplyGeometry and SetVisible work on it without a parent. The
    // attributes set below let it appear without taking activation and let mouse events through to
    // what lies beneath.
    isForm_ = true;
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TControl::Repaint() {
    if (isVisible()) repaint();
    else update();
}

namespace {
// A control with a window of its own on the display (one that holds a
// foreign window, and its siblings, which the toolkit makes native with it).
QWindow* NativeChildWindow(QWidget* w) {
    // internalWinId only reads the id, where winId would make the widget native by asking. The
    // result is null for a top-level window and for a child drawn within an ancestor's window.
    return !w->isWindow() && w->testAttribute(Qt::WA_WState_Created) && w->internalWinId() ? w->windowHandle()
                                                                                          : nullptr;
}
}  // namespace

void TControl::BringToFront() {
    raise();
    // The toolkit restacks a native window only when its own order changes;
    // the display's order may differ from it (see NativeWindowId).
    if (QWindow* w = NativeChildWindow(this)) w->raise();
    // The sibling list runs from back to front, so the front is its end. TabOrder counts places in
    // the same list, so its answer for a windowed control may change as well.
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.push_back(this);
    }
}
void TControl::SendToBack() {
    lower();
    if (QWindow* w = NativeChildWindow(this)) w->lower();
    // The back is the start of the list: sending C back in A, B, C gives C, A, B.
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.insert(v.begin(), this);
    }
}

bool TControl::MouseCapture() const { return plat::g_capture == this; }

void TControl::SetMouseCapture(bool v) {
    if (v) {
        plat::g_capture = this;
        // Qt grabs the mouse only for a visible widget; a hidden control gets the capture without
        // the grab. explicitGrab_ records that a grab was taken, so that release undoes just that.
        if (isVisible() && !explicitGrab_) {
            grabMouse();
            explicitGrab_ = true;
        }
    } else {
        if (plat::g_capture == this) plat::g_capture = nullptr;
        if (explicitGrab_) {
            releaseMouse();
            explicitGrab_ = false;
        }
    }
}

void TControl::FrameChanged() {
    if (auto* wc = dynamic_cast<TWinControl*>(this)) {
        // The children are placed again first, because their widget positions include the frame
        // offset although their stored bounds are unchanged. Realign alone would not move them, as
        // SetBounds returns early for equal bounds.
        wc->PlaceChildren();
        wc->Realign();
    }
    update();
}

// Handlers: the base fires the event.
void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}
void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// ---- Qt events ---------------------------------------------------------------------
void TControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Marks painting as under way for InPaint while the canvas is bound to this painter.
    ++plat::g_paintDepth;
    plat::Guard([&] {
        canvas_.Bind(&p);
        TRect m = NonClientMargins();
        // The frame is drawn in widget coordinates, before the origin moves to the client area and
        // the clip keeps Paint inside it.
        if (m.Left || m.Top || m.Right || m.Bottom) PaintNonClient(canvas_);
        p.translate(m.Left, m.Top);
        p.setClipRect(0, 0, ClientWidth(), ClientHeight());
        // Font and brush are set anew for each paint, so what an earlier Paint left on the canvas
        // does not carry over.
        canvas_.Font().Assign(font_);
        canvas_.Brush().SetColor(color_);
        // A windowed control gets its background filled unless csOpaque says it covers its own
        // area. A control that is not windowed is not filled, so what lies behind it can show.
        if (IsWindowed() && !(controlStyle_ & csOpaque)) canvas_.FillRect(ClientRect());
        Paint();
    });
    // Must come before the local painter is destroyed at the end of the function, or the canvas
    // would hold a dangling pointer.
    canvas_.Bind(nullptr);
    --plat::g_paintDepth;
}

void TControl::Press(TMouseButton b, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p, bool dbl) {
    plat::InputEventScope scope(mods);
    if (controlStyle_ & csCaptureMouse) plat::g_capture = this;
    unsigned shift = plat::ShiftFromQt(mods, buttons).bits;
    // A double click does not set clicked_, so the sequence is Click on the first release,
    // DblClick on the second press and no Click on the second release. Without csDoubleClicks the
    // second press counts as a plain one, and both releases click.
    if (dbl && (controlStyle_ & csDoubleClicks)) {
        shift |= ssDouble;
        if (b == mbLeft && (controlStyle_ & csClickEvents)) DblClick();
    } else if (b == mbLeft && (controlStyle_ & csClickEvents)) {
        clicked_ = true;
    }
    MouseDown(b, shift, p.x, p.y);
}

void TControl::Release(TMouseButton b, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p) {
    plat::InputEventScope scope(mods);
    // A handler may delete the control, for instance by closing its form. The guard then turns
    // null, and the method returns before touching a member again.
    QPointer<QWidget> alive(this);
    // Cleared before MouseUp, so the handler already finds the capture gone.
    if ((controlStyle_ & csCaptureMouse) && plat::g_capture == this) plat::g_capture = nullptr;
    MouseUp(b, plat::ShiftFromQt(mods, buttons), p.x, p.y);
    if (!alive) return;
    if (b == mbLeft && clicked_) {
        clicked_ = false;
        // Sliding off the control before letting go cancels the click: with a client area 100
        // wide, a release at x = 120 fires MouseUp but no Click. clicked_ is reset either way.
        if (ClientRect().Contains(p)) Click();
        if (!alive) return;
    }
    if (b == mbRight) ShowPopupAt(p);
}

void TControl::Move(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p) {
    plat::InputEventScope scope(mods);
    MouseMove(plat::ShiftFromQt(mods, buttons), p.x, p.y);
}

void TControl::ShowPopupAt(TPoint client) {
    // A control without a menu of its own shows its parent's.
    TControl* c = this;
    // Taken from the control that was clicked, before the walk moves to its parents, so the menu
    // opens at the mouse.
    TPoint at = ClientToScreen(client);
    while (c && !(c->popupMenu_ && c->popupMenu_->AutoPopup())) c = c->parent_;
    if (!c) return;
    // The popup component is the control the menu was found on, which may be a parent of the
    // clicked one. A menu without AutoPopup is passed over as if there were none.
    c->popupMenu_->SetPopupComponent(c);
    c->popupMenu_->Popup(at.x, at.y);
}

namespace {
TPoint ClientPoint(QPointF pos, TPoint offset) {
    // Rounds down rather than towards zero: -0.4 becomes -1, so a point just outside the left edge
    // does not count as column 0. With an offset of 2, a position of 5.7 gives 5 - 2 = 3.
    return {static_cast<int>(std::floor(pos.x())) - offset.x, static_cast<int>(std::floor(pos.y())) - offset.y};
}
}  // namespace

void TControl::mousePressEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonFromQt(e->button(), b)) return;
    plat::Guard([&] { Press(b, e->modifiers(), e->buttons(), ClientPoint(e->position(), ClientOffset()), false); });
}
void TControl::mouseDoubleClickEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonFromQt(e->button(), b)) return;
    // Qt sends this event in place of the second press, so Press must run here too or MouseDown
    // would miss it.
    plat::Guard([&] { Press(b, e->modifiers(), e->buttons(), ClientPoint(e->position(), ClientOffset()), true); });
}
void TControl::mouseMoveEvent(QMouseEvent* e) {
    plat::Guard([&] { Move(e->modifiers(), e->buttons(), ClientPoint(e->position(), ClientOffset())); });
}
void TControl::mouseReleaseEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!ButtonFromQt(e->button(), b)) return;
    plat::Guard([&] { Release(b, e->modifiers(), e->buttons(), ClientPoint(e->position(), ClientOffset())); });
}
void TControl::enterEvent(QEnterEvent*) {
    plat::Guard([&] { MouseEnter(); });
}
void TControl::leaveEvent(QEvent*) {
    plat::Guard([&] { MouseLeave(); });
}
// An ignored wheel event goes on to the parent widget.
void TControl::wheelEvent(QWheelEvent* e) { e->ignore(); }
void TControl::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }  // menus come with the right release
void TControl::hideEvent(QHideEvent*) {
    // A hidden control may not get the release that would end its capture.
    if (plat::g_capture == this) plat::g_capture = nullptr;
}

// Takes client coordinates and delivers the event synchronously through the same overrides as real
// input, so capture, clicks and menus behave alike.
void TControl::SimulateMouse(QEvent::Type type, TMouseButton b, TShiftState s, int x, int y) {
    TPoint o = ClientOffset();
    QPointF local(x + o.x, y + o.y);
    QPointF global = mapToGlobal(local);
    Qt::MouseButtons held = ButtonsFromShift(s);
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : ButtonToQt(b);
    // Follows Qt's convention that the held buttons include the one just pressed and leave out the
    // one just released. A left press with an empty s therefore reaches MouseDown with ssLeft set,
    // and a left release with ssLeft reaches MouseUp without it.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~button;
    QMouseEvent ev(type, local, global, button, held, ModsFromShift(s));
    QApplication::sendEvent(this, &ev);
}

// ---- windowed control ---------------------------------------------------------------------
TWinControl::TWinControl(TComponent* owner) : TControl(owner), handle_(plat::g_nextHandle++) {
    plat::Windows()[handle_] = this;
    setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl() {
    // Sent while the handle still resolves and the children are still listed.
    plat::NotifyWindowDestroying(this);
    plat::Windows().erase(handle_);
    // The children are not deleted here. Clearing parent_ keeps their destructors from calling
    // RemoveControl on a parent that is gone.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

void TWinControl::InsertControl(TControl* c) {
    controls_.push_back(c);
    // Called in the middle of SetParent: the child is listed but has not yet taken over font or
    // geometry from this parent.
    ControlListChanged(c, true);
}
void TWinControl::RemoveControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    // May be called from the control's destructor, when its derived parts are already gone, so an
    // override must treat c as a plain TControl.
    ControlListChanged(c, false);
}

void TWinControl::PlaceChildren() {
    for (TControl* c : controls_) c->ApplyGeometry();
}

bool TWinControl::Focused() const { return hasFocus(); }

bool TWinControl::CanFocus() const { return Visible() && Enabled(); }

void TWinControl::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TWinControl::SetTabStop(bool v) {
    tabStop_ = v;
    if (QWidget* face = focusProxy()) {
        // The toolkit hands a policy set here on to the face that takes the
        // focus for the control; that face must still take it by a click.
        face->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
        return;
    }
    // Only the two policies this method itself sets are exchanged; a control that also takes focus
    // by a click keeps its policy.
    if (focusPolicy() == Qt::NoFocus || focusPolicy() == Qt::TabFocus) setFocusPolicy(v ? Qt::TabFocus : Qt::NoFocus);
}

// Counts the windowed siblings listed before this one. In label, edit, label, button with graphic
// labels, the button has order 1. Without a parent the answer is -1.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    int i = 0;
    for (TControl* c : Parent()->controls_) {
        if (c == this) return i;
        if (dynamic_cast<TWinControl*>(c)) ++i;
    }
    return -1;
}

void TWinControl::SetTabOrder(int order) {
    // Qt's chain follows the order of setTabOrder calls; rebuild it for the siblings.
    TWinControl* p = Parent();
    if (!p) return;
    std::vector<TWinControl*> wins;
    for (TControl* c : p->controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w != this) wins.push_back(w);
    // wins leaves this control out, so its size is the last valid place and larger orders mean the
    // end. With A, B, C, setting C to 0 inserts it before A and B and gives C, A, B.
    order = std::clamp(order, 0, static_cast<int>(wins.size()));
    wins.insert(wins.begin() + order, this);
    // Keep the sibling list in tab order among the windowed controls.
    std::vector<TControl*> rest;
    for (TControl* c : p->controls_)
        if (!dynamic_cast<TWinControl*>(c)) rest.push_back(c);
    // Windowed controls now come first and the others after them, each group in its order. The
    // list changes but the widgets are not restacked.
    p->controls_.assign(wins.begin(), wins.end());
    p->controls_.insert(p->controls_.end(), rest.begin(), rest.end());
    // Links neighbours in rising order, since each call sets one widget after the one before it.
    for (std::size_t i = 1; i < wins.size(); ++i) QWidget::setTabOrder(wins[i - 1], wins[i]);
}

std::uintptr_t TWinControl::NativeWindowId() {
    // Must be read before winId, which creates the native window when there is none. A control
    // that was native already keeps its stacking.
    const bool had = internalWinId() != 0;
    const auto id = static_cast<std::uintptr_t>(winId());
    if (had) return id;
    // The toolkit makes the window's ancestors native, and their siblings, in
    // an order of its own: a sibling made after this one would cover it on
    // the display although it lies below it among the controls. Stack them
    // on the display as they lie among the controls, bottom first.
    for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget())
        for (QObject* o : w->parentWidget()->children())
            if (auto* sibling = qobject_cast<QWidget*>(o))
                if (QWindow* native = NativeChildWindow(sibling)) native->raise();
    return id;
}

std::intptr_t TWinControl::Perform(unsigned msg, std::intptr_t w, std::intptr_t l) {
    // Result starts at 0, which is the answer when no handler sets another.
    TMessage m{msg, w, l, 0};
    Dispatch(m);
    return m.Result;
}

void TWinControl::EnableAlign() {
    // Disabling nests: of two calls, the one taking the count from 2 to 1 does nothing, and the
    // one reaching 0 realigns if a request came meanwhile. Surplus calls are ignored.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
    if (alignDisabled_ > 0) {
        alignPending_ = true;
        return;
    }
    // Aligning moves children, and their SetBounds asks for alignment again; without this check
    // the two would call each other.
    if (aligning_) return;
    alignPending_ = false;
    aligning_ = true;
    TRect r = ClientRect();
    plat::Guard([&] { AlignControls(nullptr, r); });
    aligning_ = false;
}

// Each pass cuts its strip off rect and leaves the rest to the next. In a 200 by 100 client area,
// a top control 20 high leaves 200 by 80, a left one 50 wide then gets 50 by 80, and the client
// control gets 150 by 80 at (50, 20). An override can reserve room by shrinking rect before
// calling this.
void TWinControl::AlignControls(TControl*, TRect& rect) {
    auto pass = [&](TAlign kind) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == kind && c->visible_) list.push_back(c);
        // Order follows where the controls lie now, the one nearest the edge first, so moving one
        // past another swaps them. Equal positions keep their order in the list.
        std::stable_sort(list.begin(), list.end(), [kind](TControl* a, TControl* b) {
            switch (kind) {
                case alTop: return a->top_ < b->top_;
                case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
                case alLeft: return a->left_ < b->left_;
                case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
                default: return false;
            }
        });
        for (TControl* c : list) {
            switch (kind) {
                case alTop:
                    c->SetBounds(rect.Left, rect.Top, rect.Width(), c->height_);
                    // Read back after SetBounds, since a resize handler may have changed the
                    // height.
                    rect.Top += c->height_;
                    break;
                case alBottom:
                    c->SetBounds(rect.Left, rect.Bottom - c->height_, rect.Width(), c->height_);
                    rect.Bottom -= c->height_;
                    break;
                case alLeft:
                    // Top and bottom strips can take more than there is: 20 and 20 out of 30 leave
                    // a height of -10, which becomes 0.
                    c->SetBounds(rect.Left, rect.Top, c->width_, std::max(0, rect.Height()));
                    rect.Left += c->width_;
                    break;
                case alRight:
                    c->SetBounds(rect.Right - c->width_, rect.Top, c->width_, std::max(0, rect.Height()));
                    rect.Right -= c->width_;
                    break;
                case alClient:
                    // rect is not reduced, so several alClient controls share the same rectangle
                    // and overlap.
                    c->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
                    break;
                default: break;
            }
        }
    };
    pass(alTop);
    pass(alBottom);
    pass(alLeft);
    pass(alRight);
    pass(alClient);
}

// The key is passed by reference: a handler that sets it to 0 swallows it, and RouteKeyPress then
// sends no KeyPress. KeyPress treats its character likewise.
void TWinControl::KeyDown(std::uint16_t& key, TShiftState s) {
    if (OnKeyDown) OnKeyDown(this, key, s);
}
void TWinControl::KeyUp(std::uint16_t& key, TShiftState s) {
    if (OnKeyUp) OnKeyUp(this, key, s);
}
void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Returns true when no handler swallowed the key. charOut, if given, then receives the character
// as the handler left it, or 0 when the key has none; on false it is not written.
bool TWinControl::RouteKeyPress(QKeyEvent* e, char* charOut) {
    plat::InputEventScope scope(e->modifiers());
    TShiftState s = plat::ShiftFromQt(e->modifiers(), QGuiApplication::mouseButtons());
    std::uint16_t key = plat::KeyFromQt(e->key());
    if (key) {
        KeyDown(key, s);
        if (key == 0) return false;
    }
    // The character: control characters for Ctrl with a letter, whatever
    // text the platform put in the event.
    char ch = 0;
    // Ctrl+C gives 1 + 2 = 3. The test comes before the text is looked at, because platforms
    // differ in the text they send for such keys.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        ch = static_cast<char>(1 + (e->key() - Qt::Key_A));
    else if (e->key() == Qt::Key_Backspace) ch = '\b';
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ch = '\r';
    else if (e->key() == Qt::Key_Escape) ch = 27;
    else if (e->text().size() == 1 && e->text()[0].unicode() < 128) ch = static_cast<char>(e->text()[0].unicode());
    // Text beyond ASCII or longer than one unit leaves ch at 0: KeyPress is not called, yet the
    // key still counts as not swallowed.
    if (ch) {
        KeyPress(ch);
        if (ch == 0) return false;
        if (charOut) *charOut = ch;
    } else if (charOut) {
        *charOut = 0;
    }
    return true;
}

void TWinControl::keyPressEvent(QKeyEvent* e) {
    // The event stays accepted whatever the result, so Qt does not pass the key on to the parent
    // widget.
    plat::Guard([&] { RouteKeyPress(e); });
}

void TWinControl::keyReleaseEvent(QKeyEvent* e) {
    plat::Guard([&] {
        plat::InputEventScope scope(e->modifiers());
        std::uint16_t key = plat::KeyFromQt(e->key());
        if (key) KeyUp(key, plat::ShiftFromQt(e->modifiers(), QGuiApplication::mouseButtons()));
    });
}

// Focus moving between controls; a window losing activation or a menu
// opening is no change of focus for the controls.
void TWinControl::focusInEvent(QFocusEvent* e) {
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    plat::Guard([&] { DoEnter(); });
}
void TWinControl::focusOutEvent(QFocusEvent* e) {
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    plat::Guard([&] { DoExit(); });
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) { setFocusPolicy(Qt::NoFocus); }
