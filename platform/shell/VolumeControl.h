#pragma once
// The system's volume control: whether there is a mixer to control, and
// starting the desktop's mixer program.
namespace plat {

// At least one sound card with a mixer.
bool MixerDeviceExists();
// Starts the first mixer program found (a graphical one, else the terminal
// mixer in a terminal window) and does not wait for it; silent when none starts.
void LaunchVolumeControl();

}  // namespace plat
