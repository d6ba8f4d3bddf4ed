#pragma once
// A track bar: a thumb that slides along a line between Min and Max, with
// tick marks below it (a Qt slider filling the client area).
//
// What raises events: the user moving the thumb (dragging, the keys, a
// click on the line) raises OnChange; setting the position or the range
// from code raises nothing.
#include "platform/forms/Controls.h"

class QSlider;

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);
    ~TTrackBar() override;

    int Min() const;
    int Max() const;
    void SetMin(int v);
    void SetMax(int v);
    // Held within Min..Max.
    int Position() const;
    void SetPosition(int v);
    // Ticks at every `frequency` steps; 0 shows none (manual ticks).
    void SetTickFrequency(int frequency);

    QSlider* Slider() const { return slider_; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();  // raises OnChange
    void Resize() override;

private:
    QSlider* slider_;
};
