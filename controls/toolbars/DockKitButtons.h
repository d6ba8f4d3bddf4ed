#pragma once
// Toolbar buttons: flat (an edge only while the mouse is over them or while
// pressed), optionally one of a group of which one stays down, with a glyph
// from a picture strip or an image list, an optional caption, an optional
// dropdown menu (the whole button, or a split button with its own 11-pixel
// arrow part), optional auto-repeat, and a pressed look that follows the
// mouse. The pictures for each state are built once and kept in image lists
// shared by every button whose glyphs have the same size.
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ImgList.h"
#include "platform/forms/Menus.h"
#include "platform/forms/WindowHooks.h"

enum TButtonDisplayMode { dmBoth, dmGlyphOnly, dmTextOnly };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// The states index the pictures of a glyph strip in this order.
enum TToolbarButtonState { stUp = 0, stDisabled = 1, stDown = 2, stExclusive = 3, stHot = 4 };

using TButtonDropdownEvent = std::function<void(TObject* Sender, bool& ShowMenu, bool& RemoveClicks)>;

// Images of one size in slots that are reused once freed.
class TGlyphList {
public:
    TGlyphList(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return count_; }
    // Takes the first free slot.
    int Add(const QImage& image);
    // The list-sized top-left of an image, transparent where it shows the
    // given colour; an image smaller than the list is refused.
    int AddMasked(const QImage& image, std::uint32_t transparentRgb);
    void Delete(int index);
    const QImage& Image(int index) const { return slots_[static_cast<std::size_t>(index)]; }

private:
    int width_, height_;
    std::vector<QImage> slots_;
    std::vector<bool> used_;
    int count_ = 0;
};

// The glyph lists shared by all buttons, one per size.
class TGlyphCache {
public:
    ~TGlyphCache();
    TGlyphList* GetList(int width, int height);
    // A list given back is freed when it holds nothing.
    void ReturnList(TGlyphList* list);
    bool Empty() const { return lists_.empty(); }

private:
    std::vector<TGlyphList*> lists_;
};

// A button's glyph and the pictures built from it for each state.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    TBitmap& Glyph() { return glyph_; }
    TBitmap& Mask() { return mask_; }
    int NumGlyphs = 1;
    int ImageIndex = -1;
    TCustomImageList* Images = nullptr;
    bool OldDisabledStyle = false;

    // The size of one picture: from the image list when it has the index,
    // else from the strip; 0 x 0 without a glyph.
    TSize Size() const;
    // The picture for a state, transparent where the glyph is; nullptr when
    // there is nothing to draw. A disabled picture is one pixel larger.
    const QImage* ImageFor(TToolbarButtonState state);
    // Drops the built pictures.
    void Invalidate();

private:
    bool UsesImages() const;
    QImage BuildImage(TToolbarButtonState state);

    TBitmap glyph_;
    TBitmap mask_;
    TGlyphList* lists_[2] = {nullptr, nullptr};  // 0: disabled pictures, 1: the others
    int indexes_[2][5];
};

class TToolbarButton : public TGraphicControl {
public:
    explicit TToolbarButton(TComponent* owner);
    ~TToolbarButton() override;

    // ---- published ----
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    TButtonDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TButtonDisplayMode m);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool DropdownAlways() const { return dropdownAlways_; }
    void SetDropdownAlways(bool v);
    bool DropdownArrow() const { return dropdownArrow_; }
    void SetDropdownArrow(bool v);
    bool DropdownCombo() const { return dropdownCombo_; }
    void SetDropdownCombo(bool v);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* m);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    TBitmap& Glyph() { return glyph_.Glyph(); }
    // Copies the picture; a strip of whole squares below six holds that many pictures.
    void SetGlyph(TBitmap& picture);
    TBitmap& GlyphMask() { return glyph_.Mask(); }
    void SetGlyphMask(TBitmap& mask);
    int ImageIndex() const { return glyph_.ImageIndex; }
    void SetImageIndex(int i);
    TCustomImageList* Images() const { return glyph_.Images; }
    void SetImages(TCustomImageList* list);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool NoBorder() const { return noBorder_; }
    void SetNoBorder(bool v);
    int NumGlyphs() const { return glyph_.NumGlyphs; }
    void SetNumGlyphs(int n);
    bool OldDisabledStyle() const { return glyph_.OldDisabledStyle; }
    void SetOldDisabledStyle(bool v);
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool v);
    bool Repeating() const { return repeating_; }
    void SetRepeating(bool v) { repeating_ = v; }
    unsigned RepeatDelay() const { return repeatDelay_; }
    void SetRepeatDelay(unsigned ms) { repeatDelay_ = ms; }
    unsigned RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(unsigned ms) { repeatInterval_ = ms; }
    bool ShowBorderWhenInactive() const { return showBorderWhenInactive_; }
    void SetShowBorderWhenInactive(bool v) { showBorderWhenInactive_ = v; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    TButtonDropdownEvent OnDropdown;
    TNotifyEvent OnMouseExit;

    // ---- state ----
    TToolbarButtonState State() const { return state_; }
    bool MouseIn() const { return mouseIn_; }
    bool Tracking() const { return tracking_; }
    bool UsesDropdown() const { return usesDropdown_; }
    // The one button that shows the mouse-over look, and the timer that
    // checks every 125 ms that the mouse is still over it.
    static TToolbarButton* HoverButton();
    static TTimer* HoverTimer();
    TTimer* RepeatTimer() const { return repeatTimer_; }

    // Keys a dialog passes to its buttons: the caption's accelerator, and
    // Enter or Escape for a Default or Cancel button. True when taken.
    bool DialogChar(char c);
    bool DialogKey(std::uint16_t key, TShiftState shift);

    void Click() override;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation op) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The platform's own enter and leave are not used: the hover timer and
    // the window hooks decide.
    void MouseEnter() override {}
    void MouseLeave() override {}
    void Paint() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void FontChanged() override;
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Enter();
    void Leave();
    void TakeHover();
    void HoverCheck();
    void CancelMode();
    void UpdateExclusive();
    void UpdateOpaque();
    void GlyphChanged();
    bool Inside(int x, int y) const;
    bool CanTakeKey() const;
    void StopRepeat();
    void RepeatTick();
    TForm* ParentForm() const;

    static void HookProc(plat::THookEvent event, QWidget* window, std::intptr_t wParam, std::intptr_t lParam);

    TButtonGlyph glyph_;
    TAlignment alignment_ = taCenter;
    bool allowAllUp_ = false;
    bool cancel_ = false;
    bool default_ = false;
    int groupIndex_ = 0;
    TButtonDisplayMode displayMode_ = dmBoth;
    bool down_ = false;
    bool dropdownAlways_ = false;
    bool dropdownArrow_ = true;
    bool dropdownCombo_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
    bool flat_ = true;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    TModalResult modalResult_ = mrNone;
    bool noBorder_ = false;
    bool opaque_ = true;
    bool repeating_ = false;
    unsigned repeatDelay_ = 400;
    unsigned repeatInterval_ = 100;
    bool showBorderWhenInactive_ = false;
    int spacing_ = 4;
    bool wordWrap_ = false;

    bool tracking_ = false;
    bool mouseIn_ = false;
    bool clicking_ = false;
    bool menuPartPressed_ = false;
    bool arrowPressed_ = false;  // the menu of a press on the arrow part is open
    bool usesDropdown_ = false;
    TTimer* repeatTimer_ = nullptr;
    TToolbarButtonState state_ = stUp;
};
