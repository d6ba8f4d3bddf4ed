/*
 * Implements a toolbar button with cached glyph pictures, hover and press tracking, exclusive
 * groups, a dropdown menu and its own painting. Mouse, key and property changes end up in state_,
 * and Paint draws from it, fetching the picture for that state from lists that glyphs of equal
 * size share. One button at a time is the hover button; a shared timer and a process hook watch
 * for the mouse leaving it. A left press sets tracking_, which holds Leave back until the release
 * decides between Click and Leave. The hover timer and the glyph cache are counted globals, so
 * construction and destruction of buttons and glyphs must stay paired.
 */
#include "controls/toolbars/DockKitButtons.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cctype>

#include "controls/toolbars/DockKit.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Exceptions.h"

namespace {
// The one button that has the hover look, or null. Leave, EnabledChanged and the destructor clear
// it, so the hook and the timer do not reach a button that has gone.
TToolbarButton* g_hover = nullptr;
TTimer* g_hoverTimer = nullptr;
// Counts live buttons; the last one destroyed deletes the hover timer.
int g_buttons = 0;
TGlyphCache* g_glyphCache = nullptr;
// Counts live TButtonGlyph objects, which decides when the cache may be deleted.
int g_glyphs = 0;

constexpr int kArrowPart = 11;  // the split button's arrow part

// Creates the cache on first use; the destructor of the last TButtonGlyph deletes it again.
TGlyphCache& GlyphCache() {
    if (!g_glyphCache) g_glyphCache = new TGlyphCache;
    return *g_glyphCache;
}

std::uint32_t Rgb(TColor c) { return plat::ColorToPixel(c); }

// 8 x 8: the button face, with the highlight where row and column have the same parity.
const QImage& Dither() {
    static const QImage img = [] {
        QImage d(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) d.setPixel(x, y, 0xFF000000u | Rgb((x % 2) == (y % 2) ? clBtnHighlight : clBtnFace));
        return d;
    }();
    return img;
}
}  // namespace

// ---- glyph lists -------------------------------------------------------------------------------
TGlyphList::TGlyphList(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

// Reuses the first free slot before growing. Slots are not moved down after a Delete, so an index
// handed out stays valid until its own Delete.
int TGlyphList::Add(const QImage& image) {
    auto it = std::find(used_.begin(), used_.end(), false);
    std::size_t slot = static_cast<std::size_t>(it - used_.begin());
    if (it == used_.end()) {
        slots_.emplace_back();
        used_.push_back(false);
    }
    slots_[slot] = image.convertToFormat(QImage::Format_ARGB32);
    used_[slot] = true;
    ++count_;
    return static_cast<int>(slot);
}

// Takes the top-left width_ x height_ part of the image and throws if the image is smaller. The
// key is compared with the low 24 bits of a pixel, so transparentRgb must have a zero top byte:
// 0xC0C0C0 matches, 0xFFC0C0C0 does not.
int TGlyphList::AddMasked(const QImage& image, std::uint32_t transparentRgb) {
    if (image.width() < width_ || image.height() < height_) throw EInvalidOperation("Invalid image size");
    QImage out(width_, height_, QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint32_t px = image.pixel(x, y) & 0xFFFFFFu;
            out.setPixel(x, y, px == transparentRgb ? 0u : (px | 0xFF000000u));
        }
    return Add(out);
}

// An index that is out of range or already free is ignored, so count_ drops once per picture. The
// slot is emptied but kept for Add to reuse.
void TGlyphList::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(used_.size()) || !used_[static_cast<std::size_t>(index)]) return;
    used_[static_cast<std::size_t>(index)] = false;
    slots_[static_cast<std::size_t>(index)] = QImage();
    --count_;
}

TGlyphCache::~TGlyphCache() {
    for (TGlyphList* l : lists_) delete l;
}

// Glyphs of the same size get the same list, so a caller may delete only the indexes it added
// itself.
TGlyphList* TGlyphCache::GetList(int width, int height) {
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height) return *it;
    lists_.push_back(new TGlyphList(width, height));
    return lists_.back();
}

// Frees the list only when it holds no pictures; one that another glyph still uses stays in the
// cache. The caller must drop its pointer either way.
void TGlyphCache::ReturnList(TGlyphList* list) {
    if (!list || list->Count() != 0) return;
    auto it = std::find(lists_.begin(), lists_.end(), list);
    if (it == lists_.end()) return;
    lists_.erase(it);
    delete list;
}

// ---- button glyph -----------------------------------------------------------------------------
TButtonGlyph::TButtonGlyph() {
    ++g_glyphs;
    // -1 marks a state whose picture has not been built yet.
    for (auto& list : indexes_) std::fill(std::begin(list), std::end(list), -1);
}

TButtonGlyph::~TButtonGlyph() {
    // Gives the pictures back first; otherwise the lists would still be in the cache and the Empty
    // test below would fail.
    Invalidate();
    if (--g_glyphs == 0 && g_glyphCache && g_glyphCache->Empty()) {
        delete g_glyphCache;
        g_glyphCache = nullptr;
    }
}

bool TButtonGlyph::UsesImages() const { return Images && ImageIndex >= 0 && ImageIndex < Images->Count(); }

// The size of one picture, not of the strip: a 48 x 16 bitmap with NumGlyphs 3 gives 16 x 16. A
// usable image list takes precedence over the bitmap.
TSize TButtonGlyph::Size() const {
    if (UsesImages()) return {Images->Width(), Images->Height()};
    if (glyph_.Empty()) return {0, 0};
    return {glyph_.Width() / std::max(1, NumGlyphs), glyph_.Height()};
}

// Drops the built pictures so that ImageFor builds them anew. Anything that changes the look of
// the glyph has to come through here. The indexes are deleted before the list is returned, because
// ReturnList frees only an empty list.
void TButtonGlyph::Invalidate() {
    for (int l = 0; l < 2; ++l) {
        for (int& index : indexes_[l]) {
            if (index >= 0 && lists_[l]) lists_[l]->Delete(index);
            index = -1;
        }
        if (lists_[l] && g_glyphCache) g_glyphCache->ReturnList(lists_[l]);
        lists_[l] = nullptr;
    }
}

// Builds the picture of one state in three ways: copied from the strip or image list, recoloured
// from the strip's second picture when disabled, or embossed when disabled and the strip has a
// single picture.
QImage TButtonGlyph::BuildImage(TToolbarButtonState state) {
    const TSize size = Size();
    const int w = size.cx, h = size.cy;
    const bool images = UsesImages();
    const int strip = images ? 1 : std::max(1, NumGlyphs);
    // The picture of a state and which of its pixels are transparent.
    QImage source;
    std::vector<bool> clear(static_cast<std::size_t>(w * h), false);
    // Loads picture k into source and marks its transparent pixels in clear. An image list has one
    // picture, so k is ignored there and zero alpha means transparent.
    auto take = [&](int k) {
        if (images) {
            source = Images->Image(ImageIndex).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) clear[std::size_t(y * w + x)] = qAlpha(source.pixel(x, y)) == 0;
            return;
        }
        const QImage& all = glyph_.Image();
        source = all.copy(k * w, 0, w, h);
        // Without a mask, the bottom-left pixel of the whole strip gives the transparent colour
        // for every picture in it, not just the first.
        const std::uint32_t key = all.pixel(0, all.height() - 1) & 0xFFFFFFu;
        const QImage mask = mask_.Empty() ? QImage() : mask_.Image();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With a mask, white means transparent; a pixel that lies outside a smaller mask
                // counts as opaque.
                bool c = mask.isNull() ? (source.pixel(x, y) & 0xFFFFFFu) == key
                                       : mask.valid(k * w + x, y) && (mask.pixel(k * w + x, y) & 0xFFFFFFu) == 0xFFFFFFu;
                clear[std::size_t(y * w + x)] = c;
            }
    };

    if (state != stDisabled) {
        // A state the strip has no picture for uses the up picture, number 0.
        take(state < strip ? state : 0);
        // The result has only clear or fully opaque pixels; partial alpha from an image list
        // becomes opaque.
        QImage out(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.setPixel(x, y, clear[std::size_t(y * w + x)] ? 0u : (source.pixel(x, y) | 0xFF000000u));
        return out;
    }
    if (strip >= 2) {
        // The strip's own disabled picture, in the button's shades.
        QImage out(w + 1, h + 1, QImage::Format_ARGB32);
        // The picture is one pixel larger each way, to match the size of the disabled list chosen
        // in ImageFor. The extra row and column stay transparent.
        out.fill(0u);
        take(1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (clear[std::size_t(y * w + x)]) continue;
                std::uint32_t px = source.pixel(x, y) & 0xFFFFFFu;
                // White and mid grey stand for the light and dark edges, so they follow the system
                // colours; other colours are kept.
                if (px == 0xFFFFFFu) px = Rgb(clBtnHighlight);
                else if (px == 0x808080u) px = Rgb(clBtnShadow);
                out.setPixel(x, y, px | 0xFF000000u);
            }
        return out;
    }
    // Embossed from the shape of the up picture.
    take(0);
    // The callback tells which pixels belong to the shape. By default these are all but white and
    // 0xC0C0C0; in the old style only those with grey below 128, so 0x808080, whose grey is
    // exactly 128, counts in the first case and not in the second.
    return plat::EmbossedPicture(w, h, [&](int x, int y) {
        if (clear[std::size_t(y * w + x)]) return false;
        std::uint32_t px = source.pixel(x, y) & 0xFFFFFFu;
        if (!OldDisabledStyle) return px != 0xFFFFFFu && px != 0xC0C0C0u;
        return qGray(static_cast<QRgb>(px)) < 128;  // the dark pixels
    });
}

// Builds the picture on first request and returns a pointer into the shared list. Invalidate
// empties that slot, so the pointer should not be kept past a change of glyph. Returns null when
// there is nothing to show.
const QImage* TButtonGlyph::ImageFor(TToolbarButtonState state) {
    const TSize size = Size();
    if (size.cx <= 0 || size.cy <= 0) return nullptr;
    // Disabled pictures have their own list, since they are one pixel larger: a 16 x 16 glyph uses
    // a 17 x 17 list for stDisabled and a 16 x 16 one for the other states.
    const int l = state == stDisabled ? 0 : 1;
    int& index = indexes_[l][state];
    if (index < 0) {
        if (!lists_[l]) lists_[l] = GlyphCache().GetList(size.cx + (l == 0), size.cy + (l == 0));
        index = lists_[l]->Add(BuildImage(state));
    }
    return &lists_[l]->Image(index);
}

// ---- button -------------------------------------------------------------------------------------
TToolbarButton* TToolbarButton::HoverButton() { return g_hover; }
TTimer* TToolbarButton::HoverTimer() { return g_hoverTimer; }

TToolbarButton::TToolbarButton(TComponent* owner) : TGraphicControl(owner) {
    if (!g_hoverTimer) {
        // The timer has no owner, because it serves all buttons and must outlive the one that
        // happened to create it.
        g_hoverTimer = new TTimer(nullptr);
        g_hoverTimer->SetEnabled(false);
        g_hoverTimer->SetInterval(125);
        g_hoverTimer->OnTimer = [](TObject*) {
            if (g_hover) g_hover->HoverCheck();
        };
    }
    // Each button registers the same static hook and unregisters it in its destructor, so the
    // calls stay balanced.
    plat::RegisterHookUser(&HookProc, plat::HookSet(plat::hkActivateApp) | plat::HookSet(plat::hkMouseMove));
    SetBounds(0, 0, 23, 22);
    SetControlStyle(csCaptureMouse | csOpaque | csDoubleClicks);
    SetColor(clBtnFace);
    SetParentFont(true);
    ++g_buttons;
}

TToolbarButton::~TToolbarButton() {
    MarkDestroying();
    // Must run before the object is gone: the hook and the timer call through g_hover.
    if (g_hover == this) {
        g_hover = nullptr;
        if (g_hoverTimer) g_hoverTimer->SetEnabled(false);
    }
    plat::UnregisterHookUser(&HookProc);
    StopRepeat();
    if (--g_buttons == 0) {
        delete g_hoverTimer;
        g_hoverTimer = nullptr;
    }
}

void TToolbarButton::HookProc(plat::THookEvent event, QWidget*, std::intptr_t wParam, std::intptr_t) {
    if (!g_hover) return;
    // wParam 0 means the application is being deactivated; the hover look then goes unless the
    // button is set to keep it.
    if (event == plat::hkActivateApp && wParam == 0 && !g_hover->showBorderWhenInactive_) g_hover->Leave();
    else if (event == plat::hkMouseMove && plat::ControlAtPos(plat::CursorPos()) != g_hover) g_hover->Leave();
}

void TToolbarButton::HoverCheck() {
    if (plat::ControlAtPos(plat::CursorPos()) != this) Leave();
}

// ---- properties --------------------------------------------------------------------------------
void TToolbarButton::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TToolbarButton::SetAllowAllUp(bool v) {
    if (v == allowAllUp_) return;
    allowAllUp_ = v;
    UpdateExclusive();
}

void TToolbarButton::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    groupIndex_ = v;
    UpdateExclusive();
}

void TToolbarButton::SetDisplayMode(TButtonDisplayMode m) {
    if (m == displayMode_) return;
    displayMode_ = m;
    Invalidate();
}

void TToolbarButton::SetDown(bool v) {
    // A button outside a group cannot be down. Within a group, a down button refuses to go up by
    // itself unless allowAllUp_ is set, which keeps one member down.
    if (groupIndex_ == 0) v = false;
    if (v == down_ || (down_ && !allowAllUp_)) return;
    down_ = v;
    state_ = !Enabled() ? stDisabled : v ? stExclusive : stUp;
    Invalidate();
    // Only going down affects the siblings; going up leaves them as they are.
    if (v) UpdateExclusive();
}

// The group: every other member takes this one's AllowAllUp, and a button
// going down raises the one that was down.
void TToolbarButton::UpdateExclusive() {
    // A group is the buttons with the same nonzero index under the same parent, so buttons on
    // different toolbars do not affect each other.
    if (groupIndex_ == 0 || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* b = dynamic_cast<TToolbarButton*>(Parent()->Controls(i));
        if (!b || b == this || b->groupIndex_ != groupIndex_) continue;
        b->allowAllUp_ = allowAllUp_;
        if (down_ && b->down_) {
            // Set directly rather than by SetDown, which would refuse to raise the button while
            // allowAllUp_ is false.
            b->down_ = false;
            b->state_ = b->Enabled() ? stUp : stDisabled;
            b->Invalidate();
        }
    }
}

void TToolbarButton::SetDropdownAlways(bool v) {
    if (v == dropdownAlways_) return;
    dropdownAlways_ = v;
    usesDropdown_ = dropdownMenu_ || dropdownAlways_;
    Invalidate();
}

void TToolbarButton::SetDropdownArrow(bool v) {
    if (v == dropdownArrow_) return;
    dropdownArrow_ = v;
    Invalidate();
}

void TToolbarButton::SetDropdownCombo(bool v) {
    if (v == dropdownCombo_) return;
    dropdownCombo_ = v;
    // The arrow part is added to the width, so the main part keeps its size: 23 becomes 34 and
    // goes back to 23. During loading the width is left alone.
    if (!IsLoading()) SetWidth(v ? Width() + kArrowPart : std::max(1, Width() - kArrowPart));
    Invalidate();
}

void TToolbarButton::SetDropdownMenu(TPopupMenu* m) {
    if (m == dropdownMenu_) return;
    // The free notification lets Notification clear the pointer when the menu is destroyed first.
    // The old menu's request is withdrawn before the new one is made.
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    dropdownMenu_ = m;
    if (m) FreeNotification(m);
    usesDropdown_ = dropdownMenu_ || dropdownAlways_;
    Invalidate();
}

// csOpaque must agree with the test in Paint that fills the background: claiming to be opaque
// without filling would leave old pixels showing.
void TToolbarButton::UpdateOpaque() {
    unsigned s = ControlStyle() & ~csOpaque;
    if (opaque_ || !flat_) s |= csOpaque;
    SetControlStyle(s);
}

void TToolbarButton::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    UpdateOpaque();
    Invalidate();
}

void TToolbarButton::SetOpaque(bool v) {
    if (v == opaque_) return;
    opaque_ = v;
    UpdateOpaque();
    Invalidate();
}

void TToolbarButton::GlyphChanged() {
    glyph_.Invalidate();
    Invalidate();
}

void TToolbarButton::SetGlyph(TBitmap& picture) {
    // The built pictures are dropped here because SetNumGlyphs returns early when the count stays
    // the same, and they would then still show the old bitmap.
    glyph_.Invalidate();
    glyph_.Glyph().Assign(picture);
    // A strip of whole squares holds as many pictures, up to five; an empty
    // picture (no height) holds one.
    int w = glyph_.Glyph().Width(), h = glyph_.Glyph().Height();
    // 80 x 16 gives 5 pictures; 96 x 16 would give 6 and counts as one, as does 40 x 16, which is
    // not a whole number of squares.
    int n = h > 0 && w % h == 0 && w / h < 6 ? w / h : 1;
    SetNumGlyphs(n);
    Invalidate();
}

void TToolbarButton::SetGlyphMask(TBitmap& mask) {
    glyph_.Mask().Assign(mask);
    GlyphChanged();
}

void TToolbarButton::SetImages(TCustomImageList* list) {
    if (list == glyph_.Images) return;
    if (glyph_.Images) RemoveFreeNotification(glyph_.Images);
    glyph_.Images = list;
    if (list) FreeNotification(list);
    // Looks idle but is not: with an image list set, SetNumGlyphs forces the count to 1.
    SetNumGlyphs(glyph_.NumGlyphs);
    GlyphChanged();
}

void TToolbarButton::SetImageIndex(int i) {
    if (i == glyph_.ImageIndex) return;
    glyph_.ImageIndex = i;
    if (glyph_.Images) GlyphChanged();
}

void TToolbarButton::SetNumGlyphs(int n) {
    n = std::clamp(n, 1, 5);
    if (glyph_.Images) n = 1;
    if (n == glyph_.NumGlyphs) return;
    glyph_.NumGlyphs = n;
    GlyphChanged();
}

void TToolbarButton::SetOldDisabledStyle(bool v) {
    if (v == glyph_.OldDisabledStyle) return;
    glyph_.OldDisabledStyle = v;
    GlyphChanged();
}

void TToolbarButton::SetLayout(TButtonLayout l) {
    if (l == layout_) return;
    layout_ = l;
    Invalidate();
}

void TToolbarButton::SetMargin(int v) {
    // -1 asks LayOut to work out the margin; smaller values are refused.
    if (v < -1 || v == margin_) return;
    margin_ = v;
    Invalidate();
}

void TToolbarButton::SetNoBorder(bool v) {
    if (v == noBorder_) return;
    noBorder_ = v;
    Invalidate();
}

void TToolbarButton::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TToolbarButton::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    Invalidate();
}

void TToolbarButton::Notification(TComponent* c, TOperation op) {
    TGraphicControl::Notification(c, op);
    if (op != opRemove) return;
    if (c == dropdownMenu_) {
        // The menu is being destroyed, so the pointer must go, and usesDropdown_ is worked out
        // again without it.
        dropdownMenu_ = nullptr;
        usesDropdown_ = dropdownAlways_;
    }
    if (c == glyph_.Images) {
        glyph_.Images = nullptr;
        GlyphChanged();
    }
}

void TToolbarButton::Loaded() {
    TGraphicControl::Loaded();
    // Builds the picture of the starting state now, so that the first paint finds it ready.
    glyph_.ImageFor(Enabled() ? stUp : stDisabled);
}

// ---- mouse -------------------------------------------------------------------------------------------
bool TToolbarButton::Inside(int x, int y) const {
    // The arrow part of a split button is outside: at width 34, x from 0 to 22 counts as inside. A
    // release over the arrow therefore does not click.
    int right = ClientWidth() - (dropdownCombo_ && usesDropdown_ ? kArrowPart : 0);
    return x >= 0 && x < right && y >= 0 && y < ClientHeight();
}

void TToolbarButton::Enter() {
    if (!Enabled() || mouseIn_) return;
    mouseIn_ = true;
    // Only an up button turns hot; one that is down keeps its look.
    if (state_ == stUp) state_ = stHot;
    // Entering shows only on a flat button, whose border appears, or with a strip of five
    // pictures, so other buttons skip the repaint.
    if (flat_ || glyph_.NumGlyphs > 4) Invalidate();
    if (OnMouseEnter) OnMouseEnter(this);
}

void TToolbarButton::Leave() {
    // While a press is tracked the button stays entered, even with the mouse outside. Callers that
    // end a press must clear tracking_ before they call Leave.
    if (!Enabled() || !mouseIn_ || tracking_) return;
    mouseIn_ = false;
    if (g_hover == this) {
        g_hoverTimer->SetEnabled(false);
        g_hover = nullptr;
    }
    TToolbarButtonState old = state_;
    // Click calls Leave with clicking_ set, so the pressed look survives until the click is over.
    if (state_ == stHot || (state_ == stDown && !clicking_)) state_ = down_ && groupIndex_ != 0 ? stExclusive : stUp;
    if (flat_ || glyph_.NumGlyphs > 4 || (state_ != old && old != stHot)) Invalidate();
    if (OnMouseExit) OnMouseExit(this);
}

// The mouse is over this button: it becomes the hover button and enters.
void TToolbarButton::TakeHover() {
    if (g_hover == this) return;
    // The old hover button leaves first, so its OnMouseExit comes before this one's OnMouseEnter.
    if (g_hover) g_hover->Leave();
    if (!showBorderWhenInactive_ && !plat::ApplicationActive()) return;
    g_hover = this;
    // Switching off and on restarts the interval, so the new button gets a full one before the
    // first check.
    g_hoverTimer->SetEnabled(false);
    g_hoverTimer->SetEnabled(true);
    Enter();
}

void TToolbarButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    // Asks for the control under the cursor, because a button that has the mouse captured also
    // gets moves made outside it.
    if (plat::ControlAtPos(plat::CursorPos()) == this) TakeHover();
    if (!tracking_) return;
    bool inside = Inside(x, y);
    // RepeatTick stops the timer when the mouse is outside; coming back in starts it again.
    if (inside && repeatTimer_) repeatTimer_->SetEnabled(true);
    TToolbarButtonState next = down_ ? stExclusive : inside ? stDown : stUp;
    if (next != state_) {
        state_ = next;
        Repaint();
    }
}

void TToolbarButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) {
        TGraphicControl::MouseDown(button, shift, x, y);
        return;
    }
    TakeHover();
    if (button == mbLeft) {
        // Without a split, the whole button opens the menu; with one, only the last 11 pixels do,
        // which at width 34 means x of 23 or more.
        menuPartPressed_ = usesDropdown_ && (!dropdownCombo_ || x >= Width() - kArrowPart);
        if (!down_) {
            state_ = stDown;
            Repaint();
        } else if (allowAllUp_) {
            Repaint();
        }
        // A press on the menu part clicks at once, below, so there is no release to wait for.
        if (!menuPartPressed_) tracking_ = true;
    }
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    if (menuPartPressed_) {
        arrowPressed_ = dropdownCombo_;
        Click();
        arrowPressed_ = false;
    } else if (repeating_) {
        // A repeating button clicks on the press, and MouseUp leaves its own click out for that
        // reason.
        Click();
        if (!repeatTimer_) {
            repeatTimer_ = new TTimer(this);
            repeatTimer_->OnTimer = [this](TObject*) { RepeatTick(); };
        }
        // The first wait is repeatDelay_; from the first tick on, RepeatTick uses repeatInterval_.
        repeatTimer_->SetInterval(repeatDelay_);
        repeatTimer_->SetEnabled(true);
    }
    // Click reads this flag, so it is reset only now. Left set, a later click by key would open
    // the menu of a split button instead of clicking it.
    menuPartPressed_ = false;
    // A double click is a press first; the button hears of it only while down.
    if (shift.Contains(ssDouble) && down_ && OnDblClick) OnDblClick(this);
}

void TToolbarButton::StopRepeat() {
    delete repeatTimer_;
    repeatTimer_ = nullptr;
}

void TToolbarButton::RepeatTick() {
    if (!repeatTimer_) return;
    repeatTimer_->SetInterval(repeatInterval_);
    TPoint p = ScreenToClient(plat::CursorPos());
    if (repeating_ && tracking_ && MouseCapture() && Inside(p.x, p.y)) Click();
    else repeatTimer_->SetEnabled(false);
}

void TToolbarButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    StopRepeat();
    if (button == mbRight) {
        tracking_ = false;
        Leave();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && tracking_) {
        // Cleared first, since Leave does nothing while tracking_ is set.
        tracking_ = false;
        if (Inside(x, y) && !repeating_) Click();
        else Leave();
    }
}

// Ends a press without a click, for when the mouse capture is lost or the button is hidden.
void TToolbarButton::CancelMode() {
    StopRepeat();
    if (tracking_) {
        tracking_ = false;
        Leave();
    }
}

bool TToolbarButton::event(QEvent* e) {
    if (e->type() == QEvent::UngrabMouse) plat::Guard([&] { CancelMode(); });
    return TGraphicControl::event(e);
}

void TToolbarButton::hideEvent(QHideEvent* e) {
    TGraphicControl::hideEvent(e);
    plat::Guard([&] { CancelMode(); });
}

void TToolbarButton::EnabledChanged() {
    if (!Enabled()) {
        state_ = stDisabled;
        // The hover state is undone by hand here, because Leave returns at once on a disabled
        // button. OnMouseExit is therefore not called.
        mouseIn_ = false;
        tracking_ = false;
        if (g_hover == this) {
            g_hoverTimer->SetEnabled(false);
            g_hover = nullptr;
        }
        CancelMode();
    } else if (state_ == stDisabled) {
        state_ = down_ && groupIndex_ != 0 ? stExclusive : stUp;
    }
    TGraphicControl::EnabledChanged();
}

void TToolbarButton::TextChanged() { Invalidate(); }
void TToolbarButton::FontChanged() { Invalidate(); }

// ---- click -----------------------------------------------------------------------------------------
TForm* TToolbarButton::ParentForm() const {
    TForm* form = nullptr;
    // Runs to the top and keeps the last form found, so a form nested in another yields the outer
    // one.
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) form = f;
    // On a floating toolbar the top form is just the floating frame; the modal result must go to
    // the form that hosts it.
    if (auto* fp = dynamic_cast<TFloatingWindowParent*>(form)) return fp->HostForm;
    return form;
}

void TToolbarButton::Click() {
    // Repeated clicks go straight to the handler: they do not toggle the button, set a modal
    // result or touch the hover state.
    if (repeating_ && !menuPartPressed_) {
        TGraphicControl::Click();
        return;
    }
    clicking_ = true;
    // The destructor restores the look on every way out, including an exception thrown by a
    // handler.
    struct Done {
        TToolbarButton* b;
        ~Done() {
            b->clicking_ = false;
            // A button the click left down looks down, as when the mouse leaves it.
            if (b->state_ == stDown) b->state_ = b->down_ && b->groupIndex_ != 0 ? stExclusive : stUp;
            if (b->IsDestroying()) return;
            b->Invalidate();
            // The mouse may have stayed on the button: it is the hover button
            // again, so that the next move away takes the look off.
            if (plat::ControlAtPos(plat::CursorPos()) == b) b->TakeHover();
            else b->Leave();
        }
    } done{this};
    if (groupIndex_ != 0) SetDown(!down_);
    if (state_ == stUp || mouseIn_) state_ = stDown;
    // Gives up the hover before any handler runs. The look stays pressed because clicking_ is set,
    // and Done takes the hover back if the mouse is still here.
    Leave();
    if (!usesDropdown_ || (dropdownCombo_ && !menuPartPressed_)) {
        // Set before the click handler, so the handler can still change the result.
        if (TForm* f = ParentForm()) f->SetModalResult(modalResult_);
        TGraphicControl::Click();
        return;
    }
    // A plain dropdown button reports the click and then opens its menu; the arrow of a split
    // button opens the menu without a click.
    if (!dropdownCombo_) TGraphicControl::Click();
    Repaint();
    bool showMenu = dropdownMenu_ != nullptr;
    bool removeClicks = true;  // the menu's own closing click never reaches the button here
    if (OnDropdown) OnDropdown(this, showMenu, removeClicks);
    // The handler may have refused the menu or taken it away from the button, so both are tested
    // again after it.
    if (!showMenu || !dropdownMenu_) return;
    TPopupMenu* menu = dropdownMenu_;
    TPopupAlignment saved = menu->Alignment();
    menu->SetAlignment(paLeft);
    // The menu opens below the button, but beside it on a vertical dock: to the right from a left
    // dock, to the left from a right one.
    TPoint at = ClientToScreen({0, Height()});
    auto* bar = dynamic_cast<TCustomToolWindow*>(Parent());
    if (bar && bar->IsDocked() && bar->DockedTo()->Orientation() == boVertical) {
        if (bar->DockedTo()->Position() == dpLeft) {
            at = ClientToScreen({Width(), 0});
        } else {
            at = ClientToScreen({0, 0});
            menu->SetAlignment(paRight);
        }
    }
    menu->SetPopupComponent(this);
    menu->Popup(at.x, at.y);
    // The menu may serve other owners too, so its own alignment is put back.
    menu->SetAlignment(saved);
}

// ---- keys -------------------------------------------------------------------------------------------
bool TToolbarButton::CanTakeKey() const {
    // A button that shows only its glyph takes no keys, and through this test that covers Enter
    // and Escape as well as the accelerator.
    return Parent() && Parent()->isVisible() && Enabled() && Visible() && displayMode_ != dmGlyphOnly;
}

// The first single & decides and the search ends there, match or not. A pair stands for a literal
// &: in "A&&B&c" the pair is skipped and the key is C. An & at the very end is ignored.
bool TToolbarButton::DialogChar(char c) {
    const std::string& s = Caption();
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&') continue;
        if (s[i + 1] == '&') {
            ++i;
            continue;
        }
        if (std::toupper(static_cast<unsigned char>(s[i + 1])) != std::toupper(static_cast<unsigned char>(c))) return false;
        if (!CanTakeKey()) return false;
        Click();
        return true;
    }
    return false;
}

bool TToolbarButton::DialogKey(std::uint16_t key, TShiftState shift) {
    // Only the bare key counts, so Shift+Enter or Ctrl+Escape is left to others.
    if (shift.bits & (ssShift | ssCtrl | ssAlt)) return false;
    if (!((key == VK_RETURN && default_) || (key == VK_ESCAPE && cancel_)) || !CanTakeKey()) return false;
    Click();
    return true;
}

// ---- painting -----------------------------------------------------------------------------------------
namespace {
// Rectangles relative to the content area; Paint adds the content origin and the pressed shift.
struct ContentLayout {
    TRect glyph, caption, arrow;
};

// Places glyph, caption and arrow in a content area of cw x ch.
ContentLayout LayOut(int cw, int ch, TSize glyph, TSize caption, bool arrow, TButtonLayout layout, int margin,
                     int spacing) {
    const int aw = arrow ? 9 : 0, ah = arrow ? 3 : 0;
    // With no glyph, top and bottom layouts have nothing to stack, so the caption is placed as in
    // blGlyphLeft.
    if ((layout == blGlyphTop || layout == blGlyphBottom) && glyph.cx == 0) layout = blGlyphLeft;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // With one of the two absent there is no gap to keep; this also turns an automatic spacing of
    // -1 into 0.
    if (glyph.cx == 0 || caption.cx == 0) spacing = 0;
    const int along = horizontal ? cw : ch;
    const int content = horizontal ? glyph.cx + caption.cx + aw : glyph.cy + caption.cy;
    if (margin == -1 && spacing == -1) {
        // Shares the free space in three equal parts. With cw 60, glyph 16 and caption 20, 24 is
        // left, so margin and spacing are 8 each and 8 remains at the far end.
        margin = spacing = std::max(0, along - content) / 3;
    } else if (margin == -1) {
        // Centres the whole content: in the same example with spacing 4, (60 - 36 - 4 + 1) / 2
        // gives a margin of 10.
        margin = (along - content - spacing + 1) / 2;
    } else if (spacing == -1) {
        // Centres the caption in the space past the glyph: with margin 4, (60 - 4 - 36) / 2 gives
        // 10 before the caption and 10 after it.
        spacing = (along - margin - content) / 2;
    }
    ContentLayout out;
    auto centre = [](int space, int size) { return (space - size + 1) / 2; };
    if (horizontal) {
        int gx, tx, ax;
        if (layout == blGlyphLeft) {
            gx = margin;
            tx = gx + glyph.cx + spacing;
            ax = tx + caption.cx;
        } else {
            // Laid out from the right edge inwards: arrow, glyph, then caption.
            ax = cw - margin - aw;
            gx = ax - glyph.cx;
            tx = gx - spacing - caption.cx;
        }
        out.glyph = Bounds(gx, centre(ch, glyph.cy), glyph.cx, glyph.cy);
        out.caption = Bounds(tx, centre(ch, caption.cy), caption.cx, caption.cy);
        const TRect& on = glyph.cx ? out.glyph : out.caption;
        out.arrow = Bounds(ax, on.Top + centre(on.Height(), ah), aw, ah);
    } else {
        int gy, ty;
        if (layout == blGlyphTop) {
            gy = margin;
            ty = gy + glyph.cy + spacing;
        } else {
            gy = ch - margin - glyph.cy;
            ty = gy - spacing - caption.cy;
        }
        out.glyph = Bounds(centre(cw, glyph.cx), gy, glyph.cx, glyph.cy);
        out.caption = Bounds(centre(cw, caption.cx), ty, caption.cx, caption.cy);
        // In the stacked layouts the arrow hangs at the right of the glyph and takes no part in
        // the centring.
        out.arrow = Bounds(out.glyph.Right, out.glyph.Top + centre(glyph.cy, ah), aw, ah);
    }
    return out;
}

void DrawArrow(TCanvas& c, int x, int y, TColor color) {
    c.Pen().SetColor(color);
    c.Brush().SetColor(color);
    // The triangle starts 4 pixels into the 9-pixel slot that LayOut reserves, which leaves a gap
    // before it, and it fills the slot's 3 rows.
    TPoint tri[3] = {{x + 4, y}, {x + 8, y}, {x + 6, y + 2}};
    c.Polygon(tri);
}
}  // namespace

void TToolbarButton::Paint() {
    TCanvas& c = Canvas();
    const int w = Width(), h = Height();
    if (opaque_ || !flat_) {
        c.Brush().SetColor(Color());
        c.FillRect({0, 0, w, h});
    }
    const bool pushed = state_ == stDown || state_ == stExclusive;
    // A flat button shows its border only while pushed or under the mouse; noBorder_ turns it off
    // in each case.
    const bool border = !noBorder_ && (pushed || !flat_ || (mouseIn_ && state_ != stDisabled));
    TRect main{0, 0, w, h};
    const bool split = dropdownCombo_ && usesDropdown_;
    auto edge = [&](TRect r, bool sunken) {
        if (!flat_) plat::DrawEdge(c, r, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        else plat::DrawEdge(c, r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    };
    if (split) {
        // The two parts have separate edges, and arrowPressed_ tells which of them is drawn
        // sunken.
        if (border) edge({w - kArrowPart, 0, w, h}, pushed && arrowPressed_);
        main.Right -= kArrowPart;
    }
    if (border) edge(main, pushed && !arrowPressed_);
    // The content lies inside the edge, which is one pixel for flat and two for raised: a raised
    // 23 x 22 button leaves 19 x 18.
    TRect content = noBorder_ ? main : main.Inflated(flat_ ? -1 : -2, flat_ ? -1 : -2);
    // The content moves one pixel down and right with the press, but stays put when only the arrow
    // part is pressed.
    const int shift = pushed && !arrowPressed_ ? 1 : 0;
    if (state_ == stExclusive && (!flat_ || !mouseIn_)) {
        if (QPainter* p = c.Painter()) {
            p->fillRect(QRect(content.Left, content.Top, content.Width(), content.Height()), QBrush(Dither()));
        }
    }

    // What is shown: glyph, caption, arrow.
    TSize glyph = displayMode_ == dmTextOnly ? TSize{} : glyph_.Size();
    std::string caption = displayMode_ == dmGlyphOnly ? std::string() : plat::WithoutAccelerator(Caption());
    const bool arrow = usesDropdown_ && !dropdownCombo_ && dropdownArrow_;
    const int cw = content.Width(), ch = content.Height();
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight || glyph.cx == 0;
    c.Font().Assign(Font());
    TSize text;
    if (!caption.empty()) {
        int space = spacing_ == -1 ? 4 : spacing_;
        int room = cw - (horizontal && arrow ? 9 : 0);
        // Leaves room for the glyph, the gap and both margins, taking 4 for automatic values: cw
        // 80 with a 16-pixel glyph gives 80 - 16 - 4 - 8 = 52.
        if (wordWrap_) room -= glyph.cx + space + 2 * (margin_ == -1 ? space : margin_);
        // A width of at least 1 keeps the measuring rectangle valid on a very narrow button.
        TRect calc{0, 0, std::max(1, room), 0};
        // DT_CALCRECT draws nothing; it writes the measured size into calc, which LayOut needs
        // before anything is placed.
        c.DrawText(caption, calc, DT_CALCRECT | DT_NOPREFIX | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE));
        text = {calc.Width(), calc.Height()};
    }
    ContentLayout at = LayOut(cw, ch, glyph, text, arrow, layout_, margin_, spacing_);
    const int ox = content.Left + shift, oy = content.Top + shift;

    if (glyph.cx > 0)
        if (const QImage* img = glyph_.ImageFor(state_))
            if (QPainter* p = c.Painter()) {
                p->setCompositionMode(QPainter::CompositionMode_SourceOver);
                p->drawImage(ox + at.glyph.Left, oy + at.glyph.Top, *img);
            }
    if (!caption.empty()) {
        unsigned flags = (alignment_ == taLeftJustify    ? DT_LEFT
                          : alignment_ == taRightJustify ? DT_RIGHT
                                                         : DT_CENTER) |
                         DT_VCENTER | DT_NOPREFIX | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
        TRect r = at.caption.Offset(ox, oy);
        // Disabled text is drawn twice, the highlight one pixel down and right and the shadow over
        // it. The colours are set on the canvas font, which is assigned afresh from Font() at each
        // paint.
        if (state_ == stDisabled) {
            TRect lit = r.Offset(1, 1);
            c.Font().SetColor(clBtnHighlight);
            c.DrawText(caption, lit, flags);
            c.Font().SetColor(clBtnShadow);
        }
        c.DrawText(caption, r, flags);
    }
    auto drawArrow = [&](int x, int y) {
        if (state_ == stDisabled) {
            DrawArrow(c, x + 1, y + 1, clBtnHighlight);
            DrawArrow(c, x, y, clBtnShadow);
        } else {
            DrawArrow(c, x, y, Font().Color());
        }
    };
    if (arrow) drawArrow(ox + at.arrow.Left, oy + at.arrow.Top);
    // DrawArrow adds 4, so the triangle spans w - 9 to w - 5, within the arrow part that begins at
    // w - 11.
    if (split) drawArrow(w - 13, h / 2 - 1);
}
