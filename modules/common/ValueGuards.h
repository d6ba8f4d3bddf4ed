#pragma once
// Guards for parameter values that reach a processor unchecked (a document, a pasted
// patch or preset). A module holds every stored value it computes with within its
// property's range where it uses it, so that a document never puts a non-number into a
// module, and a value beyond the range plays as the end of the range would. Each guard is
// a no-op for every value the editors and controllers can set.
namespace modguard {

// v held within lo .. hi; a value that is not a number becomes lo, and -0 becomes 0 (a
// reciprocal of -0 is minus infinity).
inline double HoldWithin(double v, double lo, double hi) { return (v >= lo ? (v <= hi ? v : hi) : lo) + 0.0; }

}  // namespace modguard
