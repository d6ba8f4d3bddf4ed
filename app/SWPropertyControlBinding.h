#pragma once
// The link between one property of a contraption's processor and one control
// of its editor. Editors make bindings through TContraptionForm's Bind...
// calls and never use these classes directly.
//
// A binding sets the control's range from the property's description, writes
// the user's changes into the property (the processor picks them up at its
// next block through the changed bit) and then clears the contraption's
// current preset, shows the property's value when the editor refreshes, shows
// the value hint while a knob or slider is held, and points the editor's
// parameter popup at its property on a right press.
//
// A refresh never writes back: while a binding shows the value, whatever the
// control reports as a change is the binding's own doing and is ignored (the
// knob reports its SetValue as a change).
#include <atomic>
#include <string>

#include "app/ContraptionForm.h"

class MGBoolProperty;
class MGDoubleProperty;
class MGIntProperty;
class MGRangeProperty;

class SWPropertyControlBinding {
public:
    SWPropertyControlBinding(TContraptionForm& editor, int index, int group);
    virtual ~SWPropertyControlBinding() = default;
    SWPropertyControlBinding(const SWPropertyControlBinding&) = delete;
    SWPropertyControlBinding& operator=(const SWPropertyControlBinding&) = delete;

    // Shows the property's value in the control; the pending mark goes.
    void Refresh();

    int GroupId() const { return group_; }
    int PropertyIndex() const { return index_; }
    MGProperty& Property() const { return *property_; }
    const MGPropertyInfo& Info() const { return *info_; }

    // Set by PropertyChanged with now false (any thread), taken by the flush.
    std::atomic<bool> pending{false};

protected:
    // Property to control.
    virtual void UpdateControl() = 0;
    // True while Refresh runs.
    bool Refreshing() const { return refreshing_; }
    // The tail of every user change: the group's handler, then no current preset.
    void Changed();
    // A right press: the popup's items act on this binding's property.
    void ArmPopup(bool setValueEnabled);
    // A left press on a knob or slider: the hint shows the text beside it.
    void ShowHintBeside(TControl& control, const std::string& text, int width);
    // The width of the widest text the property's range can show.
    int WidestTextWidth();
    // Throws std::logic_error unless the property is of this kind.
    void RequireKind(std::uint16_t kind, const char* what) const;

    MGDoubleProperty& AsDouble() const;
    MGIntProperty& AsInt() const;
    MGBoolProperty& AsBool() const;
    MGRangeProperty& AsRange() const;

    TContraptionForm& editor_;

private:
    void SetValueClick();

    int group_;
    int index_;
    MGProperty* property_;
    const MGPropertyInfo* info_;
    bool refreshing_ = false;
};

// A knob or a one-thumb slider on a double property.
template <class Control>
class SWValueBinding final : public SWPropertyControlBinding {
public:
    SWValueBinding(TContraptionForm& editor, Control& control, int index, int group);

protected:
    void UpdateControl() override;

private:
    Control& control_;
    int widestWidth_;
};

// A range slider on a range property.
class SWRangeSliderBinding final : public SWPropertyControlBinding {
public:
    SWRangeSliderBinding(TContraptionForm& editor, KWRangeSlider& slider, int index, int group);
    // The hint text: the high value above the low value.
    static std::string HintText(const MGPropertyInfo& info, double low, double high);

protected:
    void UpdateControl() override;

private:
    KWRangeSlider& slider_;
    int widestWidth_;
};

// A number edit on an int property (Value is the int's type) or on a double.
template <class PropertyT, class ValueT>
class SWNumberEditBinding final : public SWPropertyControlBinding {
public:
    SWNumberEditBinding(TContraptionForm& editor, KWNumberEdit& edit, int index, int group);

protected:
    void UpdateControl() override;

private:
    KWNumberEdit& edit_;
};

// A check box on a bool property; sense false shows true unchecked.
class SWCheckBoxBinding final : public SWPropertyControlBinding {
public:
    SWCheckBoxBinding(TContraptionForm& editor, TCheckBox& box, int index, bool sense, int group);

protected:
    void UpdateControl() override;

private:
    TCheckBox& box_;
    bool sense_;
};

// A handler of the editor's that shows the property (any kind).
class SWNotifyEventBinding final : public SWPropertyControlBinding {
public:
    SWNotifyEventBinding(TContraptionForm& editor, TContraptionForm::TPropertyNotifyEvent handler, int index,
                         int group);

protected:
    void UpdateControl() override;

private:
    TContraptionForm::TPropertyNotifyEvent handler_;
};

// No control: the property only belongs to a change group.
class SWNullBinding final : public SWPropertyControlBinding {
public:
    using SWPropertyControlBinding::SWPropertyControlBinding;

protected:
    void UpdateControl() override {}
};
