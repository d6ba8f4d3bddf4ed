#include "core/signal/MGAllpass.h"

void MGAllpass::Process(const MGSignal& in, MGSignal& out) {
    Run<false, false, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}

void MGAllpass::ProcessAdd(const MGSignal& in, MGSignal& out) {
    Run<false, true, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}

void MGAllpass::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    Run<true, false, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}
