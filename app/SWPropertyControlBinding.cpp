/*
 * Keeps a property and its control in step in both directions. A constructor checks the property's
 * kind, sets the control's range where it has one, and installs handlers; a user's change then
 * runs through the handler into the property and on to Changed. The other direction is Refresh,
 * which calls the derived class's UpdateControl with a flag raised that makes the handlers return
 * early. The parameter popup is shared by the editor's bindings and is pointed at one of them by
 * ArmPopup on each right press.
 */
#include "app/SWPropertyControlBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "app/SetValueFrm.h"
#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Menus.h"

namespace {
const char* KindName(std::uint16_t kind) {
    switch (kind) {
        case MGProperty::KindBool: return "bool";
        case MGProperty::KindInt: return "int";
        case MGProperty::KindDouble: return "double";
        case MGProperty::KindRange: return "range";
        case MGProperty::KindCString: return "text";
        case MGProperty::Kind8Chars: return "eight-value";
        default: return "unknown";
    }
}

// The screen rectangle of a control, through its parent.
TRect ScreenBounds(TControl& c) {
    // Left and Top are measured in the parent's client area, so the parent does the conversion. A
    // control without a parent converts its own origin instead.
    TPoint at = c.Parent() ? c.Parent()->ClientToScreen({c.Left(), c.Top()}) : c.ClientToScreen({0, 0});
    return Bounds(at.x, at.y, c.Width(), c.Height());
}
}  // namespace

// ---- base --------------------------------------------------------------------------
SWPropertyControlBinding::SWPropertyControlBinding(TContraptionForm& editor, int index, int group)
    : editor_(editor), group_(group), index_(index) {
    MGPropertyTable& table = editor.GetProcessor()->GetPropertyTable();
    if (index < 0 || index >= table.GetCount())
        throw std::logic_error("an editor of \"" + editor.GetContraption()->GetTypeName() +
                               "\" binds a property its processor does not have (index " + std::to_string(index) +
                               ")");
    // Both pointers lead into the processor's table and are not looked up again, so the table's
    // entries must stay in place for as long as the binding lives.
    property_ = &table.GetProperty(index);
    info_ = &table.GetInfo(index);
}

void SWPropertyControlBinding::Refresh() {
    // The mark goes first: a change that lands while the control is being
    // refreshed marks it again for the next flush.
    pending.exchange(false, std::memory_order_acquire);
    refreshing_ = true;
    try {
        UpdateControl();
    } catch (...) {
        // Without this reset, a throw from UpdateControl would leave the flag up and the user's
        // later changes would be ignored.
        refreshing_ = false;
        throw;
    }
    refreshing_ = false;
}

// The As... casts below are unchecked and rely on this test, so a constructor calls it before it
// installs handlers that use them. The message names the contraption and property, to find the
// wrong Bind call.
void SWPropertyControlBinding::RequireKind(std::uint16_t kind, const char* what) const {
    if (property_->GetKind() == kind) return;
    throw std::logic_error("an editor of \"" + editor_.GetContraption()->GetTypeName() + "\" binds " + what +
                           " to \"" + info_->name + "\", a " + KindName(property_->GetKind()) + " property");
}

MGDoubleProperty& SWPropertyControlBinding::AsDouble() const { return static_cast<MGDoubleProperty&>(*property_); }
MGIntProperty& SWPropertyControlBinding::AsInt() const { return static_cast<MGIntProperty&>(*property_); }
MGBoolProperty& SWPropertyControlBinding::AsBool() const { return static_cast<MGBoolProperty&>(*property_); }
MGRangeProperty& SWPropertyControlBinding::AsRange() const { return static_cast<MGRangeProperty&>(*property_); }

// Runs after the property is written, so the group's handler can read the new value. Group 0 means
// no group.
void SWPropertyControlBinding::Changed() {
    if (group_ != 0) editor_.NotifyGroup(group_);
    editor_.ClearCurrentPreset();
}

// Measured once by the bindings that show a hint, so the hint keeps one width while the value
// changes under the mouse.
int SWPropertyControlBinding::WidestTextWidth() {
    return editor_.MeasureValueText(info_->units->GetWidestText(info_->minimum, info_->maximum));
}

void SWPropertyControlBinding::ShowHintBeside(TControl& control, const std::string& text, int width) {
    editor_.ShowValueHint(ScreenBounds(control), text, width);
}

// Replaces the click handlers left by the control pressed before, so it has to run before the
// menu's items can be chosen. The handlers hold this binding's address and stay in the menu until
// the next right press.
void SWPropertyControlBinding::ArmPopup(bool setValueEnabled) {
    editor_.PropPopupSetValue->OnClick = [this](TObject*) { SetValueClick(); };
    editor_.PropPopupMapModulation->OnClick = [this](TObject*) {
        // The two static hooks may be unset; the item then does nothing.
        if (TContraptionForm::SetupModulation) TContraptionForm::SetupModulation(*editor_.GetContraption(), index_);
    };
    editor_.PropPopupQuickmapMIDI->OnClick = [this](TObject*) {
        if (TContraptionForm::QuickMapMidi) TContraptionForm::QuickMapMidi(*editor_.GetContraption(), index_, *info_);
    };
    editor_.PropPopupQuickmapAutomation->OnClick = nullptr;
    editor_.PropPopupSetValue->SetEnabled(setValueEnabled);
}

void SWPropertyControlBinding::SetValueClick() {
    // Set Value writes the property itself and marks the document; the
    // current preset stays.
    if (TSetValueForm::Instance().Execute(*editor_.GetContraption(), *info_, *property_) == mrOk)
        editor_.PropertyChanged(*property_, true);
}

// ---- knob and slider -------------------------------------------------------------
template <class Control>
SWValueBinding<Control>::SWValueBinding(TContraptionForm& editor, Control& control, int index, int group)
    : SWPropertyControlBinding(editor, index, group), control_(control) {
    RequireKind(MGProperty::KindDouble, "a knob or slider");
    // The range is set before OnChange is assigned, so a change the control reports while its
    // value is fitted to the range does not reach the property through this handler.
    control_.SetMin(Info().minimum);
    control_.SetMax(Info().maximum);
    widestWidth_ = WidestTextWidth();
    control_.OnChange = [this](TObject*, double value) {
        // Without this test, showing the values of a newly chosen preset would count as edits and
        // clear it as the current preset.
        if (Refreshing()) return;
        AsDouble().SetValue(value);
        editor_.UpdateValueHint(Info().units->Format(value));
        Changed();
    };
    control_.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        // The hint shows the property's own value on the press; while dragging, OnChange replaces
        // the text with the value the control reports.
        if (button == mbLeft) ShowHintBeside(control_, Info().units->Format(AsDouble().GetValue()), widestWidth_);
        else if (button == mbRight) ArmPopup(true);
    };
    control_.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { editor_.HideValueHint(); };
    control_.SetPopupMenu(editor_.ParameterPopupMenu);
}

template <class Control>
void SWValueBinding<Control>::UpdateControl() {
    control_.SetValue(AsDouble().GetValue());
}

// The member bodies are in this source file, so a further control type needs its own line here or
// its bindings will not link.
template class SWValueBinding<KWDWKnob>;
template class SWValueBinding<KWDWSlider>;

// ---- range slider ------------------------------------------------------------------
std::string SWRangeSliderBinding::HintText(const MGPropertyInfo& info, double low, double high) {
    // One value to a line, so the width of the widest single value is enough for the hint. A range
    // of 10 to 20 gives "20" above "10".
    return info.units->Format(high) + "\r\n" + info.units->Format(low);
}

SWRangeSliderBinding::SWRangeSliderBinding(TContraptionForm& editor, KWRangeSlider& slider, int index, int group)
    : SWPropertyControlBinding(editor, index, group), slider_(slider) {
    RequireKind(MGProperty::KindRange, "a range slider");
    slider_.SetMin(Info().minimum);
    slider_.SetMax(Info().maximum);
    widestWidth_ = WidestTextWidth();
    slider_.OnChange = [this](TObject*, double low, double high) {
        if (Refreshing()) return;
        // The property takes floats, while the hint below formats the slider's doubles.
        AsRange().SetValue(static_cast<float>(low), static_cast<float>(high));
        editor_.UpdateValueHint(HintText(Info(), low, high));
        Changed();
    };
    slider_.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbLeft) {
            MGRangeProperty::Range r = AsRange().GetValue();
            ShowHintBeside(slider_, HintText(Info(), r.low, r.high), widestWidth_);
        } else if (button == mbRight) {
            ArmPopup(true);
        }
    };
    slider_.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { editor_.HideValueHint(); };
    slider_.SetPopupMenu(editor_.ParameterPopupMenu);
}

void SWRangeSliderBinding::UpdateControl() {
    MGRangeProperty::Range r = AsRange().GetValue();
    // The ends are set one after the other: going from 10-20 to 12-30, the slider may briefly hold
    // 12-20. A change reported at that point is dropped because Refreshing() is true.
    slider_.SetValue0(r.low);
    slider_.SetValue1(r.high);
}

// ---- number edit -------------------------------------------------------------------
template <class PropertyT, class ValueT>
SWNumberEditBinding<PropertyT, ValueT>::SWNumberEditBinding(TContraptionForm& editor, KWNumberEdit& edit, int index,
                                                          int group)
    : SWPropertyControlBinding(editor, index, group), edit_(edit) {
    // Settled at compile time: it picks the kind to check and which branch of OnChange is built.
    constexpr bool isInt = std::is_same_v<PropertyT, MGIntProperty>;
    RequireKind(isInt ? MGProperty::KindInt : MGProperty::KindDouble, "a number edit");
    edit_.SetMin(Info().minimum);
    edit_.SetMax(Info().maximum);
    edit_.OnChange = [this](TObject*, double value) {
        if (Refreshing()) return;
        if constexpr (isInt) {
            // Truncated toward zero, and held within what an int holds.
            double t = std::clamp(std::trunc(value), double(std::numeric_limits<std::int32_t>::min()),
                                  double(std::numeric_limits<std::int32_t>::max()));
            // A typed -2.7 is written as -2, and 3000000000 as 2147483647.
            AsInt().SetValue(static_cast<std::int32_t>(t));
        } else {
            AsDouble().SetValue(value);
        }
        Changed();
    };
    edit_.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        // Set Value is disabled here, as the edit itself takes an exact number.
        if (button == mbRight) ArmPopup(false);
    };
    edit_.OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) {};
    edit_.SetPopupMenu(editor_.ParameterPopupMenu);
}

template <class PropertyT, class ValueT>
void SWNumberEditBinding<PropertyT, ValueT>::UpdateControl() {
    edit_.SetValue(static_cast<ValueT>(static_cast<PropertyT&>(Property()).GetValue()));
}

template class SWNumberEditBinding<MGDoubleProperty, double>;
template class SWNumberEditBinding<MGIntProperty, int>;

// ---- check box ------------------------------------------------------------------------
SWCheckBoxBinding::SWCheckBoxBinding(TContraptionForm& editor, TCheckBox& box, int index, bool sense, int group)
    : SWPropertyControlBinding(editor, index, group), box_(box), sense_(sense) {
    RequireKind(MGProperty::KindBool, "a check box");
    box_.OnClick = [this](TObject*) {
        if (Refreshing()) return;
        // With sense false, a checked box writes false and an unchecked one true. UpdateControl
        // uses the same expression the other way round, so a value written here is shown again as
        // the same check mark.
        AsBool().SetValue(box_.Checked() ? sense_ : !sense_);
        Changed();
    };
    box_.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight) ArmPopup(false);
    };
    box_.SetPopupMenu(editor_.ParameterPopupMenu);
}

void SWCheckBoxBinding::UpdateControl() { box_.SetChecked(AsBool().GetValue() ? sense_ : !sense_); }

// ---- notify ------------------------------------------------------------------------
SWNotifyEventBinding::SWNotifyEventBinding(TContraptionForm& editor, TContraptionForm::TPropertyNotifyEvent handler,
                                           int index, int group)
    : SWPropertyControlBinding(editor, index, group), handler_(std::move(handler)) {}

// The handler sets the editor's own controls, and changes those report are not filtered by this
// binding's flag. No kind was checked at construction, so the handler must know the property's
// type.
void SWNotifyEventBinding::UpdateControl() {
    if (handler_) handler_(PropertyIndex());
}
