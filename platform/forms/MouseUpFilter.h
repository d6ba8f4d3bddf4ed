#pragma once
// After a file dialog closes on a double click, the last button release can
// reach the window underneath as a stray click. DiscardPendingMouseUp drops
// one left-button release that arrives within the next 500 ms without a
// press of its own; it returns at once and never waits.
namespace plat {

void DiscardPendingMouseUp();
// Whether a release is still being waited for (tests).
bool DiscardingMouseUp();

}  // namespace plat
