/*
 * Lets a Qt slider hold the range and position, and reports through OnChange just the moves the
 * user makes. The setters block the slider's signals while they write, so setting a value from
 * code stays silent.
 */
#include "platform/forms/TrackBar.h"

#include <QSlider>

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner), slider_(new QSlider(Qt::Horizontal, this)) {
    slider_->setRange(0, 10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(0);
    // actionTriggered comes from the user alone (valueChanged would also come
    // from code). It arrives before the value follows the thumb, so the value
    // is taken over first.
    QObject::connect(slider_, &QSlider::actionTriggered, [this](int) {
        plat::Guard([&] {
            {
                QSignalBlocker quiet(slider_);
                slider_->setValue(slider_->sliderPosition());
            }
            Change();
        });
    });
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
    slider_->setGeometry(0, 0, 150, 45);
}

TTrackBar::~TTrackBar() = default;

int TTrackBar::Min() const { return slider_->minimum(); }
int TTrackBar::Max() const { return slider_->maximum(); }

void TTrackBar::SetMin(int v) {
    QSignalBlocker quiet(slider_);
    slider_->setMinimum(v);
}

void TTrackBar::SetMax(int v) {
    QSignalBlocker quiet(slider_);
    // Qt pulls the value into the new range: at position 8, SetMax(5) leaves Position() at 5,
    // without an OnChange.
    slider_->setMaximum(v);
}

int TTrackBar::Position() const { return slider_->value(); }

void TTrackBar::SetPosition(int v) {
    QSignalBlocker quiet(slider_);
    slider_->setValue(v);
}

void TTrackBar::SetTickFrequency(int frequency) {
    slider_->setTickInterval(frequency);
    // Zero or a negative frequency hides the ticks.
    slider_->setTickPosition(frequency > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

void TTrackBar::Change() {
    if (OnChange) OnChange(this);
}

void TTrackBar::Resize() {
    slider_->setGeometry(0, 0, Width(), Height());
    TWinControl::Resize();
}
