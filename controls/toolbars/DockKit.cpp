/*
 * Lines up the tool windows of a dock in rows, sizes the dock to fit them, tiles an optional
 * picture behind them, and stores and restores the layout of a form. Changes in bars, size or
 * properties end in ArrangeBars, which copies rows, positions and sizes out of barList_, has the
 * plain dockkit logic pack them, writes the results back into the bars and then resizes the dock.
 * BeginArrange and EndArrange hold that pass back while several bars change. Loading a layout
 * relies on this: the docks are suspended first, the bars are placed, and the arrangement runs at
 * the end.
 */
#include "controls/toolbars/DockKit.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

#include "controls/toolbars/DockArrange.h"
#include "platform/forms/Exceptions.h"
#include "platform/registry/RegIniFile.h"

// ---- dock ----------------------------------------------------------------------------------
TDock::TDock(TComponent* owner) : TCustomControl(owner) {
    // No mouse of its own (no capture, no clicks) and not opaque: the colour is filled first.
    SetControlStyle(csDoubleClicks);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetAlign(alTop);
}

// Goes through the child controls, not barList_, because the list leaves out bars that are not
// visible and those must hear of the dock's end too.
TDock::~TDock() {
    MarkDestroying();
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* bar = dynamic_cast<TCustomToolWindow*>(Controls(i))) bar->DockGone(this);
}

// The test runs before the base call, so a refused parent leaves the dock where it was.
void TDock::SetParent(TWinControl* parent) {
    if (dynamic_cast<TCustomToolWindow*>(parent) || dynamic_cast<TDock*>(parent))
        throw EInvalidOperation("A TDock control cannot be placed inside a tool window or another TDock");
    TCustomControl::SetParent(parent);
}

void TDock::SetPosition(TDockPosition p) {
    if (p == position_) return;
    if (ControlCount() > 0) throw EInvalidOperation("Cannot change Position of a TDock if it already contains controls");
    position_ = p;
    // Indexed by the position value, so the entries must stand in the same order as the
    // enumerators of TDockPosition.
    static constexpr TAlign kAlign[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(kAlign[p]);
}

void TDock::SetAllowDrag(bool v) {
    if (v == allowDrag_) return;
    allowDrag_ = v;
    // The bars show or lose their drag handle.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* bar = dynamic_cast<TCustomToolWindow*>(Controls(i))) bar->FrameChanged();
}

void TDock::SetBoundLines(TDockBoundLines lines) {
    if (lines == boundLines_) return;
    boundLines_ = lines;
    FrameChanged();
}

// Matters just for a dock without bars, which ArrangeBars then keeps one pixel thick instead of
// zero.
void TDock::SetFixAlign(bool v) {
    if (v == fixAlign_) return;
    fixAlign_ = v;
    ArrangeBars();
}

void TDock::SetBackgroundOnToolbars(bool v) {
    if (v == backgroundOnToolbars_) return;
    backgroundOnToolbars_ = v;
    RepaintWithBars();
}

void TDock::SetBackgroundTransparent(bool v) {
    if (v == backgroundTransparent_) return;
    backgroundTransparent_ = v;
    if (HasBackground()) BackgroundModified();
}

void TDock::SetBackground(TBitmap& picture) {
    background_.Assign(picture);
    BackgroundModified();
}

// The cached copy has the dock's colour painted into it, so a new picture, a new colour or a
// switch of transparency must drop it before the repaint.
void TDock::BackgroundModified() {
    backgroundCache_.reset();
    RepaintWithBars();
}

void TDock::RepaintWithBars() {
    Invalidate();
    for (TCustomToolWindow* bar : barList_) {
        bar->PostFrameRepaint();
        bar->Invalidate();
    }
}

void TDock::ColorChanged() {
    if (HasBackground()) BackgroundModified();
    TCustomControl::ColorChanged();
}

void TDock::BeginArrange() { ++arrangeSuspendCount_; }

// Calls nest: the arrangement runs when the outermost suspension ends, and then only if one was
// asked for meanwhile. A surplus call is ignored, so the count cannot go below zero.
void TDock::EndArrange() {
    if (arrangeSuspendCount_ <= 0) return;
    if (--arrangeSuspendCount_ == 0 && arrangePending_) ArrangeBars();
}

// Requests made during loading were merely noted by ArrangeBars, so one pass is run here whether
// or not there were any.
void TDock::Loaded() {
    TCustomControl::Loaded();
    ArrangeBars();
}

void TDock::AlignControls(TControl*, TRect&) { ArrangeBars(); }

// A bar that changed its size or showing: the platform asks the dock to align.
void TDock::ChildChanged(TControl* child) {
    if (dynamic_cast<TCustomToolWindow*>(child)) ArrangeBars();
}

// A new length can push rows back from the far end, so the bars are packed again. When the resize
// comes from ArrangeBars itself, its raised suspend count stops the recursion.
void TDock::Resize() {
    ArrangeBars();
    if (!IsLoading()) TCustomControl::Resize();
}

void TDock::SetBounds(int left, int top, int width, int height) {
    // Compared before the base call, which replaces the old position.
    bool moved = left != Left() || top != Top();
    TCustomControl::SetBounds(left, top, width, height);
    // The tiles are lined up on the parent, so a move shifts them.
    if (moved && HasBackground()) RepaintWithBars();
}

void TDock::ArrangeBars() {
    if (arrangeSuspendCount_ > 0 || IsLoading()) {
        arrangePending_ = true;
        return;
    }
    // Placing bars and sizing the dock can lead back here through ChildChanged, AlignControls and
    // Resize. The raised count turns those calls into mere notes.
    ++arrangeSuspendCount_;
    // Restores the count on each way out, exceptions included. The pending mark is cleared as
    // well, since requests made during the pass stem from the pass itself and would cause a
    // needless second one.
    struct Resume {
        TDock* d;
        ~Resume() {
            --d->arrangeSuspendCount_;
            d->arrangePending_ = false;
        }
    } resume{this};

    raise();
    const bool vertical = Orientation() == boVertical;
    // With no bars the dock collapses across and keeps its length. The sizes passed are outer
    // sizes, so the bound lines add nothing to the 0 or 1.
    if (barList_.empty()) {
        rowThicknesses_.clear();
        int across = fixAlign_ ? 1 : 0;
        ResizeToContent(false, vertical ? across : Width(), vertical ? Height() : across);
        return;
    }
    std::vector<dockkit::BarPlace> places;
    for (std::size_t i = 0; i < barList_.size(); ++i) {
        TCustomToolWindow* bar = barList_[i];
        dockkit::BarPlace p;
        // The packing sorts the places, so the index into the old barList_ travels along to find
        // each bar again.
        p.id = static_cast<int>(i);
        p.row = bar->dockRow_;
        p.pos = bar->dockPos_;
        p.length = vertical ? bar->Height() : bar->Width();
        p.thickness = bar->MeasureThickness(Orientation());
        p.fullSize = bar->fullSize_;
        places.push_back(p);
    }
    int clientLength = vertical ? ClientHeight() : ClientWidth();
    dockkit::Arrangement a = dockkit::ArrangeBars(places, vertical, clientLength, LimitToOneRow);
    std::vector<TCustomToolWindow*> sorted;
    for (const dockkit::BarPlace& p : places) sorted.push_back(barList_[static_cast<std::size_t>(p.id)]);
    barList_ = sorted;
    rowThicknesses_ = a.rowThicknesses;
    for (const dockkit::BarPlace& p : places) {
        TCustomToolWindow* bar = barList_[&p - places.data()];
        // The packed values replace the bar's own. In a dock 300 long, bars of length 120 and 100
        // at positions 0 and 250 end at 350, so both move back by 50 to -50 and 200; the first is
        // then held at 0, and 0 and 200 are stored.
        bar->dockRow_ = p.row;
        bar->dockPos_ = p.pos;
        ++bar->boundsUpdateCount_;
        bar->SetBoundsRect(p.bounds);
        --bar->boundsUpdateCount_;
    }
    // Only the size across changes; the length goes back in as it was. Both are client sizes, so
    // ResizeToContent adds the bound lines.
    ResizeToContent(true, vertical ? a.across : ClientWidth(), vertical ? ClientHeight() : a.across);
}

void TDock::ResizeToContent(bool isClientSize, int w, int h) {
    if (isClientSize) {
        TRect m = NonClientMargins();
        w += m.Left + m.Right;
        h += m.Top + m.Bottom;
    }
    // The edge that lies against the parent's side stays put. A bottom dock at top 400 and height
    // 50 that shrinks to 26 moves to top 424, so its lower edge remains at 450. Other alignments
    // are left alone.
    switch (Align()) {
        case alTop:
        case alLeft: SetBounds(Left(), Top(), w, h); break;
        case alBottom: SetBounds(Left(), Top() + Height() - h, w, h); break;
        case alRight: SetBounds(Left() + Width() - w, Top(), w, h); break;
        default: break;
    }
}

// The bar is taken out before it may be added, so it is never listed twice, and a bar that is
// inserted but not visible ends up off the list. Added at the end, it comes after bars of equal
// row and position in the stable sort. If the list did not change, nothing is arranged and no
// event is raised.
void TDock::AddRemoveBar(bool inserting, TCustomToolWindow* bar, bool visible) {
    auto it = std::find(barList_.begin(), barList_.end(), bar);
    bool changed = false;
    if (it != barList_.end()) {
        barList_.erase(it);
        changed = true;
    }
    if (inserting && visible) {
        barList_.push_back(bar);
        changed = true;
    }
    if (!changed) return;
    ArrangeBars();
    bar->RelayoutChildren();
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, inserting, bar);
}

int TDock::LastUsedRow() const {
    int last = -1;
    for (TCustomToolWindow* bar : barList_) last = std::max(last, bar->dockRow_);
    return last;
}

// Refreshes the cached thicknesses from the bars' present rows without moving a bar. A gap left by
// InsertRowAt counts with the minimum thickness.
void TDock::BuildRowThicknesses() {
    rowThicknesses_.clear();
    for (int r = 0; r <= LastUsedRow(); ++r) rowThicknesses_.push_back(ThicknessOfRow(r));
}

int TDock::ThicknessOfRow(int row) const {
    int t = dockkit::kMinRowThickness;
    for (TCustomToolWindow* bar : barList_)
        if (bar->dockRow_ == row) t = std::max(t, bar->MeasureThickness(Orientation()));
    return t;
}

// Answers from the cache. For a row outside it, such as a new one past the last, it is the
// thickness the given bar would bring, or 0 without a bar.
int TDock::RowThickness(int row, TCustomToolWindow* bar) const {
    if (row >= 0 && row < static_cast<int>(rowThicknesses_.size())) return rowThicknesses_[static_cast<std::size_t>(row)];
    return bar ? bar->MeasureThickness(Orientation()) : 0;
}

// With a single row 30 thick including its borders, up to 5 asks for a new row before row 0, 6 to
// 25 is row 0, 26 to 35 asks for a new row before row 1, and beyond that lies the open row 1.
int TDock::RowAtPoint(int across, bool& insertBefore) const {
    return dockkit::RowAtPoint(across, rowThicknesses_, LastUsedRow(), insertBefore);
}

// Opens a gap: for row 1, bars in rows 0, 1, 2 go to 0, 2, 3. The gap lasts only until the next
// arrangement, which closes up unused rows.
void TDock::InsertRowAt(int row) {
    for (TCustomToolWindow* bar : barList_)
        if (bar->dockRow_ >= row) ++bar->dockRow_;
}

int TDock::CountOtherBarsInRow(int row, TCustomToolWindow* bar) const {
    int n = 0;
    for (TCustomToolWindow* b : barList_)
        if (b != bar && b->dockRow_ == row) ++n;
    return n;
}

// Rows 0, 2, 2, 5 become 0, 1, 1, 2. The cached thicknesses are not touched and still follow the
// old numbers until they are rebuilt.
void TDock::CompactRows() {
    std::vector<int> rows;
    for (TCustomToolWindow* bar : barList_) rows.push_back(bar->dockRow_);
    dockkit::CompactRows(rows);
    for (std::size_t i = 0; i < barList_.size(); ++i) barList_[i]->dockRow_ = rows[i];
}

// ---- drawing ---------------------------------------------------------------------------------
TRect TDock::NonClientMargins() const {
    // One pixel for each line that is switched on, matching the widths PaintNonClient fills.
    auto has = [this](TDockBoundLine l) { return (boundLines_ & BoundSet(l)) ? 1 : 0; };
    return {has(blLeft), has(blTop), has(blRight), has(blBottom)};
}

void TDock::PaintNonClient(TCanvas& c) {
    if (barList_.empty()) return;
    const int w = Width(), h = Height();
    c.Brush().SetColor(clBtnShadow);
    if (boundLines_ & BoundSet(blTop)) c.FillRect({0, 0, w, 1});
    if (boundLines_ & BoundSet(blLeft)) c.FillRect({0, 0, 1, h});
    // Drawn after the shadow lines, so the highlight wins in the corners where the two meet.
    c.Brush().SetColor(clBtnHighlight);
    if (boundLines_ & BoundSet(blBottom)) c.FillRect({0, h - 1, w, h});
    if (boundLines_ & BoundSet(blRight)) c.FillRect({w - 1, 0, w, h});
}

// Counting tiles from the parent's corner makes the pattern run on unbroken between docks of the
// same parent that show the same picture.
TPoint TDock::TileOrigin() const {
    if (!Parent()) return ClientToScreen({0, 0});
    return Parent()->ClientToScreen({0, 0});
}

void TDock::Paint() {
    if (!HasBackground()) return;
    TPoint origin = ClientToScreen({0, 0});
    TPoint tiles = TileOrigin();
    // The parent's corner in the dock's client coordinates, hence usually zero or negative at the
    // left and top, while right and bottom are the dock's own client size.
    TRect area{tiles.x - origin.x, tiles.y - origin.y, ClientWidth(), ClientHeight()};
    PaintBackground(Canvas(), ClientRect(), area, nullptr);
}

// The recoloured copy is built on first use and kept until BackgroundModified drops it.
const TBitmap& TDock::BackgroundSource() {
    if (!backgroundTransparent_) return background_;
    if (!backgroundCache_) {
        // The colour of the bottom-left pixel shows the dock's colour instead.
        const QImage& src = background_.Image();
        QImage img = src.copy();
        // Alpha is masked off here and in the comparison, so pixels match by colour alone,
        // wherever they are in the picture.
        std::uint32_t key = src.pixel(0, src.height() - 1) & 0xFFFFFFu;
        std::uint32_t fill = plat::ColorToPixel(Color()) | 0xFF000000u;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFFu) == key) img.setPixel(x, y, fill);
        backgroundCache_ = std::make_unique<TBitmap>();
        backgroundCache_->LoadFromImage(img);
    }
    return *backgroundCache_;
}

// The clip, the tile area and the excluded part are all in the canvas's coordinates; the tile area
// sets where the pattern starts, the clip what may be painted.
void TDock::PaintBackground(TCanvas& canvas, const TRect& clip, const TRect& tileArea, const TRect* exclude) {
    if (!HasBackground()) return;
    QPainter* p = canvas.Painter();
    if (!p) return;
    const QImage& img = const_cast<TBitmap&>(BackgroundSource()).Image();
    const int w = img.width(), h = img.height();
    p->save();
    QRegion region(clip.Left, clip.Top, clip.Width(), clip.Height());
    if (exclude) region -= QRegion(exclude->Left, exclude->Top, exclude->Width(), exclude->Height());
    // Intersecting keeps a clip that the painter already has in force.
    p->setClipRegion(region, Qt::IntersectClip);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Only the tiles that reach the clip are copied.
    int firstX = tileArea.Left + std::max(0, (clip.Left - tileArea.Left) / w) * w;
    // Skips whole tiles before the clip: with the tile area starting at -70, tiles 32 high and the
    // clip at 0, two are skipped and drawing starts at -6. The lower bound of 0 keeps the start
    // inside the tile area when the clip begins before it.
    int firstY = tileArea.Top + std::max(0, (clip.Top - tileArea.Top) / h) * h;
    for (int y = firstY; y < tileArea.Bottom && y < clip.Bottom; y += h)
        for (int x = firstX; x < tileArea.Right && x < clip.Right; x += w) p->drawImage(x, y, img);
    p->restore();
}

// ---- the stored layout ------------------------------------------------------------------
namespace {
const std::string kNameMissing = "Cannot save tool window's position because Name property is not set";

// The functions hold a reference to ini, so it must outlive the writer; the same goes for
// IniReader.
dockkit::LayoutWriter IniWriter(plat::RegIniFile& ini) {
    return {[&ini](const std::string& s, const std::string& i, int v) { ini.WriteInteger(s, i, v); },
            [&ini](const std::string& s, const std::string& i, const std::string& v) { ini.WriteString(s, i, v); }};
}

dockkit::LayoutReader IniReader(plat::RegIniFile& ini) {
    return {[&ini](const std::string& s, const std::string& i, int def) { return ini.ReadInteger(s, i, def); },
            [&ini](const std::string& s, const std::string& i, const std::string& def) {
                return ini.ReadString(s, i, def);
            }};
}
}  // namespace

// An unnamed window ends the save with an exception, and what was written for the windows before
// it stays written.
void SaveDockLayoutWith(TForm* form, const dockkit::LayoutWriter& w) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* bar = dynamic_cast<TCustomToolWindow*>(form->Components(i));
        if (!bar) continue;
        if (bar->Name().empty()) throw Exception(kNameMissing);
        dockkit::StoredPlace place;
        if (TDock* dock = bar->DockedTo()) {
            // A dock that does not allow dragging is not recorded. The empty dock name makes the
            // load restore nothing but the visibility.
            if (dock->AllowDrag()) {
                if (dock->Name().empty())
                    throw Exception("Cannot save tool window's position because DockedTo's Name property not set");
                place.dockedTo = dock->Name();
            }
        } else {
            place.dockedTo = dockkit::kFloatingDock;
        }
        place.visible = bar->Visible();
        place.row = bar->DockRow();
        place.pos = bar->DockPos();
        // Stored for docked windows too, so that they keep the place they float to.
        place.floatLeft = bar->FloatPos().x;
        place.floatTop = bar->FloatPos().y;
        dockkit::WritePlace(w, bar->Name(), place);
        bar->SaveExtraPosition(w, bar->Name());
    }
}

void LoadDockLayoutWith(TForm* form, const dockkit::LayoutReader& r) {
    std::vector<TDock*> docks;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* dock = dynamic_cast<TDock*>(form->Components(i))) {
            // Held back until the bars have their stored places; otherwise an arrangement after
            // the first bars would renumber rows and shift positions before the rest had arrived.
            dock->BeginArrange();
            docks.push_back(dock);
        }
    // Also runs when a bar throws, so no dock is left suspended.
    struct Resume {
        std::vector<TDock*>& docks;
        ~Resume() {
            for (auto it = docks.rbegin(); it != docks.rend(); ++it) plat::Guard([&] { (*it)->EndArrange(); });
        }
    } resume{docks};

    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* bar = dynamic_cast<TCustomToolWindow*>(form->Components(i));
        if (!bar) continue;
        const std::string& name = bar->Name();
        if (name.empty()) throw Exception(kNameMissing);
        dockkit::StoredPlace place;
        place.visible = bar->Visible();
        if (!dockkit::ReadPlaceHead(r, name, place)) continue;
        bar->SetVisible(place.visible);
        if (place.dockedTo.empty()) continue;
        // Starting from the bar's present values means that whatever the read leaves alone stays
        // unchanged.
        place.row = bar->DockRow();
        place.pos = bar->DockPos();
        if (place.dockedTo == dockkit::kFloatingDock) {
            dockkit::ReadPlacePosition(r, name, place, true);
            // A floating bar gets its row and position as well, ready for when it is docked again.
            bar->SetDockRow(place.row);
            bar->SetDockPos(place.pos);
            // The extras come before RelayoutChildren so that the layout can take them into
            // account; PositionLoaded follows once the size is settled.
            bar->LoadExtraPosition(r, name);
            bar->SetParent(form);
            bar->SetBounds(place.floatLeft, place.floatTop, bar->Width(), bar->Height());
            bar->RelayoutChildren();
            bar->PositionLoaded(r, name);
            // The screen may differ from the one the layout was saved on. A window that is still
            // partly visible keeps its stored place.
            bar->KeepOnScreen(true);
            continue;
        }
        TDock* dock = nullptr;
        for (int j = 0; j < form->ComponentCount() && !dock; ++j) {
            auto* d = dynamic_cast<TDock*>(form->Components(j));
            if (d && d->Name() == place.dockedTo) dock = d;
        }
        // A dock that is gone, renamed or closed to dragging leaves the bar where it is, though
        // its stored visibility has already been applied.
        if (!dock || !dock->AllowDrag()) continue;
        place.floatLeft = bar->FloatPos().x;
        place.floatTop = bar->FloatPos().y;
        dockkit::ReadPlacePosition(r, name, place, false);
        bar->SetDockRow(place.row);
        bar->SetDockPos(place.pos);
        bar->SetFloatPos({place.floatLeft, place.floatTop});
        bar->LoadExtraPosition(r, name);
        // Row, position and floating place are set beforehand, so the bar enters the dock with its
        // stored values; the suspended dock arranges it when the load ends.
        bar->SetDockedTo(dock);
        bar->RelayoutChildren();
        bar->PositionLoaded(r, name);
    }
}

void SaveDockLayoutToKey(TForm* form, plat::RegRoot root, const std::string& keyPath) {
    plat::RegIniFile ini(root, keyPath);
    SaveDockLayoutWith(form, IniWriter(ini));
}

void LoadDockLayoutFromKey(TForm* form, plat::RegRoot root, const std::string& keyPath) {
    plat::RegIniFile ini(root, keyPath);
    LoadDockLayoutWith(form, IniReader(ini));
}

void SaveDockLayout(TForm* form, const std::string& keyPath) {
    SaveDockLayoutToKey(form, plat::RegRoot::CurrentUser, keyPath);
}

void LoadDockLayout(TForm* form, const std::string& keyPath) {
    LoadDockLayoutFromKey(form, plat::RegRoot::CurrentUser, keyPath);
}
