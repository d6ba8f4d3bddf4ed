/*
 * Runs a modal dialog that edits one double or range property in display units. Execute stores
 * pointers to the contraption, the info and the property, fills the labels and edits through the
 * property's units, and blocks in ShowModal. OKButtonClick converts the typed numbers back, writes
 * the property and closes with mrOk; Cancel closes without writing. The same form serves one
 * property after another, so Execute must set again whatever depends on the property or its kind.
 */
#include "app/SetValueFrm.h"

#include <utility>

#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraption.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "core/signal/MGPropertyUnits.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"

TSetValueForm* SetValueForm = nullptr;

namespace {
// Min and Max in an order that never leaves the edit with Min above Max.
void SetRange(KWNumberEdit& e, double lo, double hi) {
    // The edit still holds the limits of the previous property. Going from 0..100 to 200..1000,
    // Min first would put 200 above 100, so Max goes first; going to -50..10, lo is not above the
    // old Max and Min can go first.
    if (lo > e.Max()) {
        e.SetMax(hi);
        e.SetMin(lo);
    } else {
        e.SetMin(lo);
        e.SetMax(hi);
    }
}
}  // namespace

TSetValueForm::TSetValueForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("SetValueForm");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetCaption("Set Value");
    SetClientWidth(383);
    SetClientHeight(131);
    SetPosition(poScreenCenter);

    auto edit = [&](const char* name, int x, int y, int tabOrder) {
        auto* e = new KWNumberEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetBounds(x, y, 149, 21);
        e->SetEditTabStop(true);
        e->SetMax(100);
        e->SetIncrement(1);
        e->SetTabOrder(tabOrder);
        return e;
    };
    Label2 = formres::AddLabel(this, "Label2", "Parameter:", 8, 9);
    ParameterNameLabel = formres::AddLabel(this, "ParameterNameLabel", "", 114, 9);
    Label3 = formres::AddLabel(this, "Label3", "Available Range:", 8, 31);
    TotalRangeLabel = formres::AddLabel(this, "TotalRangeLabel", "", 114, 31);
    PrimaryValueLabel = formres::AddLabel(this, "PrimaryValueLabel", "", 8, 71);
    PrimaryValueEdit = edit("PrimaryValueEdit", 111, 68, 0);
    PrimaryUnitsLabel = formres::AddLabel(this, "PrimaryUnitsLabel", "", 273, 71);
    SecondaryValueLabel = formres::AddLabel(this, "SecondaryValueLabel", "", 8, 98);
    SecondaryValueEdit = edit("SecondaryValueEdit", 111, 95, 1);
    SecondaryUnitsLabel = formres::AddLabel(this, "SecondaryUnitsLabel", "", 273, 98);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    OKButton->SetBounds(304, 6, 75, 25);
    OKButton->SetCaption("OK");
    OKButton->SetDefault(true);
    OKButton->SetTabOrder(2);
    // No modal result is set here, unlike Cancel: the handler must write the property before the
    // dialog closes.
    OKButton->OnClick = [this](TObject*) { OKButtonClick(); };

    Button2 = new TButton(this);
    Button2->SetName("Button2");
    Button2->SetParent(this);
    Button2->SetBounds(304, 35, 75, 25);
    Button2->SetCaption("Cancel");
    Button2->SetModalResult(mrCancel);
    Button2->SetTabOrder(3);

    OnShow = [this](TObject*) { FormShow(); };
    EndLoading();
    // Only the first form becomes the shared one; a second leaves the pointer alone.
    if (!SetValueForm) SetValueForm = this;
}

TSetValueForm::~TSetValueForm() {
    if (SetValueForm == this) SetValueForm = nullptr;
}

TSetValueForm& TSetValueForm::Instance() {
    // The constructor stores the new form in SetValueForm, so the result needs no keeping and the
    // dereference below is valid.
    if (!SetValueForm) new TSetValueForm(Application);
    return *SetValueForm;
}

TModalResult TSetValueForm::Execute(SWContraption& contraption, const MGPropertyInfo& info, MGProperty& property) {
    const bool range = property.GetKind() == MGProperty::KindRange;
    // The casts below and in OKButtonClick rely on this check: whatever is not a range is taken as
    // a double.
    if (!range && property.GetKind() != MGProperty::KindDouble) return mrCancel;
    contraption_ = &contraption;
    info_ = &info;
    property_ = &property;
    const MGPropertyUnits& u = *info.units;
    ParameterNameLabel->SetCaption(contraption.GetName() + "." + info.name);
    // Compared by address, so this matches only the shared panning instance.
    if (&u == &MGPanningUnits::Instance())
        TotalRangeLabel->SetCaption("-100% (left) - 100% (right)");
    else
        TotalRangeLabel->SetCaption(u.Format(info.minimum) + " - " + u.Format(info.maximum));
    const double lo = u.ToDisplay(info.minimum), hi = u.ToDisplay(info.maximum);
    SecondaryValueLabel->SetVisible(range);
    SecondaryValueEdit->SetVisible(range);
    SecondaryUnitsLabel->SetVisible(range);
    SetRange(*PrimaryValueEdit, lo, hi);
    PrimaryUnitsLabel->SetCaption(u.GetName());
    if (range) {
        auto& r = static_cast<MGRangeProperty&>(property);
        PrimaryValueLabel->SetCaption("Maximum Value:");
        SecondaryValueLabel->SetCaption("Minimum Value:");
        SetRange(*SecondaryValueEdit, lo, hi);
        PrimaryValueEdit->SetValue(u.ToDisplay(r.GetHigh()));
        SecondaryValueEdit->SetValue(u.ToDisplay(r.GetLow()));
        SecondaryUnitsLabel->SetCaption(u.GetName());
    } else {
        PrimaryValueLabel->SetCaption("Value:");
        PrimaryValueEdit->SetValue(u.ToDisplay(static_cast<MGDoubleProperty&>(property).GetValue()));
    }
    // SetValue leaves the text alone when the value is the same; show it fresh.
    PrimaryValueEdit->UpdateText();
    SecondaryValueEdit->UpdateText();
    TModalResult result = ShowModal();
    // The objects belong to the caller, so the pointers are not kept past the call; OKButtonClick
    // does nothing once property_ is null.
    contraption_ = nullptr;
    property_ = nullptr;
    info_ = nullptr;
    return result;
}

void TSetValueForm::FormShow() {
    PrimaryValueEdit->Edit().SetFocus();
    // With the whole text selected, typing replaces the old value.
    PrimaryValueEdit->Edit().SelectAll();
}

void TSetValueForm::OKButtonClick() {
    if (!property_) return;
    const MGPropertyUnits& u = *info_->units;
    if (property_->GetKind() == MGProperty::KindRange) {
        float high = static_cast<float>(u.FromDisplay(PrimaryValueEdit->Value()));
        float low = static_cast<float>(u.FromDisplay(SecondaryValueEdit->Value()));
        // The two edits are independent, so the maximum may be typed below the minimum: a maximum
        // of 10 and a minimum of 20 are stored as low 10, high 20.
        if (low > high) std::swap(low, high);
        static_cast<MGRangeProperty&>(*property_).SetValue(low, high);
    } else {
        static_cast<MGDoubleProperty&>(*property_).SetValue(u.FromDisplay(PrimaryValueEdit->Value()));
    }
    // A value set by hand is an edit of the document.
    contraption_->SetDocumentModified();
    SetModalResult(mrOk);
}
