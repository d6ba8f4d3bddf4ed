#pragma once
// Counts allocations made through operator new on threads that asked to be
// counted (the test binary replaces the global operator new for this).
namespace alloc_counter {

// Starts or stops counting allocations made on the calling thread.
void CountThisThread(bool on);
// Allocations counted so far on every counting thread.
long Count();

}  // namespace alloc_counter
