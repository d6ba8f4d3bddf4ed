#pragma once
// The sample a module plays from the wave file its text property names, loaded without ever
// touching the file system, the heap or a lock on the audio thread.
//
//   SWSampleFileSlot slot{fileProperty, SWPcmSample::Load};   // a processor member
//   void Process() {
//       if (slot.Update()) StartAfresh(slot.CurrentAs<SWPcmSample>());  // may be none
//       ...
//   }
//
// Update takes the property's changed bit. On the audio thread it only posts a request to the
// process's loader (SWSampleFileLoader) and picks the finished sample up at a later block,
// handing the one it replaces back to the loader for freeing. Anywhere else (offline export,
// tests) the file is loaded inline within the same call, so "loaded at the next block" holds
// there exactly; a request the audio thread left under way is then loaded inline too. A newer
// request always wins over an older one still under way.
#include <cstdint>
#include <memory>

#include "modules/common/SWSampleFileLoader.h"

class SWSampleFileSlot {
public:
    // file: the property that names the file, stored form. User-interface thread; starts the
    // loader's worker on first use.
    SWSampleFileSlot(MGCStringProperty& file, SWSampleLoadFunction load);
    // User-interface thread, while the processor is not processed.
    ~SWSampleFileSlot();
    SWSampleFileSlot(const SWSampleFileSlot&) = delete;
    SWSampleFileSlot& operator=(const SWSampleFileSlot&) = delete;

    // Process. True when the sample in use changed: a new one, or none after a load that failed.
    bool Update();

    // The sample in use; none before the first load and after a failed one.
    const SWSampleData* Current() const { return current_.get(); }
    template <class T>
    const T* CurrentAs() const {
        return static_cast<const T*>(current_.get());
    }
    // A load was asked for and its sample is not in use yet.
    bool IsPending() const;

private:
    void LoadInline();
    // Takes a finished load; true when it is the one asked for last.
    bool TakeFinished(bool onAudioThread);

    std::shared_ptr<SWSampleRequest> request_;
    std::unique_ptr<SWSampleData> current_;
    std::uint32_t currentGeneration_ = 0;  // the request the sample in use answers
};
