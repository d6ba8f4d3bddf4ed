#pragma once
// Docks and the stored toolbar layout. A TDock is a strip along one edge of a
// form or panel that holds tool windows in rows: it numbers the rows, keeps
// each docked bar at a row and a position along the strip, packs the bars so
// that none overlaps the one before it, sizes each row to its thickest bar and
// itself across to the sum of its rows. It can tile a background picture that
// runs on across the docked bars. The store routines keep the place of every
// tool window of a form under a key of the settings store.
//
// A main window puts one dock at each edge it wants (Position dpTop, ...),
// docks its toolbars by SetDockedTo or SetParent, and calls LoadDockLayout and
// SaveDockLayout with its key path.
#include <functional>
#include <string>
#include <vector>

#include "controls/toolbars/CustomToolWindow.h"
#include "controls/toolbars/DockTypes.h"
#include "controls/toolbars/StoredLayout.h"
#include "platform/forms/Controls.h"
#include "platform/registry/Registry.h"

using TInsertRemoveEvent = std::function<void(TObject* Sender, bool Inserting, TCustomToolWindow* Bar)>;
using TRequestDockEvent = std::function<void(TObject* Sender, TCustomToolWindow* Bar, bool& Accept)>;

class TDock : public TCustomControl {
public:
    explicit TDock(TComponent* owner);
    ~TDock() override;

    // ---- published ----
    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool v);
    TBitmap& Background() { return background_; }
    void SetBackground(TBitmap& picture);  // copies the picture
    bool BackgroundOnToolbars() const { return backgroundOnToolbars_; }
    void SetBackgroundOnToolbars(bool v);
    bool BackgroundTransparent() const { return backgroundTransparent_; }
    void SetBackgroundTransparent(bool v);
    TDockBoundLines BoundLines() const { return boundLines_; }
    void SetBoundLines(TDockBoundLines lines);
    bool FixAlign() const { return fixAlign_; }
    void SetFixAlign(bool v);
    // Every bar goes to row 0 at each arrangement; a change counts from the next one.
    bool LimitToOneRow = false;
    TDockPosition Position() const { return position_; }
    void SetPosition(TDockPosition p);

    TInsertRemoveEvent OnInsertRemoveBar;
    TRequestDockEvent OnRequestDock;

    TBarOrientation Orientation() const { return OrientationOfPosition(position_); }
    // The bars docked here, in arrangement order (only visible bars).
    const std::vector<TCustomToolWindow*>& BarList() const { return barList_; }
    const std::vector<int>& RowThicknesses() const { return rowThicknesses_; }

    // ---- operations ----
    void BeginArrange();
    void EndArrange();
    void ArrangeBars();
    void AddRemoveBar(bool inserting, TCustomToolWindow* bar, bool visible);
    int LastUsedRow() const;
    void BuildRowThicknesses();
    int RowThickness(int row, TCustomToolWindow* bar) const;
    int RowAtPoint(int across, bool& insertBefore) const;
    void InsertRowAt(int row);
    int CountOtherBarsInRow(int row, TCustomToolWindow* bar) const;
    void CompactRows();
    void ResizeToContent(bool isClientSize, int width, int height);
    bool HasBackground() const { return background_.Width() != 0 && background_.Height() != 0; }
    // Tiles the background over clip (less exclude) on canvas, the tiles
    // starting at tileArea's top-left.
    void PaintBackground(TCanvas& canvas, const TRect& clip, const TRect& tileArea, const TRect* exclude);
    void RepaintWithBars();
    void BackgroundModified();
    // The thickness of a row as its bars measure now (at least 8); a query
    // that changes nothing, so a bar can ask while the dock arranges.
    int ThicknessOfRow(int row) const;
    // The screen point the background tiles start from (the parent's client origin).
    TPoint TileOrigin() const;

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Loaded() override;
    void AlignControls(TControl* control, TRect& rect) override;
    void ChildChanged(TControl* child) override;
    void Paint() override;
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;
    void Resize() override;
    void ColorChanged() override;

private:
    const TBitmap& BackgroundSource();

    bool allowDrag_ = true;
    TBitmap background_;
    std::unique_ptr<TBitmap> backgroundCache_;
    bool backgroundOnToolbars_ = true;
    bool backgroundTransparent_ = false;
    TDockBoundLines boundLines_ = 0;
    bool fixAlign_ = false;
    TDockPosition position_ = dpTop;
    std::vector<TCustomToolWindow*> barList_;
    std::vector<int> rowThicknesses_;
    int arrangeSuspendCount_ = 0;
    bool arrangePending_ = false;
};

// ---- the stored layout --------------------------------------------------------------
// Under HKEY_CURRENT_USER + keyPath, one section (sub-key) per tool window
// Name, every value a string.
void SaveDockLayout(TForm* form, const std::string& keyPath);
void LoadDockLayout(TForm* form, const std::string& keyPath);
void SaveDockLayoutToKey(TForm* form, plat::RegRoot root, const std::string& keyPath);
void LoadDockLayoutFromKey(TForm* form, plat::RegRoot root, const std::string& keyPath);
// The same through any store.
void SaveDockLayoutWith(TForm* form, const dockkit::LayoutWriter& writer);
void LoadDockLayoutWith(TForm* form, const dockkit::LayoutReader& reader);
