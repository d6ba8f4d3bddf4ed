#pragma once
// The control that holds the keyboard focus, as the screen's active-control
// change reports it: a drop-down list or menu opened from a control leaves
// that control active, and the focus going into one and back raises no
// change.
#include "platform/forms/Controls.h"

namespace plat {
// The control around the Qt widget with the focus, or none.
TWinControl* ActiveControl();
}  // namespace plat
