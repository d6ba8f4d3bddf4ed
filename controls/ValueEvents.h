#pragma once
// The change event of the value controls and the number edit.
#include <functional>

#include "platform/forms/Controls.h"

using TValueChangeEvent = std::function<void(TObject* Sender, double value)>;
