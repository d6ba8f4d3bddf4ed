#pragma once
// The Set Value dialog: the user types a parameter's value (or a range's low
// and high values) in display units. Made once at start-up; the parameter
// popup's "Set Value..." opens it.
#include "platform/forms/Forms.h"

class KWNumberEdit;
class MGProperty;
class MGPropertyInfo;
class SWContraption;
class TButton;
class TLabel;

class TSetValueForm : public TForm {
public:
    explicit TSetValueForm(TComponent* owner);
    ~TSetValueForm() override;

    // The one made at start-up; made on first use when there is none.
    static TSetValueForm& Instance();

    // Shows the property's value in display units and waits for the user:
    // mrOk when the value was set (the property written, its changed bit set,
    // the document marked modified; the current preset stays), mrCancel
    // otherwise. Only double and range properties have a value to set here;
    // for any other the dialog does not open (mrCancel).
    TModalResult Execute(SWContraption& contraption, const MGPropertyInfo& info, MGProperty& property);

    TLabel* Label2;
    TLabel* ParameterNameLabel;
    TLabel* Label3;
    TLabel* TotalRangeLabel;
    TLabel* PrimaryValueLabel;
    KWNumberEdit* PrimaryValueEdit;
    TLabel* PrimaryUnitsLabel;
    TLabel* SecondaryValueLabel;
    KWNumberEdit* SecondaryValueEdit;
    TLabel* SecondaryUnitsLabel;
    TButton* OKButton;
    TButton* Button2;

private:
    void FormShow();
    void OKButtonClick();

    SWContraption* contraption_ = nullptr;
    const MGPropertyInfo* info_ = nullptr;
    MGProperty* property_ = nullptr;
};

// The instance made at start-up, or none.
extern TSetValueForm* SetValueForm;
