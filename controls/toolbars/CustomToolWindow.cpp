/*
 * Runs a tool window that sits in a dock or floats over a form, from layout and frame painting to
 * the mouse loops that drag, resize and close it. SetParent carries out each move between the two
 * states, and RefreshShown works out afterwards whether the window may be on screen. MouseDown
 * starts a loop and hands the mouse to the capture, whose calls arrive in CaptureMove, CaptureCtrl
 * and CaptureEnd until the loop is over. Four counters (hide, arrange, bounds and move-notify)
 * hold back showing, layout, size and position records and OnMove while a change is half done, so
 * each raise needs its matching lowering. HookProc walks the shared list of floating windows to
 * keep them in step with their forms.
 */
#include "controls/toolbars/CustomToolWindow.h"

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>
#include <functional>

#include "controls/toolbars/DockKit.h"
#include "platform/forms/Exceptions.h"
#include "platform/forms/Monitors.h"

namespace {
// The list is built on first use. SetParent and the destructor maintain it, and the pointers in it
// are not owned.
std::vector<TCustomToolWindow*>& FloatingList() {
    static std::vector<TCustomToolWindow*> list;
    return list;
}

void Fire(const TNotifyEvent& e, TObject* sender) {
    if (e) e(sender);
}

// Corners collapse to their horizontal side: top-left reports twLeft, while right, top-right and
// bottom-right all reach the default and report twRight.
TToolWindowEdge EdgeOf(dockkit::THitCode h) {
    switch (h) {
        case dockkit::htLeft:
        case dockkit::htTopLeft:
        case dockkit::htBottomLeft: return twLeft;
        case dockkit::htTop: return twTop;
        case dockkit::htBottom: return twBottom;
        default: return twRight;
    }
}

Qt::CursorShape CursorOf(dockkit::THitCode h) {
    switch (h) {
        case dockkit::htLeft:
        case dockkit::htRight: return Qt::SizeHorCursor;
        case dockkit::htTop:
        case dockkit::htBottom: return Qt::SizeVerCursor;
        case dockkit::htTopLeft:
        case dockkit::htBottomRight: return Qt::SizeFDiagCursor;
        case dockkit::htTopRight:
        case dockkit::htBottomLeft: return Qt::SizeBDiagCursor;
        default: return Qt::ArrowCursor;
    }
}
}  // namespace

// ---- floating parent ---------------------------------------------------------------------
TFloatingWindowParent::TFloatingWindowParent(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 0, 0);
}

// Only a plain Escape is taken; with Shift, Ctrl or Alt held it is passed on. The result is true
// even without a host form, so the key is still consumed.
bool TFloatingWindowParent::DialogKey(std::uint16_t key, TShiftState shift) {
    if (key != VK_ESCAPE || (shift.bits & (ssShift | ssCtrl | ssAlt))) return false;
    if (HostForm) {
        HostForm->activateWindow();
        HostForm->SetFocus();
    }
    return true;
}

// ---- tool window ------------------------------------------------------------------------
TCustomToolWindow::TCustomToolWindow(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(csClickEvents | csDoubleClicks);
    SetColor(clBtnFace);
    // Every window registers the same static function, and its destructor unregisters it once, so
    // the calls pair up per window.
    plat::RegisterHookUser(&HookProc, plat::HookSet(plat::hkActivateApp) | plat::HookSet(plat::hkWindowPosChanged) |
                                          plat::HookSet(plat::hkDestroyWindow));
}

TCustomToolWindow::~TCustomToolWindow() {
    // From here on SetParent cannot put the window back in the floating list and RelayoutFor does
    // no layout, as both test IsDestroying.
    MarkDestroying();
    // Out of every shared list first, so that nothing reaches a window half gone.
    plat::MouseCapture::Abandon(this);
    outline_.Hide();
    plat::UnregisterHookUser(&HookProc);
    auto& list = FloatingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Going through SetParent takes the bar off its dock or frees the floater it was in, and
    // clears floaterForm_ in that case, so the delete below then acts on null.
    if (Parent()) plat::Guard([&] { SetParent(nullptr); });
    delete floaterForm_;
    floaterForm_ = nullptr;
}

const std::vector<TCustomToolWindow*>& TCustomToolWindow::FloatingWindows() { return FloatingList(); }

// ---- properties ------------------------------------------------------------------------
void TCustomToolWindow::SetBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    if (isDocked_) FrameChanged();
}

void TCustomToolWindow::SetDragHandleStyle(TDragHandleStyle s) {
    if (s == dragHandleStyle_) return;
    dragHandleStyle_ = s;
    // The drag handle counts in the frame only when docked (see NonClientFor), so a floating
    // window just keeps the new style for later.
    if (isDocked_) FrameChanged();
}

void TCustomToolWindow::SetCloseButton(bool v) {
    if (v == closeButton_) return;
    closeButton_ = v;
    if (Floating()) Invalidate();
}

void TCustomToolWindow::SetDefaultDock(TDock* d) {
    if (d == defaultDock_) return;
    // The free notification is what lets Notification clear defaultDock_ when that dock is
    // destroyed, so it has to follow the pointer from the old dock to the new one.
    if (defaultDock_) RemoveFreeNotification(defaultDock_);
    defaultDock_ = d;
    if (d) FreeNotification(d);
}

void TCustomToolWindow::SetDockedTo(TDock* d) {
    if (d) SetParent(d);
    else SetParent(OwningFormRequired());
}

void TCustomToolWindow::SetDockPos(int v) {
    if (v == dockPos_) return;
    dockPos_ = v;
    if (isDocked_) dockedTo_->ArrangeBars();
}

void TCustomToolWindow::SetDockRow(int v) {
    if (v == dockRow_) return;
    dockRow_ = v;
    if (isDocked_) dockedTo_->ArrangeBars();
}

void TCustomToolWindow::SetFullSize(bool v) {
    if (v == fullSize_) return;
    fullSize_ = v;
    RelayoutChildren();
}

void TCustomToolWindow::SetHideWhenInactive(bool v) {
    if (v == hideWhenInactive_) return;
    hideWhenInactive_ = v;
    RefreshShown();
}

TBarOrientation TCustomToolWindow::CurrentOrientation() const {
    return isDocked_ && dockedTo_ ? dockedTo_->Orientation() : boFloating;
}

// ---- frame sizes -----------------------------------------------------------------------
int TCustomToolWindow::FloatingFrameWidth() const {
    return plat::GetSystemMetrics(sizeableFrame_ ? SM_CXFRAME : SM_CXDLGFRAME);
}

int TCustomToolWindow::FloatingCaptionHeight() { return plat::GetSystemMetrics(SM_CYSMCAPTION); }

// The TRect holds four margins, not a rectangle. Docked, the handle adds to the top in a vertical
// dock and to the left in any other. Floating, a frame of 4 and a caption of 17 give {4, 21, 4,
// 4}.
TRect TCustomToolWindow::NonClientFor(TDock* dock) const {
    const int b = dockkit::kDockedBorder;
    if (dock) {
        int handle = dock->AllowDrag() ? DragHandleSize(dragHandleStyle_) : 0;
        return dock->Orientation() == boVertical ? TRect{b, b + handle, b, b} : TRect{b + handle, b, b, b};
    }
    int f = FloatingFrameWidth();
    return {f, f + FloatingCaptionHeight(), f, f};
}

// Passes false to LayoutChildren to measure, where RelayoutFor passes true. The window need not be
// in the given dock. A client of 100 x 20 with margins {4, 21, 4, 4} gives a window of 108 x 45.
TSize TCustomToolWindow::MeasuredWindowSize(TDock* dock) {
    TSize c;
    LayoutChildren(false, CurrentOrientation(), c, dock);
    TRect m = NonClientFor(dock);
    return {c.cx + m.Left + m.Right, c.cy + m.Top + m.Bottom};
}

// Client (0, 0) lies inside the frame, so the left and top margins are taken off to reach the
// outer corner, while Width and Height already include the frame.
TRect TCustomToolWindow::ScreenRect() const {
    TPoint tl = ClientToScreen({0, 0});
    TRect m = NonClientMargins();
    return Bounds(tl.x - m.Left, tl.y - m.Top, Width(), Height());
}

// ---- layout -----------------------------------------------------------------------------
void TCustomToolWindow::SuspendLayout() { ++arrangeUpdateCount_; }

void TCustomToolWindow::ResumeLayout() {
    // A surplus call is ignored, so the count cannot go negative. Only the outermost resume runs
    // the layout, and only if one was asked for meanwhile.
    if (arrangeUpdateCount_ <= 0) return;
    if (--arrangeUpdateCount_ == 0 && arrangePending_) RelayoutChildren();
}

void TCustomToolWindow::RelayoutChildren() { RelayoutFor(isDocked_ ? dockedTo_ : nullptr, true); }

// Lays out the children with the margins of the given dock, null meaning floating, and then fits
// the window round them. SetParent passes resize as false to lay out for the state being left
// without touching the bounds.
void TCustomToolWindow::RelayoutFor(TDock* dock, bool resize) {
    // A request that comes too early is remembered rather than lost: ResumeLayout picks it up, and
    // Loaded asks again once loading is done.
    if (arrangeUpdateCount_ > 0 || IsLoading() || IsDestroying() || !Parent() || Parent()->IsDestroying()) {
        arrangePending_ = true;
        return;
    }
    arrangePending_ = false;
    // While the count is raised, a request that comes back through AlignControls is only marked as
    // pending instead of recursing. The guard object lowers the count on every way out, exceptions
    // included.
    ++arrangeUpdateCount_;
    struct Lower {
        int& n;
        ~Lower() { --n; }
    } lower{arrangeUpdateCount_};
    TSize c;
    LayoutChildren(true, CurrentOrientation(), c, dock);
    if (!resize) return;
    if (dock && isDocked_ && dock == dockedTo_) {
        const bool vertical = dock->Orientation() == boVertical;
        int rowThickness = dock->ThicknessOfRow(dockRow_);
        int& across = vertical ? c.cx : c.cy;
        // A bar fills the thickness of its row: with 22 of its own in a row of 26 it becomes 26,
        // while a thicker bar keeps its size. Across means width in a vertical dock and height
        // otherwise.
        across = std::max(across, rowThickness);
        if (fullSize_) {
            // Along the dock a full-size bar takes the whole client length less its own margins: a
            // dock 600 wide with margins of 11 and 2 leaves a client of 587.
            TRect m = NonClientFor(dock);
            (vertical ? c.cy : c.cx) =
                vertical ? dock->ClientHeight() - m.Top - m.Bottom : dock->ClientWidth() - m.Left - m.Right;
        }
    }
    // Stopping when the size already fits avoids a needless SetBounds and the alignment that could
    // follow from it.
    if (c.cx == ClientWidth() && c.cy == ClientHeight()) return;
    TRect m = NonClientMargins();
    // Marks the resize as the layout's own, so SetBounds neither reports it through SizeChanged
    // nor records a new floating position.
    ++boundsUpdateCount_;
    struct LowerBounds {
        int& n;
        ~LowerBounds() { --n; }
    } lowerBounds{boundsUpdateCount_};
    SetBounds(Left(), Top(), c.cx + m.Left + m.Right, c.cy + m.Top + m.Bottom);
}

void TCustomToolWindow::AlignControls(TControl* control, TRect& rect) {
    // The platform's own alignment runs only if the sizing flags ask for it; the window's layout
    // follows in either case and has the last word.
    if (QuerySizingFlags().alignChildren) TCustomControl::AlignControls(control, rect);
    RelayoutChildren();
}

// A child changed its size or showing: the platform asks for an alignment.
void TCustomToolWindow::ChildChanged(TControl*) { Realign(); }

void TCustomToolWindow::Loaded() {
    TCustomControl::Loaded();
    DockedStateChanged();
    RelayoutChildren();
}

// ---- bounds ----------------------------------------------------------------------------------
void TCustomToolWindow::SetBounds(int l, int t, int w, int h) {
    // Negative sizes are compared as zero, so asking for -5 on a window of width 0 does not count
    // as a resize.
    const bool sized = std::max(0, w) != Width() || std::max(0, h) != Height();
    const bool moved = l != Left() || t != Top();
    TCustomControl::SetBounds(l, t, w, h);
    if (sized && boundsUpdateCount_ == 0) SizeChanged(Width(), Height());
    // Remembers where the user or the program put the floating window, so that SetParent can bring
    // it back there after a spell in a dock. Loading and internal changes are left out.
    if (Floating() && !IsLoading() && boundsUpdateCount_ == 0) floatPos_ = {Left(), Top()};
    if (moved) {
        wasMoved_ = true;
        // The frame shows the dock's tiles lined up with the dock, so a move shifts the pattern
        // inside the frame even when the size stays the same.
        if (isDocked_ && dockedTo_->HasBackground()) PostFrameRepaint();
        DoMove();
    }
}

void TCustomToolWindow::DoMove() {
    // SetParent holds the lock while it moves the window about and calls DoMove itself at the end,
    // so a change of parent gives one OnMove from there and not one per step.
    if (!IsLoading() && moveNotifyLock_ == 0) Fire(OnMove, this);
}

// ---- parent: docking and floating ----------------------------------------------------------
void TCustomToolWindow::SetParent(TWinControl* p) {
    TDock* newDock = dynamic_cast<TDock*>(p);
    auto* asForm = dynamic_cast<TForm*>(p);
    if (p && !newDock && !asForm)
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");

    // A form is floated over: the window's parent is a hidden floating parent of that form.
    TWinControl* newParent = p;
    TFloatingWindowParent* created = nullptr;
    if (asForm) {
        // A floating parent is itself a TForm, so it must be recognised first; otherwise it would
        // be given a floating parent of its own.
        if (auto* fp = dynamic_cast<TFloatingWindowParent*>(asForm)) {
            newParent = fp;
        } else if (floaterForm_ && floaterForm_->HostForm == asForm) {
            // Reusing the floater for the same form makes the new parent equal to the current one
            // when the window already floats there, which leads to the short path below.
            newParent = floaterForm_;
        } else {
            created = new TFloatingWindowParent(nullptr);
            created->HostForm = asForm;
            // Needed so that Notification hears of the form's end and can let go of HostForm.
            FreeNotification(asForm);
            newParent = created;
        }
    }
    auto* newFloater = dynamic_cast<TFloatingWindowParent*>(newParent);

    // Erasing before adding keeps at most one entry per window, however often this runs.
    auto updateList = [this] {
        auto& list = FloatingList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (Floating() && !IsDestroying()) list.push_back(this);
    };

    // Nothing moves, so no events fire and no dock is told to rearrange. FinishDrag relies on this
    // being cheap and calls ArrangeBars itself.
    if (newParent == Parent()) {
        dockedTo_ = newDock;
        isDocked_ = newDock != nullptr;
        updateList();
        return;
    }

    const bool destroying = IsDestroying();
    if (!destroying && p) {
        Fire(OnDockChanging, this);
        if (OnDockChangingEx) OnDockChangingEx(this, newDock);
        Fire(OnRecreating, this);
    }

    ++hideCount_;
    ++moveNotifyLock_;
    // With hideCount_ above zero this hides the window, so the steps in between are not seen on
    // screen.
    RefreshShown();
    if (newDock) newDock->BeginArrange();
    ++boundsUpdateCount_;
    // Runs on success and on failure alike to undo the holds set above. RefreshShown comes last
    // because it needs hideCount_ lowered before it can show the window again.
    auto resume = [&] {
        --boundsUpdateCount_;
        if (newDock) newDock->EndArrange();
        --moveNotifyLock_;
        --hideCount_;
        RefreshShown();
    };

    try {
        if (p) {
            if (!destroying && OnDockChangingHidden) OnDockChangingHidden(this, newDock);
            // Until a first placement has succeeded there is no earlier layout to settle, so this
            // is skipped. The old dock is still current here, and the bounds are left alone.
            if (hasLastOrientation_) RelayoutFor(isDocked_ ? dockedTo_ : nullptr, false);
        }

        SuspendLayout();
        try {
            TDock* oldDock = isDocked_ ? dockedTo_ : nullptr;
            TFloatingWindowParent* oldFloater = Floating() ? floaterForm_ : nullptr;
            // The old dock lets go of the bar while dockedTo_ still names it; the fields change
            // straight after.
            if (oldDock) oldDock->AddRemoveBar(false, this, false);
            dockedTo_ = newDock;
            isDocked_ = newDock != nullptr;
            SetOwnWindow(newFloater ? newFloater->HostForm : nullptr);
            try {
                TCustomControl::SetParent(newParent);
            } catch (...) {
                // The fields were already set for the new parent, so they are worked out again
                // from the parent actually in effect.
                dockedTo_ = dynamic_cast<TDock*>(Parent());
                isDocked_ = dockedTo_ != nullptr;
                if (created && Parent() != created) delete created;
                throw;
            }
            FrameChanged();
            // The old floater can go only now that the window is no longer its child. Its pointer
            // is cleared first, so nothing called during the delete finds it through floaterForm_.
            if (oldFloater && oldFloater != newParent) {
                if (floaterForm_ == oldFloater) floaterForm_ = nullptr;
                delete oldFloater;
            }
            if (newFloater) floaterForm_ = newFloater;
            if (newDock) newDock->AddRemoveBar(true, this, Visible());
            updateList();
            // Returns to the remembered floating position with the present size. The raised bounds
            // count keeps this call from writing floatPos_ again.
            if (Floating()) SetBounds(floatPos_.x, floatPos_.y, Width(), Height());
            RefreshShown();
            // Layout is still suspended, so this marks it as pending and ResumeLayout below
            // carries it out once, with the margins of the new place.
            RelayoutChildren();
        } catch (...) {
            ResumeLayout();
            throw;
        }
        ResumeLayout();
        if (p) {
            lastOrientation_ = newDock ? newDock->Orientation() : boFloating;
            hasLastOrientation_ = true;
        }
    } catch (...) {
        resume();
        throw;
    }
    resume();

    if (p) DoMove();
    if (!destroying && p) {
        Fire(OnRecreated, this);
        Fire(OnDockChanged, this);
    }
}

void TCustomToolWindow::ReownToFloater() {
    // SetParent made the host form the owner window. When that window is being destroyed,
    // ownership passes to the floater, which this object holds itself.
    if (Floating()) SetOwnWindow(floaterForm_);
}

void TCustomToolWindow::Notification(TComponent* c, TOperation op) {
    TCustomControl::Notification(c, op);
    if (op != opRemove) return;
    if (c == defaultDock_) defaultDock_ = nullptr;
    if (floaterForm_ && c == floaterForm_->HostForm) {
        // Cleared before anything else, so that OwningForm gives null from here on instead of a
        // form being destroyed. A window still in the floater leaves it through SetParent, which
        // frees it; an unused floater is deleted directly.
        floaterForm_->HostForm = nullptr;
        if (Parent() == floaterForm_) {
            SetParent(nullptr);
        } else {
            delete floaterForm_;
            floaterForm_ = nullptr;
        }
    }
}

// The dock this window sits in is going away, with its children.
void TCustomToolWindow::DockGone(TDock* dock) {
    if (dockedTo_ != dock) return;
    // The fields are reset without a SetParent, so later calls do not follow dockedTo_ into a dock
    // that no longer exists.
    dockedTo_ = nullptr;
    isDocked_ = false;
}

// ---- forms ------------------------------------------------------------------------------------
TForm* TCustomToolWindow::OwningForm() const {
    // With nested forms the outermost one wins, because the walk goes on to the top. A floating
    // parent ends it at once and stands for its host form, which may be null.
    TForm* result = nullptr;
    for (TWinControl* p = Parent(); p; p = p->Parent()) {
        if (auto* fp = dynamic_cast<TFloatingWindowParent*>(p)) return fp->HostForm;
        if (auto* f = dynamic_cast<TForm*>(p)) result = f;
    }
    return result;
}

TForm* TCustomToolWindow::OwningFormRequired() const {
    TForm* f = OwningForm();
    if (!f) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    return f;
}

TForm* TCustomToolWindow::ActivationForm(TForm* form) { return form; }

QWidget* TCustomToolWindow::FirstActivatableWindow(QWidget* exclude) {
    // Holds the first stays-on-top window as a fallback; an ordinary window found later still
    // wins. The result is null if no window qualifies.
    QWidget* topmost = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == exclude || !w->isVisible() || !w->isEnabled()) continue;
        if (w->windowFlags() & (Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)) continue;
        if (!(w->windowFlags() & Qt::WindowStaysOnTopHint)) return w;
        if (!topmost) topmost = w;
    }
    return topmost;
}

void TCustomToolWindow::KeepOnScreen(bool onlyIfWhollyOff) {
    if (!Floating()) return;
    TRect r = BoundsRect();
    TRect moved = dockkit::KeepOnScreen(r, plat::WorkAreaOfRect(r), onlyIfWhollyOff);
    if (moved != r) SetBoundsRect(moved);
}

void TCustomToolWindow::PostFrameRepaint() { update(); }

void TCustomToolWindow::RefreshShown() {
    const bool active = plat::ApplicationActive();
    // Drawn inactive only while floating, with the application in the background and
    // hideWhenInactive_ off; with it on, the window is hidden instead.
    const bool inactive = !(isDocked_ || hideWhenInactive_ || active);
    if (inactive != drawInactive_) {
        drawInactive_ = inactive;
        if (Floating()) Invalidate();
    }
    // Starts from the window's own wish to be shown and the hide count. A floating window also
    // needs its form visible and not minimised, and an active application if hideWhenInactive_ is
    // set.
    bool should = Visible() && hideCount_ == 0 && Parent() != nullptr;
    if (Floating()) {
        if (should) {
            TForm* form = OwningForm();
            TForm* act = ActivationForm(form);
            should = form && act && form->Visible() && form->isVisible() && !form->isMinimized() &&
                     !(act != form && act->isMinimized()) && !(hideWhenInactive_ && !active);
        }
        // Shown means mapped in the normal state: a window manager may have
        // iconified it along with its form, and that never counts as shown.
        if (should ? isVisible() && !isMinimized() : !isVisible()) return;
        floaterForm_->ShowFloater = should;
        // Read before the window is hidden, since hiding changes which window is active. If it was
        // this one, another window is then activated in its place.
        const bool wasActive = QApplication::activeWindow() == this;
        ShowOwnWindow(should);
        if (!should && wasActive)
            if (QWidget* next = FirstActivatableWindow(this)) next->activateWindow();
    } else if (Parent() && should == isHidden()) {
        // The test uses isHidden rather than isVisible, because a docked child of a hidden parent
        // is not visible even though it has not been hidden itself, and would be shown over and
        // over.
        QWidget::setVisible(should);
    }
}

void TCustomToolWindow::HookProc(plat::THookEvent event, QWidget* window, std::intptr_t wParam, std::intptr_t) {
    // Works on a copy, as refreshing may run handlers that destroy or dock windows and so change
    // the list. Each pointer is looked up in the live list before it is used.
    std::vector<TCustomToolWindow*> list = FloatingList();
    auto alive = [](TCustomToolWindow* w) {
        auto& l = FloatingList();
        return std::find(l.begin(), l.end(), w) != l.end();
    };
    switch (event) {
        case plat::hkActivateApp:
            for (TCustomToolWindow* w : list)
                if (alive(w)) w->RefreshShown();
            break;
        case plat::hkWindowPosChanged:
            if (!(wParam & (plat::SWP_SHOWWINDOW | plat::SWP_HIDEWINDOW | plat::SWP_FRAMECHANGED)) || !window) break;
            for (TCustomToolWindow* w : list) {
                if (!alive(w)) continue;
                TForm* form = w->OwningForm();
                // The form may itself sit inside the changed window, so a change to any ancestor
                // of it counts too.
                if (form && (window == form || window->isAncestorOf(form))) w->RefreshShown();
            }
            break;
        case plat::hkDestroyWindow:
            for (TCustomToolWindow* w : list)
                if (alive(w) && w->parentWidget() == window) w->ReownToFloater();
            break;
        default: break;
    }
}

// ---- visibility, keys, close --------------------------------------------------------------
void TCustomToolWindow::VisibleChanged() {
    if (isDocked_) dockedTo_->AddRemoveBar(Visible(), this, Visible());
    RefreshShown();
    Fire(OnVisibleChanged, this);
}

void TCustomToolWindow::Resize() {
    if (!IsLoading()) TCustomControl::Resize();
}

void TCustomToolWindow::TextChanged() {
    if (Floating()) Invalidate();
    TCustomControl::TextChanged();
}

void TCustomToolWindow::ColorChanged() {
    PostFrameRepaint();
    TCustomControl::ColorChanged();
}

void TCustomToolWindow::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (Floating() && floaterForm_ && floaterForm_->DialogKey(key, shift)) {
        key = 0;
        return;
    }
    TCustomControl::KeyDown(key, shift);
}

// Closing a floating window (Alt+F4) closes its form.
void TCustomToolWindow::closeEvent(QCloseEvent* e) {
    // Refusing the event keeps Qt from hiding the window by itself, so if the form declines to
    // close, the tool window stays as it was.
    e->ignore();
    plat::Guard([&] {
        if (TForm* f = ActivationForm(OwningForm())) f->Close();
    });
}

// ---- mouse ------------------------------------------------------------------------------------
dockkit::FloatingHitInfo TCustomToolWindow::HitInfo() const {
    dockkit::FloatingHitInfo info;
    info.window = {Width(), Height()};
    info.frame = FloatingFrameWidth();
    info.caption = FloatingCaptionHeight();
    info.closeButton = closeButton_;
    info.sizeable = sizeableFrame_;
    info.cornerSizing = const_cast<TCustomToolWindow*>(this)->QuerySizingFlags().cornerSizing;
    return info;
}

void TCustomToolWindow::ChildMouseDown(TControl* child, TMouseButton button, TShiftState shift, int x, int y) {
    // Goes through screen coordinates so that a press on a child is handled as if made on the
    // window at the same spot, and can start a drag.
    TPoint screen = child->ClientToScreen({x, y});
    TPoint p = ScreenToClient(screen);
    MouseDown(button, shift, p.x, p.y);
}

void TCustomToolWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // A second press during a running loop is ignored, as starting another would replace the state
    // of the first.
    if (button != mbLeft || loop_ != Loop::None || !Parent()) return;
    TRect m = NonClientMargins();
    // Hit tests and drags count from the outer corner. With margins of 4 and 21, client (10, -5),
    // which lies in the frame, becomes window (14, 16).
    TPoint wp{x + m.Left, y + m.Top};
    if (Floating()) {
        if (activateParent_)
            if (TForm* f = ActivationForm(OwningForm()); f && QApplication::activeWindow() != this) f->activateWindow();
        dockkit::THitCode hit = dockkit::FloatingHitTest(wp, HitInfo());
        if (hit == dockkit::htClose) {
            BeginCloseLoop();
            return;
        }
        if (hit != dockkit::htClient) {
            BeginResizeLoop(hit, ClientToScreen({x, y}));
            return;
        }
    } else if (!isDocked_ || !dockedTo_->AllowDrag()) {
        return;
    }
    // Tested after the close button and the edges, so a double press there keeps its usual
    // meaning; elsewhere it switches between docked and floating.
    if (shift.Contains(ssDouble)) {
        DoubleClick();
        return;
    }
    BeginDrag(wp);
}

void TCustomToolWindow::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!Floating() || loop_ != Loop::None) return;
    TRect m = NonClientMargins();
    dockkit::THitCode hit = dockkit::FloatingHitTest({x + m.Left, y + m.Top}, HitInfo());
    if (hit == dockkit::htClient || hit == dockkit::htClose) unsetCursor();
    else setCursor(CursorOf(hit));
}

void TCustomToolWindow::DoubleClick() {
    if (isDocked_) {
        if (TForm* f = OwningForm()) SetParent(f);
    } else if (Floating() && defaultDock_) {
        // Without a default dock a floating window has nowhere to go and stays.
        dockRow_ = 0;
        dockPos_ = -8;
        SetParent(defaultDock_);
    }
}

// ---- the drag loop ------------------------------------------------------------------------
std::vector<TDock*> TCustomToolWindow::CandidateDocks() const {
    std::vector<TDock*> out;
    TForm* form = OwningForm();
    if (!form) return out;
    std::function<void(TWinControl*)> search = [&](TWinControl* c) {
        for (TDockPosition pos : {dpTop, dpBottom, dpLeft, dpRight})
            for (int i = 0; i < c->ControlCount(); ++i) {
                auto* d = dynamic_cast<TDock*>(c->Controls(i));
                if (d && d->Position() == pos && d->AllowDrag() && (dockableTo_ & DockSet(pos)) && d->isVisible())
                    out.push_back(d);
            }
        for (int i = 0; i < c->ControlCount(); ++i) {
            auto* w = dynamic_cast<TWinControl*>(c->Controls(i));
            if (w && w != this && !dynamic_cast<TDock*>(w)) search(w);
        }
    };
    search(form);
    return out;
}

void TCustomToolWindow::BeginDrag(TPoint windowPoint) {
    auto d = std::make_unique<DragState>();
    d->grab = {windowPoint, {Width() - 1, Height() - 1}};
    d->noDock = plat::IsKeyDown(VK_CONTROL);
    d->docks = CandidateDocks();
    d->floatSize = MeasuredWindowSize(nullptr);
    // Keeps dockSizes in step with docks, index for index, and measures once so that mouse moves
    // need no layout. The present dock uses the real size, which may have been stretched to its
    // row or to full length.
    for (TDock* dock : d->docks)
        d->dockSizes.push_back(isDocked_ && dock == dockedTo_ ? TSize{Width(), Height()} : MeasuredWindowSize(dock));
    TRect m = NonClientMargins();
    d->cursor = ClientToScreen({windowPoint.x - m.Left, windowPoint.y - m.Top});
    drag_ = std::move(d);
    loop_ = Loop::Drag;
    // The drag state and loop_ are set before the capture begins, because the capture's calls go
    // by loop_ and use drag_ without a null test.
    plat::MouseCapture::Begin(this, this);
    DrawDragFeedback();
}

void TCustomToolWindow::DrawDragFeedback() {
    DragState& d = *drag_;
    TPoint p = d.cursor;
    // The target is chosen afresh on every call, so leaving a dock turns the outline back into a
    // floating one.
    d.target = nullptr;
    if (!d.noDock) {
        for (std::size_t i = 0; i < d.docks.size(); ++i) {
            TDock* dock = d.docks[i];
            TRect o = dockkit::OutlineAt(p, d.dockSizes[i], d.grab);
            QPoint at = dock->mapToGlobal(QPoint(0, 0));
            TRect r = Bounds(at.x(), at.y(), dock->Width(), dock->Height());
            if (!dockkit::DockCatches(r, dock->Orientation() == boVertical, p, d.grab, o)) continue;
            // Without a handler the dock accepts. A refusal moves on to the next candidate, and if
            // none is left the outline floats.
            bool accept = true;
            if (dock->OnRequestDock) dock->OnRequestDock(dock, this, accept);
            if (!accept) continue;
            d.target = dock;
            d.outline = o;
            break;
        }
    }
    if (d.target) {
        outline_.Show(d.outline, 1);
        return;
    }
    TRect area = plat::WorkAreaOfPoint(p);
    // Holds the point inside the work area first, then adjusts the outline so that the window can
    // still be reached after the drop.
    p = dockkit::ClampInto(p, area);
    d.outline = dockkit::KeepReachable(dockkit::OutlineAt(p, d.floatSize, d.grab), area, FloatingFrameWidth(),
                                       FloatingCaptionHeight());
    outline_.Show(d.outline, FloatingFrameWidth());
}

void TCustomToolWindow::FinishDrag() {
    DragState& d = *drag_;
    if (TDock* dock = d.target) {
        TPoint tl = dock->ScreenToClient({d.outline.Left, d.outline.Top});
        TRect o = Bounds(tl.x, tl.y, d.outline.Width(), d.outline.Height());
        const bool vertical = dock->Orientation() == boVertical;
        bool insertBefore = false;
        // The row is picked by the outline's middle across the dock: in a horizontal dock, a top
        // of 10 and a bottom of 36 look up the row at 23.
        int row = dock->RowAtPoint(vertical ? (o.Left + o.Right) / 2 : (o.Top + o.Bottom) / 2, insertBefore);
        if (insertBefore) {
            dock->InsertRowAt(row);
        } else if (fullSize_ && dock->CountOtherBarsInRow(row, this) > 0) {
            // A full-size bar shares its row with no other: dropped on row 1 beside another bar,
            // it gets a new row inserted at 2 and moves there.
            dock->InsertRowAt(row + 1);
            ++row;
        }
        dockRow_ = row;
        dockPos_ = vertical ? o.Top : o.Left;
        SetParent(dock);
        // If the bar was dropped on the dock it already sits in, SetParent returns early, so the
        // new row and position take effect through this call.
        dock->ArrangeBars();
    } else {
        // Set before SetParent, which places a newly floating window from floatPos_.
        floatPos_ = {d.outline.Left, d.outline.Top};
        if (isDocked_) {
            if (TForm* f = OwningForm()) SetParent(f);
        } else {
            SetBounds(floatPos_.x, floatPos_.y, Width(), Height());
        }
    }
    KeepOnScreen(true);
}

// ---- the resize and close-button loops ------------------------------------------------------
void TCustomToolWindow::BeginResizeLoop(dockkit::THitCode edges, TPoint screen) {
    auto r = std::make_unique<ResizeState>();
    r->edges = edges;
    r->start = ScreenRect();
    r->rect = r->start;
    r->startCursor = r->lastCursor = screen;
    TSize minimum = MeasureMinimumSize();
    TRect m = NonClientMargins();
    // The measured minimum is for the client, while the resize works on outer rectangles, so the
    // frame is added.
    r->minimum = {minimum.cx + m.Left + m.Right, minimum.cy + m.Top + m.Bottom};
    resize_ = std::move(r);
    loop_ = Loop::Resize;
    BeginResize(EdgeOf(edges));
    plat::MouseCapture::Begin(this, this);
    outline_.Show(resize_->start, FloatingFrameWidth());
}

// Escape does not cancel a press on the close button: only the release decides.
void TCustomToolWindow::BeginCloseLoop() {
    closePressed_ = true;
    Invalidate();
    loop_ = Loop::Close;
    plat::MouseCapture::Begin(this, this, plat::CaptureEscape::Ignored);
}

void TCustomToolWindow::CaptureMove(TPoint screen) {
    switch (loop_) {
        case Loop::Drag:
            if (screen == drag_->cursor) return;
            drag_->cursor = screen;
            DrawDragFeedback();
            break;
        case Loop::Resize: {
            ResizeState& r = *resize_;
            if (screen == r.lastCursor) return;
            r.lastCursor = screen;
            // Travel is counted from the press and applied to the starting rectangle, so rounding
            // or limits do not add up from move to move. A press at (300, 200) with the cursor now
            // at (310, 195) gives (10, -5).
            TPoint travel{screen.x - r.startCursor.x, screen.y - r.startCursor.y};
            TRect next = dockkit::ResizedRect(r.start, r.edges, travel, r.minimum);
            ResizeTracking(next, r.start);
            r.rect = next;
            outline_.Show(next, FloatingFrameWidth());
            break;
        }
        case Loop::Close: {
            TRect button = dockkit::CloseButtonRect({Width(), Height()}, FloatingFrameWidth(), FloatingCaptionHeight());
            TRect s = ScreenRect();
            // The button's rectangle counts from the window's corner and is shifted to the screen.
            // Sliding off the button releases it and sliding back presses it again.
            bool over = button.Offset(s.Left, s.Top).Contains(screen);
            if (over != closePressed_) {
                closePressed_ = over;
                Invalidate();
            }
            break;
        }
        case Loop::None: break;
    }
}

void TCustomToolWindow::CaptureCtrl(bool down) {
    // Repeated key events with no change are dropped. The outline is redrawn at the last cursor,
    // because pressing Ctrl brings no mouse move.
    if (loop_ != Loop::Drag || drag_->noDock == down) return;
    drag_->noDock = down;
    DrawDragFeedback();
}

void TCustomToolWindow::CaptureEnd(bool accepted) {
    Loop loop = loop_;
    // Cleared before the loop's result is applied, so code run from here on finds no loop active.
    loop_ = Loop::None;
    outline_.Hide();
    switch (loop) {
        case Loop::Drag:
            if (accepted) FinishDrag();
            drag_.reset();
            break;
        case Loop::Resize: {
            // The state moves into a local, so it is freed on every way out, even if EndResize
            // throws.
            std::unique_ptr<ResizeState> r = std::move(resize_);
            EndResize(accepted);
            if (accepted) {
                // Holds back the layout that the new bounds set off, so it runs once at the
                // resume.
                SuspendLayout();
                SetBoundsRect(r->rect);
                ResumeLayout();
                KeepOnScreen(true);
            }
            break;
        }
        case Loop::Close: {
            bool over = closePressed_;
            closePressed_ = false;
            Invalidate();
            if (accepted && over) {
                // The close button hides the window and does not destroy it; OnClose fires after
                // the hiding. A release off the button does neither.
                SetVisible(false);
                Fire(OnClose, this);
            }
            break;
        }
        case Loop::None: break;
    }
}

// ---- painting --------------------------------------------------------------------------------
void TCustomToolWindow::PaintNonClient(TCanvas& c) {
    if (isDocked_ && dockedTo_) PaintDockedFrame(c);
    else if (Floating()) PaintFloatingFrame(c);
}

void TCustomToolWindow::PaintDockedFrame(TCanvas& c) {
    const int w = Width(), h = Height();
    TRect r{0, 0, w, h};
    if (borderStyle_ == bsSingle) {
        plat::DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT);
    } else {
        c.Brush().SetColor(Color());
        c.FrameRect(r);
    }
    TRect inner = r.Inflated(-1, -1);
    const bool background = dockedTo_->HasBackground() && dockedTo_->BackgroundOnToolbars();
    TRect m = NonClientMargins();
    TRect client = Bounds(m.Left, m.Top, ClientWidth(), ClientHeight());
    if (background) {
        // The ring shows the dock's tiles, lined up as on the dock.
        TPoint origin = ClientToScreen({-m.Left, -m.Top});
        TPoint tiles = dockedTo_->TileOrigin();
        // The tile origin is put into window coordinates: with tiles starting at 100 and the
        // window at 140, the area starts at -40, and the pattern runs on from the dock without a
        // seam.
        TRect area{tiles.x - origin.x, tiles.y - origin.y, w, h};
        dockedTo_->PaintBackground(c, inner, area, &client);
    } else {
        c.Brush().SetColor(Color());
        c.FrameRect(inner);
    }
    if (!dockedTo_->AllowDrag() || dragHandleStyle_ == dhNone) return;
    const bool vertical = dockedTo_->Orientation() == boVertical;
    const int bars = dragHandleStyle_ == dhDouble ? 2 : 1;
    const int end = 2 + DragHandleSize(dragHandleStyle_);
    auto span = [&](int from, int to) {  // along the handle, over the client's extent across
        return vertical ? TRect{2, from, w - 2, to} : TRect{from, 2, to, h - 2};
    };
    for (int i = 0; i < bars; ++i) {
        // Each bar is three pixels across: the first spans 4 to 7 and the second 7 to 10.
        TRect bar = span(4 + 3 * i, 7 + 3 * i);
        TRect edge = bar;
        plat::DrawEdge(c, edge, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        c.SetPixel(bar.Left, bar.Bottom - 1, clBtnHighlight);
    }
    if (!background) {
        c.Brush().SetColor(Color());
        // Fills the gaps before and after the bars, the second starting at 7 for one bar or 10 for
        // two. With a background they are left alone so the tiles show.
        c.FillRect(span(2, 4));
        c.FillRect(span(4 + 3 * bars, end));
    }
}

void TCustomToolWindow::PaintFloatingFrame(TCanvas& c) {
    const int w = Width(), h = Height();
    const int f = FloatingFrameWidth(), cap = FloatingCaptionHeight();
    TRect r{0, 0, w, h};
    plat::DrawEdge(c, r, EDGE_RAISED, BF_RECT);
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r.Inflated(-2, -2));
    // The close button is square and one pixel less than the caption height. In a window 200 wide
    // with a frame of 4 and a caption of 17, the strip is {4, 4, 180, 20}, and the row below it is
    // filled with the face colour further down.
    const int side = cap - 1;
    TRect strip{f, f, w - f - (closeButton_ ? side : 0), f + side};
    const TColor captionColor = drawInactive_ ? clInactiveCaption : clActiveCaption;
    c.Brush().SetColor(captionColor);
    c.FillRect(strip);
    // The caption, shortened with "..." until it fits or four characters remain.
    c.Font().Assign(TFont());
    c.Font().SetColor(drawInactive_ ? clInactiveCaptionText : clCaptionText);
    TRect text{strip.Left + 2, strip.Top, strip.Right - 1, strip.Bottom};
    std::string caption = Caption();
    if (c.TextWidth(caption) > text.Width()) {
        // The dots are added first, and each pass then removes the character just before them:
        // "Tools..." has 8 characters, so index 4 goes and "Tool..." remains.
        caption += "...";
        while (caption.size() > 4 && c.TextWidth(caption) > text.Width()) caption.erase(caption.size() - 4, 1);
    }
    c.DrawText(caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c.Brush().SetColor(clBtnFace);
    c.FillRect({f, f + side, w - f, f + cap});
    if (!closeButton_) return;
    TRect button = dockkit::CloseButtonRect({w, h}, f, cap);
    c.Brush().SetColor(captionColor);
    c.FillRect(button);
    TRect face = button.Inflated(-1, -1);
    TRect edge = face;
    plat::DrawEdge(c, edge, closePressed_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    // The sign moves one pixel right and down with the sunken edge, so the button looks pressed.
    TRect glyph = closePressed_ ? face.Offset(1, 1) : face;
    plat::DrawSymbolGlyph(c, 'r', glyph.Inflated(-2, -2), clBtnText);
}

void TCustomToolWindow::Paint() {
    // Paints the client only when the dock's background shows through; the frame around it is
    // painted by PaintDockedFrame.
    if (!isDocked_ || !dockedTo_ || !dockedTo_->HasBackground() || !dockedTo_->BackgroundOnToolbars()) return;
    TPoint origin = ClientToScreen({0, 0});
    TPoint tiles = dockedTo_->TileOrigin();
    // Uses the same tile origin as the frame but counts from the client corner, so the pattern
    // meets the frame's without a step.
    TRect area{tiles.x - origin.x, tiles.y - origin.y, ClientWidth(), ClientHeight()};
    dockedTo_->PaintBackground(Canvas(), ClientRect(), area, nullptr);
}

void TCustomToolWindow::LoadExtraPosition(const dockkit::LayoutReader&, const std::string&) {}
void TCustomToolWindow::PositionLoaded(const dockkit::LayoutReader&, const std::string&) {}
void TCustomToolWindow::SaveExtraPosition(const dockkit::LayoutWriter&, const std::string&) {}
