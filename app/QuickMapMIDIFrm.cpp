/*
 * Maps a MIDI controller to one parameter in a modal dialog. When the window opens, learning
 * starts by itself with the first group (the centre) and, after a short pause, goes on to the
 * second (the width) if that is enabled. Each control learnt arrives as a WM_USER message in
 * Dispatch, which gives it to the group whose button is down. While automatic_ holds, the dialog
 * closes with mrOk after the last group; a click on a learn button clears it and leaves closing to
 * the user.
 */
#include "app/QuickMapMIDIFrm.h"

#include "app/ContraptionForm.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/signal/MGPropertyTable.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"

TQuickMapMIDIForm* QuickMapMIDIForm = nullptr;

TQuickMapMIDIForm::TQuickMapMIDIForm(TComponent* owner) : TMidiSourceDialog(owner) {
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

    BuildSourceGroups(*this, {8, 30, 285, 108, 112, 162}, {8, 148, 285, 108, 112, 162});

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
    // Runs only between the two automatic learns: Dispatch starts it, and its handler switches it
    // off again after one tick.
    QuickMapDelay->SetEnabled(false);
    QuickMapDelay->SetInterval(300);
    QuickMapDelay->OnTimer = [this](TObject*) { QuickMapDelayTimer(); };

    OnShow = [this](TObject*) { FormShow(); };
    OnHide = [this](TObject*) { FormHide(); };
    EndLoading();
    if (!QuickMapMIDIForm) {
        QuickMapMIDIForm = this;
        // Lets contraption editors open this dialog through a hook. The lambda asks Instance for
        // the form and captures nothing, so it holds no pointer to this one.
        TContraptionForm::QuickMapMidi = [](SWContraption& c, int index, const MGPropertyInfo& info) {
            Instance().Execute(c, index, info);
        };
    }
    DoCreate();
}

TQuickMapMIDIForm::~TQuickMapMIDIForm() {
    // Only the registered form takes the hook away; destroying another one leaves it working.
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
    // A property without a controller has nothing to map, so the dialog is not shown.
    if (!controller) return;
    // A true result means that the controller has both a centre and a width to map, so both groups
    // are shown.
    if (ShowController(controller)) {
        GroupBox1->SetCaption("MIDI Control Source ( Center Value )");
        GroupBox2->SetCaption("MIDI Control Source ( Width )");
        SetClientHeight(kFullHeight);
    } else {
        // The second group lies below the window's edge.
        GroupBox1->SetCaption("MIDI Control Source");
        SetClientHeight(kShortHeight);
    }
    ShowModal();
    // The controller is needed only while the dialog is open; the pointer is not kept past the
    // call.
    controller_ = nullptr;
}

void TQuickMapMIDIForm::FormShow() {
    // The automatic run needs a first group that can learn; otherwise the dialog just opens and
    // waits for the user. The key is reset to -1, for no centre learnt yet.
    automatic_ = PrimaryQuickMapButton->Enabled();
    learntCentreKey_ = -1;
    if (automatic_) StartLearning(true);
}

void TQuickMapMIDIForm::FormHide() {
    // Closing during the pause must stop the timer, or it would start a learn for a hidden window.
    QuickMapDelay->SetEnabled(false);
    automatic_ = false;
    EndLearning();
}

void TQuickMapMIDIForm::QuickMapButtonClick(bool primary) {
    // Any click on a learn button means the user has taken over, so the automatic run ends. A
    // button that went down starts learning for its group; one that came up ends it.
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
    // The user may have clicked a learn button during the pause, and then the second learn must
    // not start by itself.
    if (automatic_) StartLearning(false);
}

void TQuickMapMIDIForm::Dispatch(TMessage& message) {
    if (message.Msg != plat::WM_USER) {
        TMidiSourceDialog::Dispatch(message);
        return;
    }
    // A notice that comes after the dialog was closed, or after the learn
    // was given up, finds no button down and changes nothing.
    if (!Visible()) return;
    const int key = static_cast<int>(message.WParam);
    if (PrimaryQuickMapButton->Down()) {
        SWMidiControlClient* client = Client(true);
        if (!client) return;
        Group(true).TakeLearntSource(*client, key);
        MarkDocumentModified();
        if (!automatic_) return;
        // With a width still to learn, the key is remembered and the timer started; otherwise the
        // centre was all there was and the dialog is done.
        if (SecondaryQuickMapButton->Enabled()) {
            learntCentreKey_ = key;
            QuickMapDelay->SetEnabled(true);
        } else {
            SetModalResult(mrOk);
        }
    } else if (SecondaryQuickMapButton->Down()) {
        SWMidiControlClient* client = Client(false);
        if (!client) return;
        // If key 7 was learnt for the centre, another 7 is passed over here and the server is
        // given this window again, while a 12 is taken for the width. In a manual learn the same
        // key is accepted for both.
        if (automatic_ && key == learntCentreKey_) {
            // The control just learnt for the centre is still moving: the
            // width waits for another one.
            SWMidiControlServer::Instance().SetQuickMapWindow(Handle());
            return;
        }
        Group(false).TakeLearntSource(*client, key);
        MarkDocumentModified();
        if (automatic_) SetModalResult(mrOk);
    }
}
