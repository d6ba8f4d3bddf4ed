/*
 * Keeps a flag per thread that a scope sets and its end restores, so scopes can nest.
 */
#include "platform/sync/AudioThread.h"

namespace plat {

namespace {
thread_local bool onAudioThread = false;
}

bool IsAudioThread() noexcept { return onAudioThread; }

AudioThreadScope::AudioThreadScope() noexcept : previous_(onAudioThread) { onAudioThread = true; }

AudioThreadScope::~AudioThreadScope() { onAudioThread = previous_; }

}  // namespace plat
