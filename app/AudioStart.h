#pragma once
// Audio switched on at the user's word, from the transport or from the settings dialog.
#include <cstdint>
#include <functional>

class TRealTimeEngine;

// Starts audio unless it would play nowhere: with no sound output device at all, or with an
// output port in use that has none, a message says why and audio stays off. False then.
// What the engine itself throws passes on.
bool StartAudioWhereItPlays(TRealTimeEngine& engine);

// Files the patch named a moment ago may still be loading off the audio thread (the samples of
// a document just read). Play and Enable Audio wait for them, so that the first block plays
// them, but at most kLoadWaitMs: a file that takes longer comes in while playing.
constexpr std::uint32_t kLoadWaitMs = 3000;
// Waits until nothing is left loading (true) or limitMs have passed (false). The sample loader
// installs it when it starts; until then there is nothing to wait for.
using TLoadWait = std::function<bool(std::uint32_t limitMs)>;
void SetLoadWait(TLoadWait wait);
// Waits through the installed wait, at most kLoadWaitMs; true when nothing was left loading.
bool WaitForLoads();
