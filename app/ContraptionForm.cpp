/*
 * Provides the window that edits one contraption: a header with preset, help and close buttons,
 * and controls tied to processor properties by bindings. Bindings are kept by property address, so
 * a changed property finds its controls; a change is shown at once or only marked, and
 * FlushAllEditors later refreshes what was marked. Group handlers run after the controls have been
 * refreshed. The editor can sit in a scrolled pane, snaps to a 10-pixel grid and keeps its place
 * in the contraption's form state. Construction leaves the form loading until DoShow first runs.
 */
#include "app/ContraptionForm.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "app/PresetMenuFrm.h"
#include "app/SWPropertyControlBinding.h"
#include "app/SWValueHint.h"
#include "app/SetValueFrm.h"
#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "controls/KWFlatButton.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWPropertyController.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ParentNotify.h"
#include "platform/forms/WindowHooks.h"
#include "platform/forms/ScrollBox.h"
#include "platform/seams/messages.h"

// Both hooks are installed from outside this class; while one is empty, its menu item does nothing
// when clicked. TConfigAutomationForm sets and clears SetupModulation.
std::function<void(SWContraption&, int)> TContraptionForm::SetupModulation;
std::function<void(SWContraption&, int, const MGPropertyInfo&)> TContraptionForm::QuickMapMidi;

namespace {
constexpr int kGrid = 10;
// 15 pixels for the controls panel and 2 for the bevel line under it.
constexpr int kHeaderHeight = 17;
// The raised dialog frame around an editor.
constexpr int kFrame = 3;

// Every editor alive, in creation order (user-interface thread).
std::vector<TContraptionForm*>& LiveEditors() {
    // Allocated once and not deleted, so an editor destroyed while the program exits can still
    // take itself out of the list.
    static auto* list = new std::vector<TContraptionForm*>;
    return *list;
}

// Down to the grid, from the content's origin.
int SnapDown(int v) { return std::max(v, 0) / kGrid * kGrid; }
// Rounds up to whole steps: 41 gives 50, 40 stays 40, and a negative value gives 0.
int SnapUp(int v) { return (std::max(v, 0) + kGrid - 1) / kGrid * kGrid; }
// Toward zero, in whole grid steps.
int WholeSteps(int v) { return v / kGrid * kGrid; }
}  // namespace

// ---- construction ------------------------------------------------------------------
TContraptionForm::TContraptionForm(TComponent* owner, SWContraption* contraption)
    : TForm(owner), contraption_(contraption) {
    // Building is loading: nothing the editor does to itself before it is
    // first shown counts as a change (no document mark, no control events).
    BeginLoading();
    BuildHeader();
    valueHint_ = new SWValueHintWindow(this);
    LiveEditors().push_back(this);
    // Asks for notices of presses on child controls, which Dispatch uses to bring the editor to
    // the front; the destructor switches them off again.
    plat::SetParentNotify(*this, true);
}

// Builds the header only and tells the user. Such an editor is not entered in LiveEditors, so
// FlushAllEditors passes it by.
TContraptionForm::TContraptionForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    BuildHeader();
    plat::Messages().Show("Bug Report Time!", "A contraption form has been created without an associated contraption.",
                          plat::MsgButtons::Ok, plat::MsgIcon::None);
}

void TContraptionForm::BuildHeader() {
    SetName("ContraptionForm");
    SetBorderStyle(bsNone);
    SetPosition(poDefault);
    // Closing frees the form instead of hiding it; DoClose looks for this action.
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };

    HeaderPanel = new TPanel(this);
    HeaderPanel->SetName("_SWHeaderPanel");
    HeaderPanel->SetParent(this);
    HeaderPanel->SetBevelOuter(bvNone);
    HeaderPanel->SetHeight(kHeaderHeight);
    HeaderPanel->SetAlign(alTop);

    HeaderBevel = new TBevel(this);
    HeaderBevel->SetName("_SWBevel1");
    HeaderBevel->SetParent(HeaderPanel);
    HeaderBevel->SetShape(bsTopLine);
    HeaderBevel->SetHeight(2);
    HeaderBevel->SetAlign(alBottom);

    FormLabel = new TLabel(this);
    FormLabel->SetName("_SWFormLabel");
    FormLabel->SetParent(HeaderPanel);
    FormLabel->SetLeft(2);
    FormLabel->SetTop(1);
    FormLabel->Font().SetStyle(fsBold | fsItalic);
    FormLabel->SetCaption("Sablewire");

    HeaderControlsPanel = new TPanel(this);
    HeaderControlsPanel->SetName("_SWHeaderControlsPanel");
    HeaderControlsPanel->SetParent(HeaderPanel);
    HeaderControlsPanel->SetBevelOuter(bvNone);
    HeaderControlsPanel->SetBounds(0, 0, 56, 15);
    HeaderControlsPanel->SetAlign(alRight);

    auto button = [&](const char* name, int left, int width, const char* caption) {
        auto* b = new KWFlatButton(this);
        b->SetName(name);
        b->SetParent(HeaderControlsPanel);
        b->SetBounds(left, 1, width, 13);
        b->SetCaption(caption);
        return b;
    };
    // Left and width join without gaps: 5 + 21 = 26, 26 + 15 = 41, 41 + 15 = 56, which is the
    // panel's width.
    PresetButton = button("_SWPresetButton", 5, 21, "--");
    HelpButton = button("_SWHelpButton", 26, 15, "s");
    CloseButton = button("_SWCloseButton", 41, 15, "r");
    for (KWFlatButton* b : {HelpButton, CloseButton}) {
        // Marlett draws window symbols in place of letters, so the captions "s" and "r" appear as
        // a question mark and a closing cross.
        b->Font().SetName("Marlett");
        b->Font().SetHeight(-9);
    }
    // The menu opens on the press, without waiting for the release.
    PresetButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { PresetButtonMouseDown(); };
    HelpButton->OnClick = [this](TObject*) {
        if (contraption_) contraption_->ShowHelp();
    };
    CloseButton->OnClick = [this](TObject*) { Close(); };

    auto down = [this](TObject*, TMouseButton, TShiftState, int, int) { HeaderMouseDown(); };
    auto move = [this](TObject*, TShiftState, int, int) { HeaderMouseMove(); };
    // The header, its label and the controls panel can each start a drag. HeaderMouseMove accepts
    // the mouse capture of just these three, so an addition here needs one there.
    for (TControl* c : {static_cast<TControl*>(HeaderPanel), static_cast<TControl*>(FormLabel),
                        static_cast<TControl*>(HeaderControlsPanel)}) {
        c->OnMouseDown = down;
        c->OnMouseMove = move;
    }

    ParameterPopupMenu = new TPopupMenu(this);
    ParameterPopupMenu->SetName("_SWParameterPopupMenu");
    auto item = [&](const char* name, const char* caption, bool enabled) {
        auto* i = new TMenuItem(this);
        i->SetName(name);
        i->SetCaption(caption);
        i->SetEnabled(enabled);
        ParameterPopupMenu->Items().Add(i);
        return i;
    };
    PropPopupSetValue = item("_SWPropPopupSetValue", "Set Value...", false);
    item("_SWN1", "-", true);
    PropPopupMapModulation = item("_SWPropPopupMapModulation", "Setup Modulation...", true);
    item("_SWN2", "-", true);
    PropPopupQuickmapMIDI = item("_SWPropPopupQuickmapMIDI", "Quick-map MIDI Controller...", true);
    PropPopupQuickmapAutomation = item("_SWPropPopupQuickmapAutomation", "Quick-map Automation", false);

    SetClientWidth(632);
    SetClientHeight(235);
}

TContraptionForm::~TContraptionForm() {
    MarkDestroying();
    // The layout record hears first, so no MIDI notice reaches a half-gone editor.
    TellFormState();
    plat::SetParentNotify(*this, false);
    auto& live = LiveEditors();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Bindings were made with references to the editor and its controls, so they go while those
    // still exist.
    bindings_.clear();
    groups_.clear();
}

MGSignalProcessor* TContraptionForm::GetProcessor() const {
    return contraption_ ? contraption_->GetProcessor() : nullptr;
}

const std::vector<TContraptionForm*>& TContraptionForm::Editors() { return LiveEditors(); }

// ---- bindings --------------------------------------------------------------------------
int TContraptionForm::IndexOfProperty(std::string_view property) const {
    // Both failures are mistakes in an editor's code, so they throw as soon as the control is
    // bound instead of leaving it dead. The methods ending in At take an index and skip this
    // lookup.
    if (!contraption_) throw std::logic_error("an editor without a contraption binds \"" + std::string(property) + "\"");
    int i = GetProcessor()->GetPropertyTable().IndexOf(property);
    if (i < 0)
        throw std::logic_error("an editor of \"" + contraption_->GetTypeName() + "\" names the property \"" +
                               std::string(property) + "\", which its processor does not have");
    return i;
}

void TContraptionForm::AddBinding(std::unique_ptr<SWPropertyControlBinding> binding) {
    // Taken before the move below empties the pointer. Several bindings may share a property, so
    // the map keeps a list for each.
    MGProperty* p = &binding->Property();
    bindings_[p].push_back(std::move(binding));
}

// The methods that take a name look the property up and pass its index to their twin ending in At,
// which makes the binding; the pairs below work alike.
void TContraptionForm::BindKnob(KWDWKnob* knob, std::string_view property, int group) {
    BindKnobAt(knob, IndexOfProperty(property), group);
}
void TContraptionForm::BindKnobAt(KWDWKnob* knob, int index, int group) {
    AddBinding(std::make_unique<SWValueBinding<KWDWKnob>>(*this, *knob, index, group));
}
void TContraptionForm::BindSlider(KWDWSlider* slider, std::string_view property, int group) {
    BindSliderAt(slider, IndexOfProperty(property), group);
}
void TContraptionForm::BindSliderAt(KWDWSlider* slider, int index, int group) {
    AddBinding(std::make_unique<SWValueBinding<KWDWSlider>>(*this, *slider, index, group));
}
void TContraptionForm::BindRangeSlider(KWRangeSlider* slider, std::string_view property, int group) {
    BindRangeSliderAt(slider, IndexOfProperty(property), group);
}
void TContraptionForm::BindRangeSliderAt(KWRangeSlider* slider, int index, int group) {
    AddBinding(std::make_unique<SWRangeSliderBinding>(*this, *slider, index, group));
}
void TContraptionForm::BindNumberEdit(KWNumberEdit* edit, std::string_view property, int group) {
    BindNumberEditAt(edit, IndexOfProperty(property), group);
}
void TContraptionForm::BindNumberEditAt(KWNumberEdit* edit, int index, int group) {
    // The binding is typed at compile time but the kind is known only at run time, hence the two
    // branches. A kind other than KindInt is bound as a double property.
    if (GetProcessor()->GetPropertyTable().GetProperty(index).GetKind() == MGProperty::KindInt)
        AddBinding(std::make_unique<SWNumberEditBinding<MGIntProperty, int>>(*this, *edit, index, group));
    else
        AddBinding(std::make_unique<SWNumberEditBinding<MGDoubleProperty, double>>(*this, *edit, index, group));
}
void TContraptionForm::BindCheckBox(TCheckBox* box, std::string_view property, bool sense, int group) {
    BindCheckBoxAt(box, IndexOfProperty(property), sense, group);
}
void TContraptionForm::BindCheckBoxAt(TCheckBox* box, int index, bool sense, int group) {
    AddBinding(std::make_unique<SWCheckBoxBinding>(*this, *box, index, sense, group));
}
void TContraptionForm::BindNotifyEvent(TPropertyNotifyEvent handler, std::string_view property, int group) {
    BindNotifyEventAt(std::move(handler), IndexOfProperty(property), group);
}
void TContraptionForm::BindNotifyEventAt(TPropertyNotifyEvent handler, int index, int group) {
    AddBinding(std::make_unique<SWNotifyEventBinding>(*this, std::move(handler), index, group));
}
void TContraptionForm::BindNull(std::string_view property, int group) { BindNullAt(IndexOfProperty(property), group); }
void TContraptionForm::BindNullAt(int index, int group) {
    AddBinding(std::make_unique<SWNullBinding>(*this, index, group));
}

void TContraptionForm::AddGroupHandler(TGroupHandler handler, int group) { groups_.emplace(group, std::move(handler)); }

// ---- refreshing --------------------------------------------------------------------------
void TContraptionForm::PropertyChanged(MGProperty& property, bool now) {
    // A property without a control in this editor is no error; the notice is dropped.
    auto it = bindings_.find(&property);
    if (it == bindings_.end()) return;
    // This path touches no control and only sets atomic marks, leaving the refresh to
    // FlushPendingUpdates.
    if (!now) {
        // The value was written before this call; release makes it visible
        // to the flush that takes the mark.
        for (auto& b : it->second) b->pending.store(true, std::memory_order_release);
        return;
    }
    // Groups are gathered first and told after the last refresh, so a handler finds the controls
    // of this property up to date. Sorting and removing doubles turns 2, 1, 2 into 1, 2, so a
    // group with two of these controls is told once. Group 0 means no group.
    std::vector<int> groups;
    for (auto& b : it->second) {
        b->Refresh();
        if (b->GroupId() != 0) groups.push_back(b->GroupId());
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (int g : groups) NotifyGroup(g);
}

// Returns whether a binding was refreshed. A full pass then calls the handlers of the registered
// groups, even those without a binding; a pending pass calls just the groups of the controls it
// refreshed.
bool TContraptionForm::RefreshBindings(bool onlyPending) {
    std::vector<int> groups;
    bool refreshed = false;
    for (auto& [property, list] : bindings_)
        for (auto& b : list) {
            if (onlyPending && !b->pending.load(std::memory_order_acquire)) continue;
            refreshed = true;
            b->Refresh();
            if (b->GroupId() != 0) groups.push_back(b->GroupId());
        }
    if (!onlyPending) {
        CallGroupHandlers(nullptr);
        return refreshed;
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    CallGroupHandlers(&groups);
    return refreshed;
}

void TContraptionForm::CallGroupHandlers(const std::vector<int>* only) {
    // Copied: a handler may not change the map, but it may close the editor.
    std::vector<int> ids;
    // A null pointer stands for all registered groups, while an empty list calls none.
    if (only) ids = *only;
    else
        for (auto& [id, h] : groups_) ids.push_back(id);
    for (int id : ids) NotifyGroup(id);
}

void TContraptionForm::UpdateAllControls(bool now) {
    if (!now) {
        dirty_.store(true, std::memory_order_release);
        return;
    }
    // Cleared before the refresh: a request that arrives during it sets the mark again and is met
    // by the next flush instead of being lost.
    dirty_.store(false, std::memory_order_relaxed);
    RefreshBindings(false);
    AfterRefresh();
    ShowCurrentPreset();
}

void TContraptionForm::FlushPendingUpdates() {
    // The exchange takes and clears the mark in one step. Its acquire pairs with the release in
    // UpdateAllControls, so values written before the request are seen here.
    if (dirty_.exchange(false, std::memory_order_acquire)) {
        // A full refresh is due: the same as an immediate one.
        RefreshBindings(false);
        AfterRefresh();
        ShowCurrentPreset();
        return;
    }
    // The changed controls, and what no binding shows once when any changed.
    if (RefreshBindings(true)) AfterRefresh();
}

void TContraptionForm::FlushAllEditors() {
    // Comes before the editors are flushed, so that what a recall changes can show in the same
    // pass.
    SWPresetPropController::RecallPendingPresets();
    // Copied: a handler may close an editor.
    std::vector<plat::ControlRef<TContraptionForm>> editors;
    // A reference turns empty when its editor is destroyed, so one freed by an earlier handler is
    // skipped below.
    for (TContraptionForm* e : LiveEditors()) editors.emplace_back(e);
    for (auto& e : editors)
        if (e) e->FlushPendingUpdates();
}

void TContraptionForm::NotifyGroup(int group) {
    auto it = groups_.find(group);
    // A control may name a group that has no handler; nothing happens then.
    if (it != groups_.end() && it->second) it->second(this);
}

void TContraptionForm::ClearCurrentPreset() {
    if (!contraption_) return;
    contraption_->ClearCurrentPreset();
    ShowCurrentPreset();
}

void TContraptionForm::ShowCurrentPreset() {
    if (!contraption_) return;
    int current = contraption_->GetCurrentPreset();
    // Presets count from 0 inside and from 1 on the button: preset 4 shows as 5. A negative number
    // means no current preset.
    PresetButton->SetCaption(current < 0 ? "--" : std::to_string(current + 1));
}

// ---- the parameter popup ---------------------------------------------------------------
void TContraptionForm::ArmPopupForEditor() {
    // The handlers read the popup members when clicked, not now, so they act on the property
    // ShowPropertyPopupAt stored last.
    PropPopupSetValue->OnClick = [this](TObject*) {
        if (contraption_ && popupProperty_) TSetValueForm::Instance().Execute(*contraption_, *popupInfo_, *popupProperty_);
    };
    PropPopupMapModulation->OnClick = [this](TObject*) {
        if (contraption_ && SetupModulation) SetupModulation(*contraption_, popupIndex_);
    };
    PropPopupQuickmapMIDI->OnClick = [this](TObject*) {
        if (contraption_ && QuickMapMidi) QuickMapMidi(*contraption_, popupIndex_, *popupInfo_);
    };
    PropPopupQuickmapAutomation->OnClick = nullptr;
}

void TContraptionForm::ShowPropertyPopupAt(int x, int y, int index) {
    MGPropertyTable& table = GetProcessor()->GetPropertyTable();
    // Checked before anything is stored, so a bad index leaves the previous popup state as it was.
    if (index < 0 || index >= table.GetCount())
        throw std::logic_error("the parameter popup was asked for a property the processor does not have");
    popupProperty_ = &table.GetProperty(index);
    popupInfo_ = &table.GetInfo(index);
    popupIndex_ = index;
    ArmPopupForEditor();
    ParameterPopupMenu->Popup(x, y);
}

void TContraptionForm::ShowPropertyPopup(int x, int y, std::string_view property) {
    ShowPropertyPopupAt(x, y, IndexOfProperty(property));
}

// ---- the preset button ------------------------------------------------------------------
void TContraptionForm::PresetButtonMouseDown() {
    if (!contraption_) return;
    // Execute waits for the user, and the editor may be destroyed meanwhile. No member may be
    // touched after it until this reference has been checked.
    plat::ControlRef<TContraptionForm> alive(this);
    PresetButton->SetDown(true);
    TPoint at = PresetButton->ClientToScreen({-1, PresetButton->Height()});
    TPresetMenuForm& menu = TPresetMenuForm::Instance();
    // The menu numbers its slots from 1 and the contraption from 0, so the choice is later brought
    // back by subtracting 1.
    for (int i = 0; i < SWContraption::kPresetCount; ++i) menu.SetStored(i + 1, contraption_->IsPresetStored(i));
    menu.SetClipboardHasPreset(contraption_->CanPastePreset());
    bool chosen = menu.Execute(at.x, at.y);
    if (!alive) return;
    if (chosen) {
        int slot = menu.ChosenSlot() - 1;
        switch (menu.Command()) {
            case TPresetMenuForm::cmdRecall:
                contraption_->RecallPreset(slot);
                // A recall sets property values, so the controls are read again; after the other
                // commands only the preset caption is renewed here.
                UpdateAllControls(true);
                break;
            case TPresetMenuForm::cmdStore: contraption_->StorePreset(slot); break;
            case TPresetMenuForm::cmdClear: contraption_->ClearPreset(slot); break;
            case TPresetMenuForm::cmdCut: contraption_->CutPreset(slot); break;
            case TPresetMenuForm::cmdCopy: contraption_->CopyPreset(slot); break;
            case TPresetMenuForm::cmdPaste: contraption_->PastePreset(slot); break;
            default: break;
        }
        ShowCurrentPreset();
    }
    PresetButton->SetDown(false);
    PresetButton->CancelMode();
}

// ---- placement ---------------------------------------------------------------------------
void TContraptionForm::ScrollPositions(int& h, int& v) const {
    // Both stay 0 when the parent is not a scroll box, and positions are then taken as they are.
    h = v = 0;
    if (auto* box = dynamic_cast<TScrollBox*>(Parent())) {
        h = box->HorzScrollBar().Position();
        v = box->VertScrollBar().Position();
    }
}

void TContraptionForm::SetBounds(int left, int top, int width, int height) {
    int h, v;
    ScrollPositions(h, v);
    // On the grid of the content, whatever the scroll positions: the edge is snapped where it
    // lies in the content. Snapping it on screen and taking off only the scroll's remainder
    // (h mod 10) would undo a 10-pixel drag step in a pane scrolled by, say, 13: 37 would snap
    // back to 27, and the editor could never be dragged to the right.
    left = SnapDown(left + h) - h;
    top = SnapDown(top + v) - v;
    // Sizes round up so that the content is not cut off: a width of 123 becomes 130.
    width = SnapUp(width);
    height = SnapUp(height);
    bool changed = left != Left() || top != Top() || width != Width() || height != Height();
    TForm::SetBounds(left, top, width, height);
    // Setting the same bounds again, or building the editor, does not mark the document as
    // changed.
    if (changed && !IsLoading() && contraption_) contraption_->SetDocumentModified();
}

// Gives the place in the content, independent of scrolling: an editor shown at 70 in a pane
// scrolled by 50 lies at 120. Mind the parameter order, top before left.
void TContraptionForm::GetPosition(int& top, int& left) const {
    int h, v;
    ScrollPositions(h, v);
    left = Left() + h;
    top = Top() + v;
}

void TContraptionForm::SaveFormPosition() {
    if (!contraption_) return;
    int top, left;
    GetPosition(top, left);
    contraption_->GetFormState().SetEditorPosition(top, left);
}

void TContraptionForm::RestoreFormPosition() {
    if (!contraption_) return;
    int h, v;
    ScrollPositions(h, v);
    const TContraptionFormState& state = contraption_->GetFormState();
    // The reverse of GetPosition: a stored 120 with the pane scrolled by 50 is placed at 70. It
    // has to be the base method, because DoShow has already ended the loading and this class's
    // SetBounds would mark the document as changed merely for being opened.
    TForm::SetBounds(state.GetEditorLeft() - h, state.GetEditorTop() - v, Width(), Height());
}

void TContraptionForm::TellFormState() {
    if (!GetOwner()) return;
    SaveFormPosition();
    int top, left;
    GetPosition(top, left);
    NotifyClosed(top, left);
}

void TContraptionForm::DoShow() {
    if (contraption_) {
        if (!shown_) {
            // The first showing ends the building, and places the editor where
            // the layout record says; later showings (the pane shown again)
            // leave it where it is.
            shown_ = true;
            EndLoading();
            RestoreFormPosition();
        }
        // Taken again at each showing, so a contraption renamed in the meantime gets its new name
        // here.
        FormLabel->SetCaption(contraption_->GetName());
        UpdateAllControls(true);
    }
    TForm::DoShow();
}

void TContraptionForm::DoClose(TCloseAction& action) {
    // Runs first because OnClose may change the action, and the test below needs the final one.
    TForm::DoClose(action);
    // Freed once the events in progress are done; the layout record forgets
    // the editor now.
    if (action == caFree) TellFormState();
}

// ---- frame, mouse ---------------------------------------------------------------------
TRect TContraptionForm::NonClientMargins() const { return {kFrame, kFrame, kFrame, kFrame}; }

void TContraptionForm::PaintNonClient(TCanvas& c) {
    TRect r{0, 0, Width(), Height()};
    // BF_ADJUST shrinks r to the inside of the raised edge, which is 2 pixels wide, and the
    // face-coloured frame takes 1 more within it: 2 + 1 = 3, the margin kFrame.
    plat::DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    plat::Frame3D(c, r, clBtnFace, clBtnFace, 1);
}

void TContraptionForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    BringToFront();
    TForm::MouseDown(button, shift, x, y);
}

void TContraptionForm::Dispatch(TMessage& msg) {
    // A press on a child control goes to that control and not to MouseDown; this notice brings the
    // editor forward in that case.
    if (msg.Msg == WM_PARENTNOTIFY) WMParentNotify(msg);
    else TForm::Dispatch(msg);
}

void TContraptionForm::WMParentNotify(TMessage&) { BringToFront(); }

void TContraptionForm::HeaderMouseDown() {
    BringToFront();
    // The drag is followed on the screen: the header moves under the mouse,
    // and a move reported in the header's own coordinates may have been
    // measured before or after the editor's last step (its window moves on
    // the display in its own time). Nor does a scroll the move causes move
    // the mouse on the screen.
    const TPoint p = plat::CursorPos();
    lastX_ = p.x;
    lastY_ = p.y;
    // Leftovers of an earlier drag would shift the first step of this one.
    remainderX_ = remainderY_ = 0;
}

void TContraptionForm::HeaderMouseMove() {
    // Only while the header holds the mouse (the label has no window of its
    // own: a press on it counts as the header's).
    TControl* capture = plat::CaptureControl();
    if (capture != HeaderPanel && capture != HeaderControlsPanel && capture != FormLabel) return;
    const TPoint p = plat::CursorPos();
    remainderX_ += p.x - lastX_;
    remainderY_ += p.y - lastY_;
    lastX_ = p.x;
    lastY_ = p.y;
    // Movement gathers until a whole step is due: 27 pixels move the editor by 20 and keep 7, and
    // -13 move it by -10 and keep -3. If the rest were dropped, the editor would fall behind the
    // mouse.
    if (std::abs(remainderX_) >= kGrid || std::abs(remainderY_) >= kGrid) {
        int stepX = WholeSteps(remainderX_), stepY = WholeSteps(remainderY_);
        remainderX_ -= stepX;
        remainderY_ -= stepY;
        SetBounds(Left() + stepX, Top() + stepY, Width(), Height());
    }
}

// ---- the value hint --------------------------------------------------------------------
void TContraptionForm::ShowValueHint(const TRect& control, const std::string& text, int width) {
    if (valueHint_) valueHint_->ShowAt(control, text, width);
}

void TContraptionForm::UpdateValueHint(const std::string& text) {
    // Changes the text of a hint already on show and does not open one.
    if (valueHint_ && valueHint_->Showing()) valueHint_->SetText(text);
}

void TContraptionForm::HideValueHint() {
    if (valueHint_) valueHint_->HideHint();
}

int TContraptionForm::MeasureValueText(const std::string& text) {
    // The hint window does the measuring, so without one the width is 0.
    return valueHint_ ? valueHint_->TextWidth(text) : 0;
}
