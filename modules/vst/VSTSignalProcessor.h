#pragma once
// The processor of a hosted plug-in: one effect instance, with an inlet per
// plug-in input, an outlet per output, and a 0..1 property per parameter (a
// dynamic table whose descriptions every instance of the type shares).
//
// Process sends the parameters whose changed bit is set, then runs the
// plug-in on copies of the inlets (a plug-in that writes into its inputs must
// not change another pipe's outlet or the shared silent block), and clears
// what it gives that is not a finite number. It allocates nothing.
//
// Every other call into the plug-in is made on the user-interface thread
// under the signal-context lock (when the processor has a context), so it
// never runs beside Process.
//
// An export renders through an instance of its own (BeginOfflineRender): a
// plug-in keeps what it holds (a reverb's tail) through any reset, and the
// interface has no call that empties it. The instance that plays keeps its
// editor, its dispatcher calls and its automation, and gets no call from the
// export; what it was owed is sent to it at its next block afterwards.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynamicPropertyTable.h"
#include "platform/plugin/VstPluginAbi.h"

class TVSTContraptionForm;
class VSTContraptionMaker;

class VSTSignalProcessor : public MGSignalProcessor {
public:
    // Limits of what a plug-in may report; past them it is not supported.
    static constexpr int kMaxChannels = 256;
    static constexpr int kMaxParameters = 4096;

    // No context; the properties take the plug-in's current values, their
    // changed bits cleared. info holds at least the effect's parameters.
    VSTSignalProcessor(VstEffectRecord* effect, const MGDynamicPropertyTable::ClassInfo& info);
    // Closes the effect; the host callback no longer finds it.
    ~VSTSignalProcessor() override;

    // Switches the plug-in off and on, then sends the changed parameters.
    void Reset() override;
    void Process() override;
    // Opens a fresh instance of the type, gives it the values as a document
    // that is opened gives them (switched off and on, then every parameter in
    // index order), and renders through it until EndOfflineRender. The
    // reason, when none could be had and the instance that plays renders.
    std::string BeginOfflineRender() override;
    // Closes the export's instance; the instance that plays renders again and
    // gets at its next block every parameter that was waiting to be sent when
    // the export began or that changed during it.
    void EndOfflineRender() override;
    // The instance an export renders through; none outside an export or when
    // the instance that plays renders it.
    VstEffectRecord* GetOfflineEffect() const { return offline_; }
    MGPropertyTable& GetPropertyTable() override { return table_; }

    // The instance that plays (the editor's and the host callback's).
    VstEffectRecord* GetEffect() const { return effect_; }
    int GetParameterCount() const { return table_.GetCount(); }
    MGDoubleProperty* GetParameter(int index) const { return table_.GetParameter(index); }
    bool HasPluginEditor() const { return (effect_->flags & VST_FLAG_HAS_EDITOR) != 0; }
    bool CanReplace() const { return CanReplace(effect_); }

    // A dispatcher call from the user-interface thread, under the context lock.
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // A dispatcher call without the lock (the editor's window calls, which
    // may take long and touch no audio state).
    intptr_t DispatchUnlocked(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                              float opt = 0.0f);
    // A parameter text (effGetParamName, effGetParamDisplay, effGetParamLabel)
    // trimmed to length characters; "" for an index out of range.
    std::string ParameterText(int32_t opcode, int index, int length);
    // The plug-in's own value of a parameter (under the context lock); 0 for
    // an index out of range.
    float PluginValue(int index);
    // When the parameter's changed bit is set: clears it and sends the value
    // (under the context lock). True when something was sent. During an
    // export nothing is sent and the bit stays for the export's instance.
    bool SendIfChanged(int index);
    // The parameter takes the value and the plug-in gets it at once (under
    // the context lock); the changed bit stays clear. During an export the
    // bit is set instead, as SendIfChanged leaves it.
    void SetAndSend(int index, double value);

    // The open editor, told of automation (user-interface thread).
    TVSTContraptionForm* GetEditor() const { return editor_; }
    void SetEditor(TVSTContraptionForm* editor) { editor_ = editor; }

    // The plug-in reports a parameter change (host callback, any thread; an
    // index out of range is ignored). Plug-ins differ in what value they pass
    // (some pass the value they show, such as -5 dB, not 0..1), so the
    // parameter is only noted here, with the value as a hint; ApplyAutomation
    // reads it. From the user-interface thread outside processing that
    // follows as soon as the plug-in has returned, else at the next tick of
    // the automation timer.
    void Automated(int index, float hint);
    // User-interface thread: every noted parameter takes the plug-in's own
    // value, read with getParameter under the context lock (the hint only for
    // a plug-in without getParameter, and only within 0..1), without its
    // changed bit, so it is not sent back; a value of the host's own that
    // waits to be sent stays. Then no preset is current any more.
    void ApplyAutomation();
    bool IsAutomationPending() const { return automated_.load(std::memory_order_acquire); }

private:
    // The value the plug-in gets: within 0..1 (a document may hold anything);
    // false for a value that is not a number.
    static bool PluginRange(double value, float& out);
    // Whether the instance offers the replacing call.
    static bool CanReplace(const VstEffectRecord* effect) { return (effect->flags & VST_FLAG_CAN_REPLACE) != 0; }
    void Send(VstEffectRecord* effect, int index);
    // Sends the changed parameters to the instance that renders; during an
    // export each sent one is owed to the instance that plays.
    void SendChanged();
    // The value an automated parameter takes; false for none.
    bool AutomatedValue(int index, float& value);

    // A parameter the plug-in reported, and the value it passed.
    struct Automation {
        std::atomic<bool> pending{false};
        std::atomic<float> hint{0.0f};
    };

    VstEffectRecord* effect_;
    // Process and Reset run this: effect_, or offline_ during an export.
    VstEffectRecord* rendered_;
    VstEffectRecord* offline_ = nullptr;
    VSTContraptionMaker* offlineMaker_ = nullptr;  // the type offline_ was made of
    MGDynamicPropertyTable table_;
    TVSTContraptionForm* editor_ = nullptr;
    std::vector<MGSignal> inputCopies_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
    std::unique_ptr<Automation[]> automation_;  // one per parameter
    // One per parameter: to be sent to the instance that plays once the
    // export is over.
    std::unique_ptr<bool[]> owedToLive_;
    std::atomic<bool> automated_{false};
};
