#pragma once
// The labels and knobs that module editors place on themselves, as their
// resources describe them; each is owned and parented by the editor.
#include <string>

#include "platform/forms/ExtCtrls.h"

class KWDWKnob;
class TContraptionForm;
class TLabel;

namespace editorparts {

// A label that takes the size of its caption.
TLabel* AddLabel(TContraptionForm& form, const std::string& caption, int left, int top);
// A label of a fixed size (AutoSize off) with its text aligned in it.
TLabel* AddFixedLabel(TContraptionForm& form, const std::string& caption, int left, int top, int width,
                      TAlignment alignment, int height = 13);
// A 35 x 35 knob from 0 to max, Frequency 1.0.
KWDWKnob* AddKnob(TContraptionForm& form, int left, int top, double max);

}  // namespace editorparts
