#pragma once
// Components and controls over Qt widgets.
//
// A TComponent has an owner that frees it and a loading state; a TControl is a
// QWidget with bounds in its parent's client coordinates, our own alignment
// pass, Visible, Enabled, Color, Font, Hint, PopupMenu and events as
// std::function members. Each event has a protected virtual handler whose base
// fires the event, so a control orders its own work around "inherited".
// Every call from Qt into these handlers runs inside plat::Guard: an exception
// is shown in a box and never unwinds through Qt.
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Graphics.h"
#include "platform/seams/posting.h"

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent;
class TControl;
class TWinControl;
class TPopupMenu;

// ---- exception boundary ------------------------------------------------------
namespace plat {
// Shows the exception in a box captioned with the application's title (at
// once, or after the paint when it came from painting). Never throws.
void HandleException(std::exception_ptr e) noexcept;

template <typename F>
void Guard(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        HandleException(std::current_exception());
    }
}
}  // namespace plat

// ---- input ---------------------------------------------------------------------
enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

struct TShiftState {
    unsigned bits = 0;
    TShiftState() = default;
    TShiftState(unsigned b) : bits(b) {}  // NOLINT: flags combine freely
    bool Contains(TShiftFlag f) const { return (bits & f) != 0; }
    friend bool operator==(TShiftState a, TShiftState b) { return a.bits == b.bits; }
};

// Virtual key codes (letters and digits are their upper-case characters).
enum : std::uint16_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

namespace plat {
// The key code of a character key ("A" -> 'A'); 0 for none.
std::uint16_t VkKeyScan(char c);
std::uint16_t KeyFromQt(int qtKey);
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);

// Modifier keys "now": those of the input event being handled; outside any
// event the application's last known state. Tests may force them.
bool IsKeyDown(std::uint16_t vk);  // VK_SHIFT, VK_CONTROL, VK_MENU
TShiftState KeyShift();

class ScopedKeyState {
public:
    explicit ScopedKeyState(TShiftState forced);
    ~ScopedKeyState();
    ScopedKeyState(const ScopedKeyState&) = delete;
    ScopedKeyState& operator=(const ScopedKeyState&) = delete;

private:
    bool hadForced_;
    TShiftState previous_;
};

// Marks the input event being handled (the layer does this for every event
// it passes on).
class InputEventScope {
public:
    explicit InputEventScope(Qt::KeyboardModifiers mods);
    ~InputEventScope();
    InputEventScope(const InputEventScope&) = delete;
    InputEventScope& operator=(const InputEventScope&) = delete;

private:
    int previousDepth_;
    Qt::KeyboardModifiers previous_;
};

// The control that holds the mouse capture, or nullptr. A control with
// csCaptureMouse takes it when a button goes down on it and gives it up when
// a button comes up.
TControl* CaptureControl();

// True while a control paints (a box shown now would paint into the paint).
bool InPaint();
}  // namespace plat

enum TCursor : int {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crNo = -12,
    crHSplit = -14,
    crVSplit = -15,
    crHandPoint = -21,
    crSizeAll = -22,
};
namespace plat {
Qt::CursorShape CursorShape(TCursor c);
}

// ---- messages ------------------------------------------------------------------
struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// ---- component -----------------------------------------------------------------
enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 8 };
enum TOperation { opInsert, opRemove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_.at(static_cast<std::size_t>(i)); }
    TComponent* FindComponent(const std::string& name) const;
    std::intptr_t Tag = 0;

    // csLoading while this component or its owner is being loaded.
    unsigned ComponentState() const;
    bool IsLoading() const { return ComponentState() & csLoading; }
    bool IsDestroying() const { return state_ & csDestroying; }

    // A form built in code brackets its construction with these; EndLoading
    // calls Loaded on every owned component in creation order, then on itself;
    // a component is loading until its own Loaded.
    void BeginLoading() { state_ |= csLoading; }
    void EndLoading();

    // Asks to hear (Notification opRemove) when `other` goes away.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    virtual void Loaded() {}
    virtual void Notification(TComponent* component, TOperation op);
    void MarkDestroying() { state_ |= csDestroying; }
    // Frees the owned components now, the last created first.
    void DestroyComponents();

private:
    void Insert(TComponent* c);
    void Remove(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> notified_;  // both ways of a free notification
    std::string name_;
    unsigned state_ = 0;
};

// ---- controls ---------------------------------------------------------------------
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TControlStyleFlag : unsigned {
    csCaptureMouse = 1,
    csClickEvents = 2,
    csDoubleClicks = 4,
    csOpaque = 8,  // paints every pixel itself: no background fill first
};
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TControl : public QWidget, public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Parent and bounds (in the parent's client coordinates).
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // A window of its own while it keeps its parent control (see SetOwnWindow).
    bool OwnWindow() const { return ownWindow_ && parent_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // The one place bounds change; a control may override it to adjust them.
    virtual void SetBounds(int left, int top, int width, int height);
    // Moves the control by (dx, dy) because its parent scrolled: its place in
    // the parent's content stays the same, so SetBounds (and whatever a
    // control does there) is not involved.
    void OffsetBounds(int dx, int dy);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // The client area lies inside the non-client margins (border, scroll bars).
    int ClientWidth() const;
    int ClientHeight() const;
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& s);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    unsigned ControlStyle() const { return controlStyle_; }
    void SetControlStyle(unsigned s) { controlStyle_ = s; }

    void Invalidate();
    // Only the part r (client coordinates) is painted again.
    void InvalidateRect(const TRect& r);
    void Repaint();
    // Off, nothing is painted until it is on again: a rebuilt view then shows
    // at once.
    bool Redraw() const;
    void SetRedraw(bool v);
    void BringToFront();
    void SendToBack();
    bool MouseCapture() const;
    void SetMouseCapture(bool v);
    // Every key goes to this control while it holds the keyboard (a drop-down
    // waiting for Escape), until it lets go; hiding it does not.
    void SetKeyboardCapture(bool v);
    TControlCanvas& Canvas() { return canvas_; }

    TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Drives the layer's mouse handling directly (tests, synthetic input):
    // the same path as a Qt event at client point (x, y).
    void SimulateMouse(QEvent::Type type, TMouseButton b, TShiftState shift, int x, int y);

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Paint() {}
    virtual void Resize();
    virtual void EnabledChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    virtual void VisibleChanged() {}
    // Thickness of the non-client ring (left, top, right, bottom).
    virtual TRect NonClientMargins() const { return {}; }
    virtual void PaintNonClient(TCanvas&) {}
    virtual bool IsWindowed() const { return false; }
    // Re-reads the non-client margins: children are re-placed, the control repainted.
    void FrameChanged();
    void ParentColorChanged(TColor c);
    void ParentFontChanged(const TFont& f);
    TPoint ClientOffset() const;

    // Qt side.
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void Notification(TComponent* component, TOperation op) override;

    // A control that is a window of its own while it keeps its parent control
    // (a tool window floating over its form): from the next SetParent on, its
    // widget is a frameless tool window above owner's window, its bounds are
    // screen coordinates and Visible no longer shows it (ShowOwnWindow does).
    // nullptr makes it an ordinary child again at the next SetParent; an own
    // window given another owner moves to it at once.
    void SetOwnWindow(QWidget* owner);
    // Shows or hides an own window without activating it.
    void ShowOwnWindow(bool show);

    // Applies the stored bounds to the widget.
    void ApplyGeometry();
    void SetSizeFromWindow(int w, int h);
    // Forms are windows of their own; every other control shows only on a parent.
    bool isForm_ = false;
    // Makes the control a hint window of its own: no frame, above every
    // window, never activated nor focused, and the mouse goes through it.
    void MakeHintWindow();

private:
    friend class TWinControl;
    void Press(TMouseButton b, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p, bool dbl);
    void Release(TMouseButton b, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p);
    void Move(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, TPoint p);
    void ShowPopupAt(TPoint client);
    void RequestAlign();
    void OnFontObjectChanged();

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TFont font_;
    bool parentFont_ = true;
    bool applyingParentFont_ = false;
    std::string caption_, hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
    unsigned controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks;
    bool clicked_ = false;
    bool explicitGrab_ = false;
    bool ownWindow_ = false;
    QPointer<QWidget> ownWindowOwner_;
    TControlCanvas canvas_;
};

// A control with its own window: children, focus, keys, posted messages and
// the alignment pass.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_.at(static_cast<std::size_t>(i)); }

    virtual bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    int TabOrder() const;
    void SetTabOrder(int order);

    // A handle that other threads may post to; unique for the whole run.
    plat::WindowHandle Handle() const { return handle_; }
    bool HandleAllocated() const { return true; }
    // The display's own id of this control's window (made on first use), for
    // code outside the toolkit that puts a window of its own inside it (a
    // plug-in's editor). Only meaningful where TApplication::EmbedsForeignWindows.
    std::uintptr_t NativeWindowId();
    // Delivers a message now, on this thread.
    std::intptr_t Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);
    // Messages posted or performed to this window.
    virtual void Dispatch(TMessage& msg) { (void)msg; }

    // Alignment: children with an Align are placed in the order top, bottom,
    // left, right, client; within one kind by their current position.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void Realign();

    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

    // Runs one key press through KeyDown and KeyPress as a Qt key event
    // would; returns false when the handlers consumed it. The character may
    // be replaced by KeyPress.
    bool RouteKeyPress(QKeyEvent* e, char* charOut = nullptr);

protected:
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void AlignControls(TControl* control, TRect& rect);
    // A child's bounds or visibility changed (aligned or not; aligned children
    // also realign). Containers that place their children themselves do it here.
    virtual void ChildChanged(TControl* child) { (void)child; }
    // A child joined (inserting) or left the list of controls.
    virtual void ControlListChanged(TControl* child, bool inserting) { (void)child, (void)inserting; }
    bool IsWindowed() const override { return true; }

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TControl;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    void PlaceChildren();

    std::vector<TControl*> controls_;
    plat::WindowHandle handle_;
    int alignDisabled_ = 0;
    bool alignPending_ = false;
    bool aligning_ = false;
    bool tabStop_ = false;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// A control without a window of its own (it cannot take the focus).
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
};

namespace plat {
// The window of a handle, or nullptr when it is gone. UI thread only.
TWinControl* FindWindow(WindowHandle h);

// Refers to a control without keeping it: empty from the moment the control
// is freed. For code that lets events run (a loop of its own, a handler that
// may close a window) and then goes on with the control.
template <typename T>
class ControlRef {
public:
    ControlRef() = default;
    ControlRef(T* control) : control_(control) {}  // NOLINT: stands for the control
    T* Get() const { return control_.data(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return !control_.isNull(); }

private:
    QPointer<T> control_;
};
}  // namespace plat
