#pragma once
// Which thread is the user-interface thread, asked without the toolkit: code
// that a plug-in or a device may call on any thread (the audio thread, a
// plug-in's own thread, the user-interface thread) decides with it what it may
// do at once and what it leaves for the user-interface thread.
namespace plat {

// Marks the calling thread as the user-interface thread. The application
// object does it once, on the thread that makes it.
void MarkUserInterfaceThread() noexcept;
// Whether the calling thread is the one marked; false while none is. Never
// allocates and never waits.
bool IsUserInterfaceThread() noexcept;

}  // namespace plat
