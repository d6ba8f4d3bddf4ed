#include "app/QuickMapMIDIFrm.h"

#include "app/ContraptionForm.h"
#include "app/EngineModule.h"
#include "app/SWMidiSourceGroup.h"
#include "controls/KWNumberEdit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/signal/MGPropertyTable.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"

TQuickMapMIDIForm* QuickMapMIDIForm = nullptr;

TQuickMapMIDIForm::TQuickMapMIDIForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("QuickMapMIDIForm");
    SetCaption("Quick-Map MIDI Controller");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetClientWidth(387);
    SetClientHeight(kFullHeight);

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(8, 9, 0, 0);
    Label2->SetCaption("Parameter:");
    ParameterNameLabel = new TLabel(this);
    ParameterNameLabel->SetName("ParameterNameLabel");
    ParameterNameLabel->SetParent(this);
    ParameterNameLabel->SetBounds(90, 9, 0, 0);

    primary_ = std::make_unique<SWMidiSourceGroup>(*this, *this, "GroupBox1", "Primary",
                                                   SWMidiSourceGroup::Layout{8, 30, 285, 108, 112, 162});
    secondary_ = std::make_unique<SWMidiSourceGroup>(*this, *this, "GroupBox2", "Secondary",
                                                     SWMidiSourceGroup::Layout{8, 148, 285, 108, 112, 162});
    GroupBox1 = primary_->Box;
    PrimaryControllerLabel = primary_->ControllerLabel;
    PrimaryControllerComboBox = primary_->ControllerComboBox;
    PrimaryChannelLabel = primary_->ChannelLabel;
    PrimaryChannelComboBox = primary_->ChannelComboBox;
    PrimaryControlNumberLabel = primary_->ControlNumberLabel;
    PrimaryControlNumberEdit = primary_->ControlNumberEdit;
    PrimaryQuickMapButton = primary_->QuickMapButton;
    GroupBox2 = secondary_->Box;
    SecondaryControllerLabel = secondary_->ControllerLabel;
    SecondaryControllerComboBox = secondary_->ControllerComboBox;
    SecondaryChannelLabel = secondary_->ChannelLabel;
    SecondaryChannelComboBox = secondary_->ChannelComboBox;
    SecondaryControlNumberLabel = secondary_->ControlNumberLabel;
    SecondaryControlNumberEdit = secondary_->ControlNumberEdit;
    SecondaryQuickMapButton = secondary_->QuickMapButton;
    GroupBox1->SetTabOrder(0);
    GroupBox2->SetTabOrder(1);
    for (bool primary : {true, false}) {
        SWMidiSourceGroup& g = Group(primary);
        g.ControllerComboBox->OnChange = [this, primary](TObject*) { ControllerComboBoxChange(primary); };
        g.ChannelComboBox->OnChange = [this, primary](TObject*) { ChannelComboBoxChange(primary); };
        g.ControlNumberEdit->OnChange = [this, primary](TObject*, double v) { ControlNumberEditChange(primary, v); };
        g.QuickMapButton->OnClick = [this, primary](TObject*) { QuickMapButtonClick(primary); };
    }

    auto button = [&](const char* name, int top, const char* caption, TModalResult result, int tabOrder) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(304, top, 75, 25);
        b->SetCaption(caption);
        b->SetModalResult(result);
        b->SetTabOrder(tabOrder);
        return b;
    };
    Button1 = button("Button1", 36, "OK", mrOk, 2);
    Button1->SetDefault(true);
    Button2 = button("Button2", 66, "Cancel", mrCancel, 3);

    QuickMapDelay = new TTimer(this);
    QuickMapDelay->SetName("QuickMapDelay");
    QuickMapDelay->SetEnabled(false);
    QuickMapDelay->SetInterval(300);
    QuickMapDelay->OnTimer = [this](TObject*) { QuickMapDelayTimer(); };

    OnShow = [this](TObject*) { FormShow(); };
    OnHide = [this](TObject*) { FormHide(); };
    EndLoading();
    if (!QuickMapMIDIForm) {
        QuickMapMIDIForm = this;
        TContraptionForm::QuickMapMidi = [](SWContraption& c, int index, const MGPropertyInfo& info) {
            Instance().Execute(c, index, info);
        };
    }
    DoCreate();
}

TQuickMapMIDIForm::~TQuickMapMIDIForm() {
    EndLearning();
    if (QuickMapMIDIForm == this) {
        QuickMapMIDIForm = nullptr;
        TContraptionForm::QuickMapMidi = nullptr;
    }
}

TQuickMapMIDIForm& TQuickMapMIDIForm::Instance() {
    if (!QuickMapMIDIForm) new TQuickMapMIDIForm(Application);
    return *QuickMapMIDIForm;
}

void TQuickMapMIDIForm::Execute(SWContraption& contraption, int propertyIndex, const MGPropertyInfo& info) {
    ParameterNameLabel->SetCaption(contraption.GetName() + "." + info.name);
    SWPropertyController* controller = contraption.GetControllerTable()->GetController(propertyIndex);
    if (!controller) return;
    controller_ = controller;
    const bool midi = RealTimeEngine && RealTimeEngine->AreMidiControllersEnabled();

    EndLearning();
    GroupBox1->SetEnabled(true);
    PrimaryControllerComboBox->SetEnabled(true);
    PrimaryControllerLabel->SetEnabled(true);
    primary_->ShowSource(*controller->GetPrimaryClient());
    PrimaryQuickMapButton->SetEnabled(midi);
    if (SWMidiControlClient* second = controller->GetSecondaryClient()) {
        GroupBox1->SetCaption("MIDI Control Source ( Center Value )");
        GroupBox2->SetCaption("MIDI Control Source ( Width )");
        secondary_->SetControlsEnabled(true);
        secondary_->ShowSource(*second);
        SecondaryQuickMapButton->SetEnabled(midi);
        SetClientHeight(kFullHeight);
    } else {
        GroupBox1->SetCaption("MIDI Control Source");
        // Below the window's edge, and out of reach of the keys too: there is
        // no second source to edit.
        secondary_->SetControlsEnabled(false);
        SetClientHeight(kShortHeight);
    }
    ShowModal();
    controller_ = nullptr;
}

void TQuickMapMIDIForm::FormShow() {
    automatic_ = PrimaryQuickMapButton->Enabled();
    learntCentreKey_ = -1;
    if (automatic_) StartLearning(true);
}

void TQuickMapMIDIForm::FormHide() {
    QuickMapDelay->SetEnabled(false);
    automatic_ = false;
    EndLearning();
}

SWMidiControlClient* TQuickMapMIDIForm::Client(bool primary) const {
    if (!controller_) return nullptr;
    return primary ? controller_->GetPrimaryClient() : controller_->GetSecondaryClient();
}

void TQuickMapMIDIForm::StartLearning(bool primary) { Group(primary).StartLearning(Group(!primary), Handle()); }

void TQuickMapMIDIForm::EndLearning() { SWMidiSourceGroup::EndLearning(*primary_, *secondary_, Handle()); }

void TQuickMapMIDIForm::MarkDocumentModified() {
    if (SWDocument* doc = SWDocument::Instance()) doc->SetModified();
}

void TQuickMapMIDIForm::ControllerComboBoxChange(bool primary) {
    automatic_ = false;
    SWMidiControlClient* client = Client(primary);
    if (!client) return;
    Group(primary).TakeType(*client);
    MarkDocumentModified();
}

void TQuickMapMIDIForm::ChannelComboBoxChange(bool primary) {
    automatic_ = false;
    SWMidiControlClient* client = Client(primary);
    if (!client) return;
    Group(primary).TakeChannel(*client);
    MarkDocumentModified();
}

void TQuickMapMIDIForm::ControlNumberEditChange(bool primary, double value) {
    automatic_ = false;
    SWMidiControlClient* client = Client(primary);
    if (!client) return;
    Group(primary).TakeNumber(*client, value);
    MarkDocumentModified();
}

void TQuickMapMIDIForm::QuickMapButtonClick(bool primary) {
    automatic_ = false;
    if (Group(primary).QuickMapButton->Down() && Client(primary)) {
        StartLearning(primary);
        return;
    }
    EndLearning();
    MarkDocumentModified();
}

void TQuickMapMIDIForm::QuickMapDelayTimer() {
    QuickMapDelay->SetEnabled(false);
    if (automatic_) StartLearning(false);
}

void TQuickMapMIDIForm::Dispatch(TMessage& message) {
    if (message.Msg != plat::WM_USER) {
        TForm::Dispatch(message);
        return;
    }
    // A notice that comes after the dialog was closed, or after the learn
    // was given up, finds no button down and changes nothing.
    if (!Visible()) return;
    const int key = static_cast<int>(message.WParam);
    if (PrimaryQuickMapButton->Down()) {
        SWMidiControlClient* client = Client(true);
        if (!client) return;
        primary_->TakeLearntSource(*client, key);
        MarkDocumentModified();
        if (!automatic_) return;
        if (SecondaryQuickMapButton->Enabled()) {
            learntCentreKey_ = key;
            QuickMapDelay->SetEnabled(true);
        } else {
            SetModalResult(mrOk);
        }
    } else if (SecondaryQuickMapButton->Down()) {
        SWMidiControlClient* client = Client(false);
        if (!client) return;
        if (automatic_ && key == learntCentreKey_) {
            // The control just learnt for the centre is still moving: the
            // width waits for another one.
            SWMidiControlServer::Instance().SetQuickMapWindow(Handle());
            return;
        }
        secondary_->TakeLearntSource(*client, key);
        MarkDocumentModified();
        if (automatic_) SetModalResult(mrOk);
    }
}
