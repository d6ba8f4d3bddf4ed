/*
 * Creates a maker for each mixer kind at each width in kSWWidths and returns them all as one list,
 * built on the first call and shared by later ones. AddKind turns one mixer template and its form
 * into a run of makers, and MixerMakers calls it once per kind. The list therefore runs by kind
 * first and by width within a kind.
 */
#include "modules/mixers/MixerMakers.h"

#include <string>
#include <utility>

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/common/SWWidths.h"
#include "modules/mixers/MonoMixerFrm.h"
#include "modules/mixers/PanPotMixerFrm.h"
#include "modules/mixers/SWMonoMixer.h"
#include "modules/mixers/SWPanPotMixer.h"
#include "modules/mixers/SWStereoMixer.h"
#include "modules/mixers/StereoMixerFrm.h"

namespace {

// One maker per width of a kind, in the widths' order.
template <template <int> class Mixer, class Form, std::size_t... I>
void AddKind(std::vector<SWContraptionMaker*>& makers, const char* letter, int helpContext,
             std::index_sequence<I...>) {
    (makers.push_back(new SWContraptionMakerTemplate<Mixer<kSWWidths[I]>, Form>(
         WidthName(letter, kSWWidths[I], "Mixer"), "Mixers", helpContext, false)),
     ...);
}

}  // namespace

const std::vector<SWContraptionMaker*>& MixerMakers() {
    // Makers live for the whole run.
    static const std::vector<SWContraptionMaker*>* makers = [] {
        auto* m = new std::vector<SWContraptionMaker*>;
        // The width is a template argument and must be known at compile time, so AddKind expands
        // over this index sequence where a run-time loop could not.
        constexpr auto widths = std::make_index_sequence<kSWWidths.size()>();
        AddKind<SWMonoMixer, TMonoMixerForm>(*m, "M", sw::help::kMonoMixers, widths);
        AddKind<SWStereoMixer, TStereoMixerForm>(*m, "S", sw::help::kStereoMixers, widths);
        AddKind<SWPanPotMixer, TPanPotMixerForm>(*m, "P", sw::help::kPanPotMixers, widths);
        return m;
    }();
    return *makers;
}
