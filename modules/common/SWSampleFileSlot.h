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
// The load starts on the user-interface thread the moment the name is written (and for the
// name the processor is made with): the slot watches the property, takes its changed bit and
// hands the name to the process's loader (SWSampleFileLoader). On the audio thread Update only
// picks the finished sample up, handing the one it replaces back to the loader for freeing, so
// a block that comes after the load finds the sample in use. Anywhere else (offline export,
// tests) Update loads the file the name asks for within the call, so "loaded at the next
// block" holds there exactly. A newer name always wins over an older one still under way.
#include <cstdint>
#include <memory>

#include "core/signal/MGProperty.h"
#include "modules/common/SWSampleFileLoader.h"

class SWSampleFileSlot : private MGTextWatcher {
public:
    // file: the property that names the file, stored form; it outlives the slot.
    // User-interface thread; starts the loader's worker on first use.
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
    // A load was asked for and its sample is not in use yet. On the processing thread.
    bool IsPending() const;

private:
    // The name was written: its load starts now.
    void TextWritten(MGCStringProperty& text) override;
    void LoadInline();
    // Takes a finished load on the audio thread; true when it is the one asked for last.
    bool TakeFinished();

    MGCStringProperty& file_;
    std::shared_ptr<SWSampleRequest> request_;
    std::unique_ptr<SWSampleData> current_;
    std::uint32_t currentGeneration_ = 0;  // the request the sample in use answers
};
