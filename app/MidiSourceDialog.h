#pragma once
// What the two dialogs that edit a parameter controller's MIDI sources share
// (Parameter Modulation, Quick-Map MIDI Controller): a group of controls for
// each source, the controller whose sources they show, the user's edits
// written straight into its clients, and the learn requests made to the MIDI
// control server, which posts the key of the next source to the dialog.
#include <memory>

#include "app/SWMidiSourceGroup.h"
#include "platform/forms/Forms.h"

class SWPropertyController;

class TMidiSourceDialog : public TForm {
public:
    ~TMidiSourceDialog() override;

    // The controller whose sources are shown, or none.
    SWPropertyController* CurrentController() const { return controller_; }

    // The groups' controls, as the dialogs' resources name them.
    TGroupBox* GroupBox1 = nullptr;
    TLabel* PrimaryControllerLabel = nullptr;
    TComboBox* PrimaryControllerComboBox = nullptr;
    TLabel* PrimaryChannelLabel = nullptr;
    TComboBox* PrimaryChannelComboBox = nullptr;
    TLabel* PrimaryControlNumberLabel = nullptr;
    KWNumberEdit* PrimaryControlNumberEdit = nullptr;
    TToolbarButton* PrimaryQuickMapButton = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* SecondaryControllerLabel = nullptr;
    TComboBox* SecondaryControllerComboBox = nullptr;
    TLabel* SecondaryChannelLabel = nullptr;
    TComboBox* SecondaryChannelComboBox = nullptr;
    TLabel* SecondaryControlNumberLabel = nullptr;
    KWNumberEdit* SecondaryControlNumberEdit = nullptr;
    TToolbarButton* SecondaryQuickMapButton = nullptr;

protected:
    explicit TMidiSourceDialog(TComponent* owner) : TForm(owner) {}

    // Builds both groups on parent (once, while the dialog is built).
    void BuildSourceGroups(TWinControl& parent, const SWMidiSourceGroup::Layout& primary,
                           const SWMidiSourceGroup::Layout& secondary);

    // Ends any learn, then shows the controller's sources: none disables the
    // first group; the second group's controls are enabled only with a second
    // source. The learn buttons are enabled while MIDI controllers are. True
    // when there is a second source.
    bool ShowController(SWPropertyController* controller);

    SWMidiSourceGroup& Group(bool primary) const { return primary ? *primary_ : *secondary_; }
    // The shown controller's client of that source, or none.
    SWMidiControlClient* Client(bool primary) const;
    void StartLearning(bool primary) { Group(primary).StartLearning(Group(!primary), Handle()); }
    // Both learn buttons up, and the server no longer reports to this dialog.
    void EndLearning() { SWMidiSourceGroup::EndLearning(*primary_, *secondary_, Handle()); }
    static bool MidiControllersEnabled();
    static void MarkDocumentModified();

    // Around each edit the user makes of a source's kind, channel or number;
    // after it the document is marked modified.
    virtual void BeforeSourceEdit() {}
    virtual void AfterSourceEdit() { MarkDocumentModified(); }
    virtual void QuickMapButtonClick(bool primary) = 0;

    SWPropertyController* controller_ = nullptr;

private:
    template <typename Edit>
    void EditSource(bool primary, Edit edit);

    std::unique_ptr<SWMidiSourceGroup> primary_, secondary_;
};
