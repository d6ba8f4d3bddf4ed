#pragma once
// Clamped lookup of a value in a range onto a function table: below the range the first
// point, beyond it the guard point, in between the interpolated table.
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGOpt.h"

struct MGTableLookup {
    double minimum;
    double maximum;
    double step;
    const MGFunctionTable& table;

    MGTableLookup(double minimum_, double maximum_, const MGFunctionTable& table_)
        : minimum(minimum_), maximum(maximum_), step((maximum_ - minimum_) / table_.GetCount()), table(table_) {}

    float Lookup(double x) const {
        const double index = (x - minimum) / step;
        if (!(index >= 0.0)) return table[0];  // below the range, or not a number
        if (index < table.GetCount()) return MGInterpLookup(table.Points(), static_cast<float>(index));
        return table[table.GetCount()];
    }
};
