/*
 * Fills the curve and makes its lookup as function-local statics, so each is initialised once,
 * even under concurrent first calls.
 */
#include "modules/granulators/SWGrainPanLaw.h"

#include "core/signal/MGFunctionTable.h"

namespace {
const MGFunctionTable& Curve() {
    static MGFunctionTable table(1024);
    static const bool filled = (table.MakeEqualPowerCurve(), true);
    (void)filled;
    return table;
}
}  // namespace

const MGTableLookup& SWGrainPanLaw() {
    static const MGTableLookup lookup(0.0, 1.0, Curve());
    return lookup;
}
