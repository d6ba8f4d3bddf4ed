#pragma once
// The host side of the plug-in interface: the callback every plug-in gets,
// the table that finds a plug-in's processor from its effect record, the
// unique id of the effect being made, and the trimming of plug-in texts.
//
// The processor is found through the host's own table, never through the
// record: the record has no field of ours that could hold a pointer, and a
// plug-in calls back before its processor exists (from its entry point,
// effOpen, effSetProgram or effMainsChanged). Such calls, and calls from a
// record that is gone, are answered without touching anything.
#include <cstdint>
#include <functional>

#include "platform/plugin/VstPluginAbi.h"

class VSTSignalProcessor;

// The host callback (any thread: the audio thread inside process, the
// user-interface thread inside an editor, or a plug-in's own thread).
//   automate (0): the parameter is noted as changed by the plug-in, its
//                 property takes the plug-in's own value later (see
//                 VSTSignalProcessor::Automated); answers 0
//   version (1): 2
//   current unique id (2): the uniqueID of the effect the last entry point
//                 made (0 while an entry point runs)
//   pin connected (4): 1
//   anything else: 0
intptr_t VSTAudioMasterCallback(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

namespace vsthost {

// The processor of a record (user-interface thread, with the graph locks
// held where a graph exists): from now on the callback reaches it.
void Attach(VstEffectRecord* effect, VSTSignalProcessor* processor);
// Before the record is closed: the callback no longer reaches the processor.
void Detach(VstEffectRecord* effect);
// Any thread; no lock, no allocation. Nullptr for a record not attached.
VSTSignalProcessor* Find(const VstEffectRecord* effect) noexcept;
// Calls fn for every attached processor (user-interface thread).
void ForEach(const std::function<void(VSTSignalProcessor&)>& fn);

void SetCurrentUniqueId(int32_t id) noexcept;
int32_t CurrentUniqueId() noexcept;

// Applies what plug-ins automated from other threads or from inside their
// processing: the current presets are cleared and the editors show the new
// values (user-interface thread).
void ApplyPendingAutomation();
// Has ApplyPendingAutomation run on the user-interface thread once what runs
// there now has returned (user-interface thread).
void ApplyAutomationSoon();
// Starts the 50 ms timer that calls ApplyPendingAutomation (user-interface
// thread, once an application object exists; again does nothing).
void StartAutomationTimer();

}  // namespace vsthost

// Trims a plug-in's text in place: skips leading blanks, cuts the text at
// position length of the buffer, drops trailing blanks; returns the start of
// what is left. The buffer must hold at least length + 1 characters.
const char* TrimVSTString(char* buffer, int length);
