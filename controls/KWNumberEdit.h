#pragma once
// The numeric field: a borderless edit, a status strip that tells whether
// the typed text was taken, and a drag button that steps the value while the
// mouse drags it up or down.
#include <functional>

#include "controls/NumberEditLogic.h"
#include "controls/ValueEvents.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"

enum KWNumberEditScale { nscLinear, nscLogarithmic, nscOctave };

class KWNumberEdit;

class KWEditUpDownButton : public TGraphicControl {
public:
    explicit KWEditUpDownButton(TComponent* owner);
    int State() const { return state_; }  // 0 up, 2 pressed
    bool Dragging() const { return dragging_; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;
    void hideEvent(QHideEvent* e) override;

private:
    KWNumberEdit* Edit() const;
    void EndDrag();
    int state_ = 0;
    bool dragging_ = false;
    int lastY_ = 0;
};

class KWNumberEdit : public TCustomPanel {
public:
    explicit KWNumberEdit(TComponent* owner);

    double Value() const { return value_; }
    // Held within Min..Max; refreshes the text; fires nothing.
    void SetValue(double v);
    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Increment() const { return increment_; }
    void SetIncrement(double v);
    int IncrementDecimals() const { return incrementDecimals_; }
    bool AutoIncrement() const { return autoIncrement_; }
    void SetAutoIncrement(bool v) { autoIncrement_ = v; }
    double AutoStep() const { return autoStep_; }
    int AutoDecimals() const { return autoDecimals_; }
    bool IntegersOnly() const { return integersOnly_; }
    void SetIntegersOnly(bool v);
    KWNumberEditScale Scale() const { return scale_; }
    void SetScale(KWNumberEditScale s) { scale_ = s; }
    kw::EditStatus Status() const { return status_; }
    bool EditTabStop() const { return edit_->TabStop(); }
    void SetEditTabStop(bool v) { edit_->SetTabStop(v); }

    // Steps as an arrow key or a drag does: OnChange when the value changed.
    void Step(int steps, bool fine);
    // Writes the value into the edit and clears the status.
    void UpdateText();

    TEdit& Edit() { return *edit_; }
    KWEditUpDownButton& Button() { return *button_; }
    TRect StatusRect() const;

    TValueChangeEvent OnChange;

    // The height is always 21.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void EnabledChanged() override;
    void Resize() override;
    void Paint() override;

private:
    void LayoutChildren();
    void RecomputeAutoStep();
    void SetStatus(kw::EditStatus s);
    void EditKeyDown(std::uint16_t& key, TShiftState shift);
    void EditKeyPress(char& key);
    void EditChange();

    TEdit* edit_;
    KWEditUpDownButton* button_;
    double value_ = 0, min_ = 0, max_ = 100;
    double increment_ = 1.0;
    int incrementDecimals_ = 1;
    bool autoIncrement_ = true;
    double autoStep_ = 1.0;
    int autoDecimals_ = 1;
    bool integersOnly_ = false;
    KWNumberEditScale scale_ = nscLinear;
    kw::EditStatus status_ = kw::EditStatus::Accepted;
    bool writingText_ = false;
};
