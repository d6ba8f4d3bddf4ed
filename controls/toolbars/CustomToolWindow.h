#pragma once
// A tool window lives either docked in a TDock or floating as a small
// captioned window of its own over its form. It draws its own frame (a border
// and a drag handle when docked; a raised frame, a small caption and a close
// button when floating), runs the mouse loops that move it between docks and
// floating and that resize it when floating, keeps a floating window shown
// only while its form is shown (and, with HideWhenInactive, while the
// application is active), and gives its children a layout through operations
// that derived classes fill in (the toolbar).
//
// The mouse loops are capture sessions of the forms layer: they run on events,
// never in a nested loop, and the outline they show is an overlay whose
// rectangle can be read back (DragOutlineRect).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/toolbars/DockTypes.h"
#include "controls/toolbars/DragTarget.h"
#include "controls/toolbars/StoredLayout.h"
#include "platform/forms/DragOutline.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MouseCapture.h"
#include "platform/forms/WindowHooks.h"

class TDock;

// The hidden form that is the parent control of a floating tool window; it
// knows the form the window floats over.
class TFloatingWindowParent : public TForm {
public:
    explicit TFloatingWindowParent(TComponent* owner);
    TForm* HostForm = nullptr;
    bool ShowFloater = false;
    // Escape without shift keys gives the host form the focus; true when the
    // key was taken.
    bool DialogKey(std::uint16_t key, TShiftState shift);
};

using TDockChangingExEvent = std::function<void(TObject* Sender, TDock* DockingTo)>;

class TCustomToolWindow : public TCustomControl, private plat::CaptureHandler {
public:
    explicit TCustomToolWindow(TComponent* owner);
    ~TCustomToolWindow() override;

    // ---- published ----
    bool ActivateParent() const { return activateParent_; }
    void SetActivateParent(bool v) { activateParent_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool v);
    TDock* DefaultDock() const { return defaultDock_; }
    void SetDefaultDock(TDock* d);
    TDockableTo DockableTo() const { return dockableTo_; }
    void SetDockableTo(TDockableTo v) { dockableTo_ = v; }
    TDock* DockedTo() const { return dockedTo_; }
    // Docks the window there, or with nullptr floats it over its form.
    void SetDockedTo(TDock* d);
    int DockPos() const { return dockPos_; }
    void SetDockPos(int v);
    int DockRow() const { return dockRow_; }
    void SetDockRow(int v);
    TDragHandleStyle DragHandleStyle() const { return dragHandleStyle_; }
    void SetDragHandleStyle(TDragHandleStyle s);
    bool FullSize() const { return fullSize_; }
    void SetFullSize(bool v);
    bool HideWhenInactive() const { return hideWhenInactive_; }
    void SetHideWhenInactive(bool v);

    TNotifyEvent OnClose, OnDockChanged, OnDockChanging, OnMove, OnRecreated, OnRecreating, OnVisibleChanged;
    TDockChangingExEvent OnDockChangingEx, OnDockChangingHidden;

    // ---- state ----
    bool IsDocked() const { return isDocked_; }
    bool Floating() const { return floaterForm_ && Parent() == floaterForm_; }
    // Screen top-left of the floating window, kept while docked.
    TPoint FloatPos() const { return floatPos_; }
    void SetFloatPos(TPoint p) { floatPos_ = p; }
    TFloatingWindowParent* FloaterForm() const { return floaterForm_; }
    bool DrawInactive() const { return drawInactive_; }
    bool ClosePressed() const { return closePressed_; }
    bool WasMoved() const { return wasMoved_; }
    // The orientation of the place the window is in.
    TBarOrientation CurrentOrientation() const;

    // ---- operations ----
    // Lays the children out for the present place and sizes the window to them.
    void RelayoutChildren();
    void SuspendLayout();
    void ResumeLayout();
    TForm* OwningForm() const;
    TForm* OwningFormRequired() const;
    static TForm* ActivationForm(TForm* form);
    void KeepOnScreen(bool onlyIfWhollyOff);
    void RefreshShown();
    void PostFrameRepaint();
    // Among the application's windows, the first visible and enabled one that
    // is not exclude and not above all others, else the first such one that is.
    static QWidget* FirstActivatableWindow(QWidget* exclude);

    // The frame a place gives the window: the floating frame (dock nullptr)
    // or a docked border with the dock's drag handle.
    TRect NonClientFor(TDock* dock) const;
    int FloatingFrameWidth() const;
    static int FloatingCaptionHeight();
    // The window size the children need in a place (dock nullptr: floating),
    // measured without placing anything.
    TSize MeasuredWindowSize(TDock* dock);

    // The floating tool windows of the application.
    static const std::vector<TCustomToolWindow*>& FloatingWindows();

    // The mouse loops in progress (tests read their feedback here).
    bool Dragging() const { return loop_ == Loop::Drag; }
    bool Resizing() const { return loop_ == Loop::Resize; }
    TRect DragOutlineRect() const { return outline_.Shown() ? outline_.Rect() : TRect{}; }
    int DragOutlineThickness() const { return outline_.Shown() ? outline_.Thickness() : 0; }
    TDock* DragTarget() const { return drag_ ? drag_->target : nullptr; }

    // The layout store's per-window extras (a toolbar adds "FloatRightX").
    virtual void LoadExtraPosition(const dockkit::LayoutReader& r, const std::string& section);
    virtual void PositionLoaded(const dockkit::LayoutReader& r, const std::string& section);
    virtual void SaveExtraPosition(const dockkit::LayoutWriter& w, const std::string& section);

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;

    // A press that a child passes on (a separator): taken as a press on the
    // window at the same screen point.
    void ChildMouseDown(TControl* child, TMouseButton button, TShiftState shift, int x, int y);

protected:
    friend class TDock;

    struct SizingFlags {
        bool alignChildren = true;
        bool cornerSizing = true;
        bool clipCursorOnResize = true;
    };

    virtual bool IsChildTransparent(TControl* child) {
        (void)child;
        return false;
    }
    virtual int MeasureThickness(TBarOrientation orientation) = 0;
    virtual TSize MeasureMinimumSize() = 0;
    virtual SizingFlags QuerySizingFlags() { return {}; }
    virtual void DockedStateChanged() {}
    virtual void LayoutChildren(bool commit, TBarOrientation currentOrientation, TSize& clientSize, TDock* dock) = 0;
    virtual void BeginResize(TToolWindowEdge edge) { (void)edge; }
    virtual void EndResize(bool accept) { (void)accept; }
    virtual void ResizeTracking(TRect& newRect, const TRect& startRect) { (void)newRect, (void)startRect; }
    virtual void SizeChanged(int width, int height) { (void)width, (void)height; }

    void Loaded() override;
    void Notification(TComponent* component, TOperation op) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void AlignControls(TControl* control, TRect& rect) override;
    void ChildChanged(TControl* child) override;
    TRect NonClientMargins() const override { return NonClientFor(isDocked_ ? dockedTo_ : nullptr); }
    void PaintNonClient(TCanvas& c) override;
    void Paint() override;
    void VisibleChanged() override;
    void Resize() override;
    void TextChanged() override;
    void ColorChanged() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Loop { None, Drag, Resize, Close };
    struct DragState {
        dockkit::Grab grab;
        bool noDock = false;
        std::vector<TDock*> docks;
        std::vector<TSize> dockSizes;
        TSize floatSize;
        TPoint cursor;
        TDock* target = nullptr;
        TRect outline;
    };
    struct ResizeState {
        dockkit::THitCode edges = dockkit::htRight;
        TRect start;
        TPoint startCursor;
        TPoint lastCursor;
        TSize minimum;
        TRect rect;
    };

    void RelayoutFor(TDock* dock, bool resize);
    void DoMove();
    void ReownToFloater();
    void DockGone(TDock* dock);
    void DoubleClick();
    void BeginDrag(TPoint windowPoint);
    std::vector<TDock*> CandidateDocks() const;
    void DrawDragFeedback();
    void FinishDrag();
    void BeginResizeLoop(dockkit::THitCode edges, TPoint screen);
    void BeginCloseLoop();
    TRect ScreenRect() const;
    dockkit::FloatingHitInfo HitInfo() const;
    void PaintDockedFrame(TCanvas& c);
    void PaintFloatingFrame(TCanvas& c);

    // CaptureHandler
    void CaptureMove(TPoint screen) override;
    void CaptureCtrl(bool down) override;
    void CaptureEnd(bool accepted) override;

    static void HookProc(plat::THookEvent event, QWidget* window, std::intptr_t wParam, std::intptr_t lParam);

    bool activateParent_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool closeButton_ = true;
    TDock* defaultDock_ = nullptr;
    TDockableTo dockableTo_ = kAllDocks;
    TDock* dockedTo_ = nullptr;
    int dockPos_ = -1;
    int dockRow_ = 0;
    TDragHandleStyle dragHandleStyle_ = dhDouble;
    bool fullSize_ = false;
    bool hideWhenInactive_ = true;

    bool isDocked_ = false;
    bool sizeableFrame_ = true;
    TBarOrientation lastOrientation_ = boFloating;
    bool hasLastOrientation_ = false;
    int boundsUpdateCount_ = 0;
    int arrangeUpdateCount_ = 0;
    int moveNotifyLock_ = 0;
    int hideCount_ = 0;
    bool arrangePending_ = false;
    bool wasMoved_ = false;
    bool drawInactive_ = false;
    TPoint floatPos_;
    TFloatingWindowParent* floaterForm_ = nullptr;
    bool closePressed_ = false;

    Loop loop_ = Loop::None;
    std::unique_ptr<DragState> drag_;
    std::unique_ptr<ResizeState> resize_;
    plat::DragOutline outline_;
};
