/*
 * Connects two groups of MIDI source controls to the clients of whichever property controller is
 * being shown. BuildSourceGroups has to run before ShowController, because the groups do not exist
 * until then. ShowController carries values from the clients to the controls; a user's change
 * travels the other way, from a control's OnChange through EditSource to the client and on to the
 * AfterSourceEdit hook. The client is looked up through controller_ at the time of each edit, so
 * the handlers are set once and keep working when the controller changes.
 */
#include "app/MidiSourceDialog.h"

#include "app/EngineModule.h"
#include "controls/KWNumberEdit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWPropertyController.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"

TMidiSourceDialog::~TMidiSourceDialog() {
    // primary_ is null when BuildSourceGroups never ran, and EndLearning dereferences both groups.
    if (primary_) EndLearning();
}

void TMidiSourceDialog::BuildSourceGroups(TWinControl& parent, const SWMidiSourceGroup::Layout& primary,
                                          const SWMidiSourceGroup::Layout& secondary) {
    primary_ = std::make_unique<SWMidiSourceGroup>(*this, parent, "GroupBox1", "Primary", primary);
    secondary_ = std::make_unique<SWMidiSourceGroup>(*this, parent, "GroupBox2", "Secondary", secondary);
    // The pointer parameters are references, so the public fields themselves are filled;
    // afterwards field and group point at the same control.
    auto take = [](SWMidiSourceGroup& g, TGroupBox*& box, TLabel*& controllerLabel, TComboBox*& controller,
                   TLabel*& channelLabel, TComboBox*& channel, TLabel*& numberLabel, KWNumberEdit*& number,
                   TToolbarButton*& learn) {
        box = g.Box;
        controllerLabel = g.ControllerLabel;
        controller = g.ControllerComboBox;
        channelLabel = g.ChannelLabel;
        channel = g.ChannelComboBox;
        numberLabel = g.ControlNumberLabel;
        number = g.ControlNumberEdit;
        learn = g.QuickMapButton;
    };
    take(*primary_, GroupBox1, PrimaryControllerLabel, PrimaryControllerComboBox, PrimaryChannelLabel,
         PrimaryChannelComboBox, PrimaryControlNumberLabel, PrimaryControlNumberEdit, PrimaryQuickMapButton);
    take(*secondary_, GroupBox2, SecondaryControllerLabel, SecondaryControllerComboBox, SecondaryChannelLabel,
         SecondaryChannelComboBox, SecondaryControlNumberLabel, SecondaryControlNumberEdit, SecondaryQuickMapButton);
    GroupBox1->SetTabOrder(0);
    GroupBox2->SetTabOrder(1);
    // The handlers capture p by value because they run after this loop has ended; EditSource
    // fetches the group again from it.
    for (bool p : {true, false}) {
        SWMidiSourceGroup& g = Group(p);
        g.ControllerComboBox->OnChange = [this, p](TObject*) {
            EditSource(p, [](SWMidiSourceGroup& group, SWMidiControlClient& c) { group.TakeType(c); });
        };
        g.ChannelComboBox->OnChange = [this, p](TObject*) {
            EditSource(p, [](SWMidiSourceGroup& group, SWMidiControlClient& c) { group.TakeChannel(c); });
        };
        g.ControlNumberEdit->OnChange = [this, p](TObject*, double v) {
            EditSource(p, [v](SWMidiSourceGroup& group, SWMidiControlClient& c) { group.TakeNumber(c, v); });
        };
        g.QuickMapButton->OnClick = [this, p](TObject*) { QuickMapButtonClick(p); };
    }
}

template <typename Edit>
void TMidiSourceDialog::EditSource(bool primary, Edit edit) {
    // The hook runs before the lookup, so it is called even with no controller shown, and if it
    // changes controller_ the edit goes to the new one. AfterSourceEdit follows only when there
    // was a client to edit.
    BeforeSourceEdit();
    SWMidiControlClient* client = Client(primary);
    if (!client) return;
    edit(Group(primary), *client);
    AfterSourceEdit();
}

bool TMidiSourceDialog::ShowController(SWPropertyController* controller) {
    controller_ = controller;
    // A learn begun for the previous controller must not run on into the one shown next.
    EndLearning();
    const bool midi = MidiControllersEnabled();
    if (controller) {
        GroupBox1->SetEnabled(true);
        PrimaryControllerComboBox->SetEnabled(true);
        PrimaryControllerLabel->SetEnabled(true);
        // The primary client is dereferenced unchecked: a controller must have one, while the
        // secondary may be null.
        primary_->ShowSource(*controller->GetPrimaryClient());
        PrimaryQuickMapButton->SetEnabled(midi);
    } else {
        primary_->SetControlsEnabled(false);
    }
    SWMidiControlClient* second = controller ? controller->GetSecondaryClient() : nullptr;
    // Without a second source its controls are out of reach, keys included.
    secondary_->SetControlsEnabled(second != nullptr);
    if (second) {
        secondary_->ShowSource(*second);
        SecondaryQuickMapButton->SetEnabled(midi);
    }
    return second != nullptr;
}

SWMidiControlClient* TMidiSourceDialog::Client(bool primary) const {
    if (!controller_) return nullptr;
    return primary ? controller_->GetPrimaryClient() : controller_->GetSecondaryClient();
}

bool TMidiSourceDialog::MidiControllersEnabled() {
    // Without an engine the answer is false, which keeps the learn buttons disabled.
    return RealTimeEngine && RealTimeEngine->AreMidiControllersEnabled();
}

void TMidiSourceDialog::MarkDocumentModified() {
    if (SWDocument* doc = SWDocument::Instance()) doc->SetModified();
}
