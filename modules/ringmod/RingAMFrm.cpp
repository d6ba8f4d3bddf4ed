/*
 * Builds the editor with a knob bound to "Frequency" and two radio buttons that stand for the one
 * boolean "AM". A click writes the property directly on the processor; the notify event brings the
 * property's state back to both buttons, so changes made elsewhere show too.
 */
#include "modules/ringmod/RingAMFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/ringmod/SWRingAM.h"
#include "platform/forms/Buttons.h"

// The cast is unchecked: the contraption's processor must be an SWRingAM, the class its maker
// pairs with this editor.
TRingAMForm::TRingAMForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWRingAM*>(contraption->GetProcessor())) {
    using namespace editorparts;
    SetName("RingAMForm");
    SetCaption("RingAM");
    SetClientWidth(132);
    SetClientHeight(73);

    Label1 = AddLabel(*this, "Label1", "Frequency", 0, 21);
    FrequencyKnob = AddKnob(*this, "FrequencyKnob", 10, 35, 1500);
    // AddKnob was given only the upper end, 1500; this sets the lower one, matching the 20 Hz at
    // which the processor holds the carrier.
    FrequencyKnob->SetMin(20);
    RingRadioButton = Add<TRadioButton>(*this, "RingRadioButton", 55, 25, 73, 17);
    RingRadioButton->SetCaption("Ring Mod");
    RingRadioButton->SetChecked(true);
    RingRadioButton->OnClick = [this](TObject*) { RingRadioButtonClick(); };
    AMRadioButton = Add<TRadioButton>(*this, "AMRadioButton", 55, 45, 73, 17);
    AMRadioButton->SetCaption("AM");
    AMRadioButton->OnClick = [this](TObject*) { AMRadioButtonClick(); };

    BindKnob(FrequencyKnob, "Frequency", 0);
    BindNotifyEvent([this](int index) { AMChanged(index); }, "AM", 0);
}

void TRingAMForm::RingRadioButtonClick() { processor_->am.SetValue(false); }

void TRingAMForm::AMRadioButtonClick() { processor_->am.SetValue(true); }

void TRingAMForm::AMChanged(int) {
    const bool am = processor_->am.GetValue();
    AMRadioButton->SetChecked(am);
    RingRadioButton->SetChecked(!am);
}
