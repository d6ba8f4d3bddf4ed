#pragma once
// Toolbars: tool windows that line up their child controls in one row on a
// horizontal dock, in one column on a vertical dock, and, when floating, in
// rows that wrap at a width the user picks by dragging the floating window's
// edge. TToolbarSep splits the controls into groups; floating rows wrap
// preferably at separators. Children keep their own sizes; the toolbar only
// places them.
#include <memory>
#include <string>
#include <vector>

#include "controls/toolbars/DockKit.h"
#include "controls/toolbars/ToolbarLayout.h"

class TCustomDockToolbar : public TCustomToolWindow {
public:
    explicit TCustomDockToolbar(TComponent* owner);
    ~TCustomDockToolbar() override;

    // Wrap width of the floating layout in client pixels; 0 lays one row. A
    // plain value, kept in the stored layout: set it, then RelayoutChildren.
    int FloatRightX = 0;

    // The children in layout order.
    const std::vector<TControl*>& ChildOrder() const { return childOrder_; }
    // Where a floating toolbar draws a line between wrapped rows.
    const std::vector<dockkit::SeparatorLine>& SeparatorLines() const { return separatorLines_; }

    void LoadExtraPosition(const dockkit::LayoutReader& r, const std::string& section) override;
    void SaveExtraPosition(const dockkit::LayoutWriter& w, const std::string& section) override;

protected:
    bool IsChildTransparent(TControl* child) override;
    int MeasureThickness(TBarOrientation orientation) override;
    TSize MeasureMinimumSize() override { return {0, 0}; }
    SizingFlags QuerySizingFlags() override { return {false, false, false}; }
    void DockedStateChanged() override;
    void LayoutChildren(bool commit, TBarOrientation currentOrientation, TSize& clientSize, TDock* dock) override;
    void BeginResize(TToolWindowEdge edge) override;
    void EndResize(bool accept) override;
    void ResizeTracking(TRect& newRect, const TRect& startRect) override;
    // Whether the children are put in order of their positions once the
    // form is loaded (toolbars: yes).
    virtual void QueryToolbarFlags(bool& sortOrderAfterLoad);
    void Paint() override;
    void ControlListChanged(TControl* child, bool inserting) override;

private:
    // The visible children in layout order, as the layout sees them.
    std::vector<dockkit::ToolbarItem> Items(std::vector<TControl*>& controls) const;
    dockkit::FloatingFrame Frame() const { return {FloatingFrameWidth(), FloatingCaptionHeight()}; }

    bool sortOrderAfterLoad_ = true;
    std::unique_ptr<dockkit::ToolbarResize> resizeState_;
    std::vector<dockkit::SeparatorLine> separatorLines_;
    std::vector<TControl*> childOrder_;
};

class TDockToolbar : public TCustomDockToolbar {
public:
    using TCustomDockToolbar::TCustomDockToolbar;
};

// A separator between groups of a toolbar's controls; it lives only on a
// toolbar, and a press on it moves the toolbar.
class TToolbarSep : public TGraphicControl {
public:
    explicit TToolbarSep(TComponent* owner);

    bool Blank() const { return blank_; }
    void SetBlank(bool v);
    // Its length along a horizontal, respectively vertical, toolbar (1 and up).
    int SizeHorz() const { return sizeHorz_; }
    void SetSizeHorz(int v);
    int SizeVert() const { return sizeVert_; }
    void SetSizeVert(int v);

    void SetParent(TWinControl* parent) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    void SizeChangedOnToolbar();
    bool blank_ = false;
    int sizeHorz_ = 6;
    int sizeVert_ = 6;
};
