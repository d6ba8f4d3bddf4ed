#pragma once
// TContraptionForm: the base of every contraption editor.
//
// An editor is a borderless child window in the main window's properties
// pane. It shows one contraption's parameters through controls bound to the
// processor's properties, under a 17-pixel header with the instance name, the
// preset button (the 20 preset slots), a help and a close button. Every bound
// control opens the parameter popup ("Set Value...", "Setup Modulation...",
// "Quick-map MIDI Controller...") on a right press, and knobs and sliders show
// their value in a hint while they are held. The editor snaps its place and
// size to a 10-pixel grid of the pane's content and keeps its place in the
// contraption's layout record (TContraptionFormState), which the document
// stores. The maker makes it; the layout record places it through the editor
// host (SWPropertiesPaneHost) and ends it with the contraption.
//
// Writing a module editor (modules/testgen/TestGenFrm.cpp is the model):
//
//   class TMyForm : public TContraptionForm {
//   public:
//       TMyForm(TComponent* owner, SWContraption* contraption);
//   private:
//       KWDWKnob* GainKnob;
//       void ModeChanged(int propertyIndex);
//   };
//
//   TMyForm::TMyForm(TComponent* owner, SWContraption* c) : TContraptionForm(owner, c) {
//       SetCaption("My Module");
//       SetClientWidth(182);                 // the form's client size; the
//       SetClientHeight(73);                 // header takes its top 17 pixels
//       GainKnob = new KWDWKnob(this);       // owned by the editor
//       GainKnob->SetParent(this);
//       GainKnob->SetBounds(140, 35, 35, 35);
//       BindKnob(GainKnob, "Gain", 0);       // property name, change group
//       BindNotifyEvent([this](int i) { ModeChanged(i); }, "Mode", 0);
//   }
//
// - Bind every control in the constructor, by the property's name in the
//   processor's table; the name must exist and the property must be of the
//   kind the control shows (a programming error otherwise, thrown as
//   std::logic_error). A binding takes over the control's OnChange (OnClick
//   for a check box), OnMouseDown and OnMouseUp and sets its PopupMenu: set
//   none of these yourself on a bound control.
// - A binding sets the control's Min and Max from the property's description,
//   writes the user's changes into the property and then clears the current
//   preset, and shows the property's value whenever the editor refreshes. A
//   refresh never writes a value back.
// - Change groups: bindings with the same non-zero group id share one handler
//   (AddGroupHandler), called once after any of their properties changed
//   (the user's change, a MIDI controller, Set Value, a preset recall).
// - A handler of your own that writes a property (SetValue) calls
//   ClearCurrentPreset afterwards, unless the module says otherwise.
// - Override AfterRefresh to show what no binding covers; it runs after every
//   refresh (when the editor opens, after a preset recall, and at the flush
//   of MIDI changes when any control changed).
// - Do not touch the header components except to read them.
//
// Threads: everything is for the user-interface thread, except
// PropertyChanged with now false, which the MIDI thread calls (through the
// layout record, which serialises it against the editor's closing). The
// binding maps are complete when the constructor returns and never change.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/seams/editors.h"

class KWDWKnob;
class KWDWSlider;
class KWFlatButton;
class KWNumberEdit;
class KWRangeSlider;
class MGProperty;
class MGPropertyInfo;
class MGSignalProcessor;
class SWContraption;
class SWPropertyControlBinding;
class SWValueHintWindow;
class TBevel;
class TCheckBox;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;

class TContraptionForm : public TForm, public plat::EditorWindow {
public:
    // A change group's handler; called with the editor.
    using TGroupHandler = std::function<void(TContraptionForm* Sender)>;
    // A notify binding's handler; called with the property's index.
    using TPropertyNotifyEvent = std::function<void(int propertyIndex)>;

    // The constructor every editor calls. Binds nothing and places nothing.
    TContraptionForm(TComponent* owner, SWContraption* contraption);
    // An editor without a contraption is a programming error: it says so in a
    // box and stays empty, unbound and unplaced.
    explicit TContraptionForm(TComponent* owner);
    ~TContraptionForm() override;

    SWContraption* GetContraption() const { return contraption_; }
    MGSignalProcessor* GetProcessor() const;

    // ---- bindings (constructor only) ----
    void BindKnob(KWDWKnob* knob, std::string_view property, int group);
    void BindKnobAt(KWDWKnob* knob, int index, int group);
    void BindSlider(KWDWSlider* slider, std::string_view property, int group);
    void BindSliderAt(KWDWSlider* slider, int index, int group);
    void BindRangeSlider(KWRangeSlider* slider, std::string_view property, int group);
    void BindRangeSliderAt(KWRangeSlider* slider, int index, int group);
    // An int property is written truncated toward zero; a double as it is.
    void BindNumberEdit(KWNumberEdit* edit, std::string_view property, int group);
    void BindNumberEditAt(KWNumberEdit* edit, int index, int group);
    // sense: checked means true (else checked means false).
    void BindCheckBox(TCheckBox* box, std::string_view property, bool sense, int group);
    void BindCheckBoxAt(TCheckBox* box, int index, bool sense, int group);
    // The handler shows the property in whatever way the editor likes; it is
    // called at every refresh of the property.
    void BindNotifyEvent(TPropertyNotifyEvent handler, std::string_view property, int group);
    void BindNotifyEventAt(TPropertyNotifyEvent handler, int index, int group);
    // Only puts the property into a change group.
    void BindNull(std::string_view property, int group);
    void BindNullAt(int index, int group);
    // The first handler registered for an id stays.
    void AddGroupHandler(TGroupHandler handler, int group);

    // ---- refreshing ----
    // A property changed outside the editor (MIDI controller, Set Value).
    // now: refresh its controls and call its group's handler at once (user-
    // interface thread); else only mark them for the next flush (any thread:
    // no window, no lock, no allocation). An unbound property is ignored.
    void PropertyChanged(MGProperty& property, bool now) override;
    // now: refresh every control, every group handler in ascending id order,
    // AfterRefresh and the preset button; else only mark the editor for a
    // full refresh at the next flush.
    void UpdateAllControls(bool now);
    // The flush of the MIDI changes: a pending full refresh, else the marked
    // controls, each marked group's handler once however many of its
    // properties changed, and AfterRefresh once when anything was shown.
    void FlushPendingUpdates();
    // Recalls the presets that MIDI program changes asked for (refreshing
    // their editors), then flushes every open editor in the order they were
    // opened. The main window's 50 ms tick calls it while MIDI controllers
    // are enabled.
    static void FlushAllEditors();
    // The editors alive, in the order they were made.
    static const std::vector<TContraptionForm*>& Editors();

    // Calls the group's handler, if there is one.
    void NotifyGroup(int group);
    // The contraption has no current preset any more (the document is
    // modified); the preset button shows it.
    void ClearCurrentPreset();

    // ---- the parameter popup (for editors that bind no control) ----
    // Pops the parameter popup up at a screen point for a property, with the
    // editor's own item handlers; "Set Value..." keeps the enabled state the
    // last binding gave it.
    void ShowPropertyPopupAt(int x, int y, int index);
    void ShowPropertyPopup(int x, int y, std::string_view property);

    // ---- placement ----
    // Writes the editor's place in the pane's content into the layout record.
    void SaveFormPosition();
    // Places the editor where the layout record says, as it is (no snapping,
    // the document untouched).
    void RestoreFormPosition();
    // Snaps to the 10-pixel grid of the pane's content: the left and top edge
    // (never left of or above the content's origin) and the width and height
    // (rounded up). A change made by the user's hand marks the document
    // modified; building the editor does not.
    void SetBounds(int left, int top, int width, int height) override;

    // ---- the value hint ----
    void ShowValueHint(const TRect& control, const std::string& text, int width);
    // Only while the hint shows.
    void UpdateValueHint(const std::string& text);
    void HideValueHint();
    int MeasureValueText(const std::string& text);
    SWValueHintWindow& ValueHint() const { return *valueHint_; }

    // plat::EditorWindow
    void RefreshAll() override { UpdateAllControls(true); }
    void GetPosition(int& top, int& left) const override;

    // The MIDI assignment dialogs that the parameter popup opens; they
    // install themselves here at start-up (until then the items do nothing).
    static std::function<void(SWContraption& contraption, int propertyIndex)> SetupModulation;
    static std::function<void(SWContraption& contraption, int propertyIndex, const MGPropertyInfo& info)>
        QuickMapMidi;

    // The header and the parameter popup, as every editor inherits them
    // (their component names are the resource's: "_SWHeaderPanel", ...).
    TPanel* HeaderPanel = nullptr;
    TBevel* HeaderBevel = nullptr;
    TLabel* FormLabel = nullptr;
    TPanel* HeaderControlsPanel = nullptr;
    KWFlatButton* PresetButton = nullptr;
    KWFlatButton* HelpButton = nullptr;
    KWFlatButton* CloseButton = nullptr;
    TPopupMenu* ParameterPopupMenu = nullptr;
    TMenuItem* PropPopupSetValue = nullptr;
    TMenuItem* PropPopupMapModulation = nullptr;
    TMenuItem* PropPopupQuickmapMIDI = nullptr;
    TMenuItem* PropPopupQuickmapAutomation = nullptr;

protected:
    // What no binding shows; called at the end of every refresh.
    virtual void AfterRefresh() {}
    // A press anywhere on the editor raises it.
    virtual void WMParentNotify(TMessage& msg);

    void Dispatch(TMessage& msg) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoShow() override;
    void DoClose(TCloseAction& action) override;
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;

private:
    friend class SWPropertyControlBinding;
    using BindingList = std::vector<std::unique_ptr<SWPropertyControlBinding>>;

    void BuildHeader();
    void AddBinding(std::unique_ptr<SWPropertyControlBinding> binding);
    int IndexOfProperty(std::string_view property) const;
    // The scroll positions of the pane (0 when the parent is no scroll box).
    void ScrollPositions(int& h, int& v) const;
    // True when any control was refreshed.
    bool RefreshBindings(bool onlyPending);
    void CallGroupHandlers(const std::vector<int>* only);
    void ShowCurrentPreset();
    void TellFormState();

    // Header drag (the header panel, the label and the controls panel).
    void HeaderMouseDown();
    void HeaderMouseMove();
    void PresetButtonMouseDown();
    void ArmPopupForEditor();

    SWContraption* contraption_ = nullptr;
    int remainderX_ = 0, remainderY_ = 0;
    int lastX_ = 0, lastY_ = 0;
    SWValueHintWindow* valueHint_ = nullptr;
    std::atomic<bool> dirty_{false};
    bool shown_ = false;
    // One entry per bound property (in the order of the properties'
    // addresses, which is their order in the processor); a property bound to
    // several controls has them all in its list.
    std::map<MGProperty*, BindingList> bindings_;
    std::map<int, TGroupHandler> groups_;
    MGProperty* popupProperty_ = nullptr;
    const MGPropertyInfo* popupInfo_ = nullptr;
    int popupIndex_ = -1;
};
