#pragma once
// The mixer editors hold the controls of channel 0 in their resource and add a
// column for every further channel when they are built, 45 pixels apart.
#include <string>

#include "platform/forms/ExtCtrls.h"

class KWDWKnob;
class TContraptionForm;
class TLabel;

namespace mixers {

inline constexpr int kColumnSpacing = 45;

// A knob like knob0 in column n, bound to property (no change group).
KWDWKnob* AddColumnKnob(TContraptionForm& form, const KWDWKnob& knob0, int n, const std::string& property);
// A label like label0 in column n, transparent.
TLabel* AddColumnLabel(TContraptionForm& form, const TLabel& label0, int n, TAlignment alignment,
                       const std::string& caption);

}  // namespace mixers
