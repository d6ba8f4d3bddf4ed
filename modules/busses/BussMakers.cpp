/*
 * Supplies the makers of the mono and stereo busses in every width, and the maker of the
 * crossfader. Each buss maker remembers its width and hands it to the processor it creates, while
 * the crossfader uses the common template with its own editor. All makers are built on first use
 * and then reused.
 */
#include "modules/busses/BussMakers.h"

#include <memory>
#include <string>

#include "app/HelpContexts.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/busses/CrossfaderFrm.h"
#include "modules/busses/SWCrossfader.h"
#include "modules/busses/SWMonoBuss.h"
#include "modules/busses/SWStereoBuss.h"
#include "modules/common/SWWidths.h"

namespace {

// A bus has no parameters, so one processor class serves every width; the
// maker gives it its width.
template <class Buss>
class TBussMaker : public SWContraptionMaker {
public:
    TBussMaker(const std::string& typeName, int helpContext, int width)
        : SWContraptionMaker(typeName, "Busses", helpContext, false), width_(width) {}

    SWContraption* CreateContraption(std::string_view requestedName) override {
        auto processor = std::make_unique<Buss>(width_);
        auto* contraption = new SWContraption(*this, requestedName, processor.get(), true);
        // Let go only once the contraption exists and has taken the processor over: if its
        // constructor throws, the unique_ptr still frees the processor.
        processor.release();
        return contraption;
    }

private:
    int width_;
};

}  // namespace

const std::vector<SWContraptionMaker*>& BussMakers() {
    // Makers live for the whole run.
    static const std::vector<SWContraptionMaker*>* makers = [] {
        auto* m = new std::vector<SWContraptionMaker*>;
        // The order of insertion is the order callers see: all mono widths, then all stereo ones.
        for (int w : kSWWidths)
            m->push_back(new TBussMaker<SWMonoBuss>(WidthName("M", w, "Buss"), sw::help::kMonoBusses, w));
        for (int w : kSWWidths)
            m->push_back(new TBussMaker<SWStereoBuss>(WidthName("S", w, "Buss"), sw::help::kStereoBusses, w));
        return m;
    }();
    return *makers;
}

SWContraptionMaker& CrossfaderMaker() {
    static SWContraptionMakerTemplate<SWCrossfader, TCrossfaderForm> maker("Crossfader", "Mixers",
                                                                           sw::help::kCrossfader, false);
    return maker;
}
