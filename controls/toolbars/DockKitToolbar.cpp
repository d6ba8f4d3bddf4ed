/*
 * Keeps a toolbar's children in an order list and turns it into positions: visible children become
 * plain layout items, the dockkit functions compute bounds, and a committed layout writes these
 * back to the controls. The same items feed the thickness measurement and the interactive resize,
 * whose accepted result becomes the wrap width for later layouts. Separators join in as items with
 * their own lengths and pass mouse presses on to the toolbar.
 */
#include "controls/toolbars/DockKitToolbar.h"

#include <algorithm>

#include "platform/forms/Exceptions.h"

// ---- toolbar ------------------------------------------------------------------------------
TCustomDockToolbar::TCustomDockToolbar(TComponent* owner) : TCustomToolWindow(owner) {
    QueryToolbarFlags(sortOrderAfterLoad_);
}

TCustomDockToolbar::~TCustomDockToolbar() { MarkDestroying(); }

void TCustomDockToolbar::QueryToolbarFlags(bool& sortOrderAfterLoad) { sortOrderAfterLoad = true; }

void TCustomDockToolbar::ControlListChanged(TControl* child, bool inserting) {
    // Erasing first serves both cases: a removed child disappears, and one inserted again moves to
    // the end instead of being listed and laid out twice.
    childOrder_.erase(std::remove(childOrder_.begin(), childOrder_.end(), child), childOrder_.end());
    if (inserting) childOrder_.push_back(child);
    TCustomToolWindow::ControlListChanged(child, inserting);
    if (!IsDestroying()) Realign();
}

bool TCustomDockToolbar::IsChildTransparent(TControl* child) { return dynamic_cast<TToolbarSep*>(child) != nullptr; }

// Sorts by Top on a vertical dock and by Left otherwise. The sort is stable, so children at the
// same coordinate keep their previous relative order.
void TCustomDockToolbar::DockedStateChanged() {
    if (!sortOrderAfterLoad_) return;
    const bool vertical = CurrentOrientation() == boVertical;
    std::stable_sort(childOrder_.begin(), childOrder_.end(), [vertical](TControl* a, TControl* b) {
        return vertical ? a->Top() < b->Top() : a->Left() < b->Left();
    });
}

// The returned items and controls run in parallel, so computed bounds can be assigned by index.
// Controls is appended to and must come in empty; hidden children are left out of both.
std::vector<dockkit::ToolbarItem> TCustomDockToolbar::Items(std::vector<TControl*>& controls) const {
    std::vector<dockkit::ToolbarItem> items;
    for (TControl* c : childOrder_) {
        if (!c->Visible()) continue;
        dockkit::ToolbarItem it;
        it.width = c->Width();
        it.height = c->Height();
        if (auto* sep = dynamic_cast<TToolbarSep*>(c)) {
            it.separator = true;
            it.sizeHorz = sep->SizeHorz();
            it.sizeVert = sep->SizeVert();
            it.blank = sep->Blank();
        }
        items.push_back(it);
        controls.push_back(c);
    }
    return items;
}

int TCustomDockToolbar::MeasureThickness(TBarOrientation orientation) {
    std::vector<TControl*> controls;
    return dockkit::ToolbarThickness(Items(controls), orientation);
}

void TCustomDockToolbar::LayoutChildren(bool commit, TBarOrientation, TSize& clientSize, TDock* dock) {
    std::vector<TControl*> controls;
    std::vector<dockkit::ToolbarItem> items = Items(controls);
    // The orientation comes from the dock passed in, not from where the bar is now, so a layout
    // can be tried for a dock the bar has not joined. Such a trial gets row thickness 0, because
    // DockRow() refers to the current dock.
    TBarOrientation orientation = dock ? dock->Orientation() : boFloating;
    int rowThickness = dock && IsDocked() && dock == DockedTo() ? dock->ThicknessOfRow(DockRow()) : 0;
    dockkit::ToolbarLayout layout = dockkit::LayoutToolbar(items, orientation, dock != nullptr, FloatRightX, rowThickness);
    clientSize = layout.clientSize;
    // The size is already handed back here; without commit, neither the children nor the stored
    // lines change.
    if (!commit) return;
    separatorLines_ = layout.lines;
    for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->SetBoundsRect(layout.bounds[i]);
    Invalidate();
}

void TCustomDockToolbar::BeginResize(TToolWindowEdge edge) {
    std::vector<TControl*> controls;
    resizeState_ = std::make_unique<dockkit::ToolbarResize>(
        dockkit::BeginToolbarResize(edge, Items(controls), FloatRightX, {Width(), Height()}, Frame()));
}

void TCustomDockToolbar::ResizeTracking(TRect& newRect, const TRect& startRect) {
    if (resizeState_) dockkit::TrackToolbarResize(*resizeState_, newRect, startRect, Frame());
}

void TCustomDockToolbar::EndResize(bool accept) {
    // A cancelled resize leaves FloatRightX alone. The state is dropped either way, which turns
    // later tracking calls into no-ops.
    if (accept && resizeState_) FloatRightX = resizeState_->newFloatRightX;
    resizeState_.reset();
}

void TCustomDockToolbar::LoadExtraPosition(const dockkit::LayoutReader& r, const std::string& section) {
    FloatRightX = dockkit::ReadChecked(r, section, "FloatRightX", 0, 0, dockkit::kMaxStoredCoordinate);
}

void TCustomDockToolbar::SaveExtraPosition(const dockkit::LayoutWriter& w, const std::string& section) {
    w.WriteInteger(section, "FloatRightX", FloatRightX);
}

void TCustomDockToolbar::Paint() {
    TCustomToolWindow::Paint();
    if (!Floating()) return;
    TCanvas& c = Canvas();
    for (const dockkit::SeparatorLine& line : separatorLines_) {
        if (line.blank) continue;
        c.Brush().SetColor(clBtnShadow);
        // Bottom edges are exclusive: with line.y at 30, the shadow fills pixel row 26 and the
        // highlight row 27.
        c.FillRect({1, line.y - 4, ClientWidth() - 1, line.y - 3});
        c.Brush().SetColor(clBtnHighlight);
        c.FillRect({1, line.y - 3, ClientWidth() - 1, line.y - 2});
    }
}

// ---- separator ------------------------------------------------------------------------------
TToolbarSep::TToolbarSep(TComponent* owner) : TGraphicControl(owner) {
    SetControlStyle(ControlStyle() & ~(csCaptureMouse | csOpaque));
    SetBounds(0, 0, sizeHorz_, 22);
}

void TToolbarSep::SetParent(TWinControl* parent) {
    // A null parent passes, so a separator can be taken off its toolbar. The check precedes the
    // base call, so a refused parent changes nothing.
    if (parent && !dynamic_cast<TCustomDockToolbar*>(parent))
        throw EInvalidOperation("TToolbarSep can only be placed on a TDockToolbar");
    TGraphicControl::SetParent(parent);
}

void TToolbarSep::SetBlank(bool v) {
    if (v == blank_) return;
    blank_ = v;
    Invalidate();
}

void TToolbarSep::SetSizeHorz(int v) {
    // Clamping before the comparison means that 0 or a negative value on a separator already at 1
    // causes no new layout.
    v = std::max(1, v);
    if (v == sizeHorz_) return;
    sizeHorz_ = v;
    SizeChangedOnToolbar();
}

void TToolbarSep::SetSizeVert(int v) {
    v = std::max(1, v);
    if (v == sizeVert_) return;
    sizeVert_ = v;
    SizeChangedOnToolbar();
}

void TToolbarSep::SizeChangedOnToolbar() {
    if (auto* bar = dynamic_cast<TCustomDockToolbar*>(Parent())) bar->RelayoutChildren();
}

void TToolbarSep::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (auto* bar = dynamic_cast<TCustomDockToolbar*>(Parent())) bar->ChildMouseDown(this, button, shift, x, y);
}

void TToolbarSep::Paint() {
    if (blank_) return;
    TCanvas& c = Canvas();
    auto* bar = dynamic_cast<TCustomDockToolbar*>(Parent());
    // The line runs across the bar's direction: level on a vertical dock, upright when horizontal,
    // floating or without a toolbar.
    const bool across = bar && bar->CurrentOrientation() == boVertical;
    if (across) {
        int y = Height() / 2;
        c.Brush().SetColor(clBtnShadow);
        c.FillRect({0, y - 1, Width(), y});
        c.Brush().SetColor(clBtnHighlight);
        c.FillRect({0, y, Width(), y + 1});
    } else {
        int x = Width() / 2;
        c.Brush().SetColor(clBtnShadow);
        c.FillRect({x - 1, 0, x, Height()});
        c.Brush().SetColor(clBtnHighlight);
        c.FillRect({x, 0, x + 1, Height()});
    }
}
