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
// A label like label0 in column n.
TLabel* AddColumnLabel(TContraptionForm& form, const TLabel& label0, int n, TAlignment alignment,
                       const std::string& caption);

// A knob of the mixers' resources: Max 1.0, Frequency 1.0.
KWDWKnob* MakeKnob(TContraptionForm& form, int left, int top);
// A label of the mixers' resources without automatic size.
TLabel* MakeLabel(TContraptionForm& form, const std::string& caption, int left, int top, int width,
                  TAlignment alignment);

}  // namespace mixers
