#include "modules/vst/VSTSignalProcessor.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "core/patch/SWContraption.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "modules/vst/VSTHost.h"
#include "platform/sync/UiThread.h"

namespace {

// Set while a plug-in processes on this thread: its automation waits for the
// timer even when this is the user-interface thread (an offline export).
thread_local bool t_inProcess = false;

// The context lock when there is a context.
class ContextLock {
public:
    explicit ContextLock(MGDynSigContext* context) : context_(context) {
        if (context_) context_->Lock();
    }
    ~ContextLock() {
        if (context_) context_->Unlock();
    }
    ContextLock(const ContextLock&) = delete;
    ContextLock& operator=(const ContextLock&) = delete;

private:
    MGDynSigContext* context_;
};

}  // namespace

VSTSignalProcessor::VSTSignalProcessor(VstEffectRecord* effect, const MGDynamicPropertyTable::ClassInfo& info)
    : MGSignalProcessor(nullptr, effect->numInputs, effect->numOutputs),
      effect_(effect),
      rendered_(effect),
      table_(info),
      automation_(std::make_unique<Automation[]>(static_cast<std::size_t>(table_.GetCount()))),
      owedToLive_(std::make_unique<bool[]>(static_cast<std::size_t>(table_.GetCount()))) {
    inputCopies_.resize(static_cast<std::size_t>(GetInletCount()));
    inputs_.resize(static_cast<std::size_t>(GetInletCount()), nullptr);
    outputs_.resize(static_cast<std::size_t>(GetOutletCount()), nullptr);
    for (int i = 0; i < table_.GetCount(); ++i) {
        MGDoubleProperty* p = table_.GetParameter(i);
        p->Publish(effect_->getParameter ? effect_->getParameter(effect_, i) : 0.0f);
        p->ClearChanged();
    }
}

VSTSignalProcessor::~VSTSignalProcessor() {
    EndOfflineRender();
    vsthost::Detach(effect_);
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

bool VSTSignalProcessor::PluginRange(double value, float& out) {
    if (std::isnan(value)) return false;
    out = static_cast<float>(value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value);
    return true;
}

void VSTSignalProcessor::Send(VstEffectRecord* effect, int index) {
    float v;
    if (effect->setParameter && PluginRange(table_.GetParameter(index)->GetValue(), v))
        effect->setParameter(effect, index, v);
}

void VSTSignalProcessor::SendChanged() {
    const bool offline = rendered_ != effect_;
    for (int i = 0; i < table_.GetCount(); ++i)
        if (table_.GetParameter(i)->TakeChanged()) {
            Send(rendered_, i);
            if (offline) owedToLive_[static_cast<std::size_t>(i)] = true;
        }
}

void VSTSignalProcessor::Reset() {
    rendered_->dispatcher(rendered_, effMainsChanged, 0, 0, nullptr, 0.0f);
    rendered_->dispatcher(rendered_, effMainsChanged, 0, 1, nullptr, 0.0f);
    SendChanged();
}

std::string VSTSignalProcessor::BeginOfflineRender() {
    if (offline_) return {};
    auto* maker = GetOwner() ? dynamic_cast<VSTContraptionMaker*>(&GetOwner()->GetMaker()) : nullptr;
    if (!maker) return "It belongs to no plug-in type.";
    std::string why;
    VstEffectRecord* e = maker->OpenSecondEffect(*effect_, why);
    if (!e) return why.empty() ? std::string("The plug-in gave no second instance.") : why;
    // The export's instance gets every value, as a document that is opened
    // does: the properties read, then a Reset.
    try {
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int i = 0; i < table_.GetCount(); ++i) Send(e, i);
    } catch (...) {
        // The instance that plays renders, and still gets what waits for it.
        return maker->GiveUpSecondEffect(e, std::current_exception());
    }
    // What waits to be sent belongs to the instance that plays, taken only
    // now that the export's instance renders in its place.
    for (int i = 0; i < table_.GetCount(); ++i)
        owedToLive_[static_cast<std::size_t>(i)] = table_.GetParameter(i)->TakeChanged();
    offline_ = e;
    offlineMaker_ = maker;
    rendered_ = e;
    return {};
}

void VSTSignalProcessor::EndOfflineRender() {
    if (!offline_) return;
    VstEffectRecord* e = std::exchange(offline_, nullptr);
    rendered_ = effect_;
    for (int i = 0; i < table_.GetCount(); ++i)
        if (std::exchange(owedToLive_[static_cast<std::size_t>(i)], false)) table_.GetParameter(i)->MarkChanged();
    try {
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    } catch (...) {
        // What it left lives on in the library (this runs on every path out of an export).
        offlineMaker_->KeepLibraryLoaded();
    }
}

void VSTSignalProcessor::Process() {
    t_inProcess = true;
    VstEffectRecord* const e = rendered_;
    SendChanged();
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        inputCopies_[i].Copy(InletSignal(static_cast<int>(i)));
        inputs_[i] = inputCopies_[i].Data();
    }
    for (std::size_t o = 0; o < outputs_.size(); ++o) outputs_[o] = OutletSignal(static_cast<int>(o)).Data();
    const int32_t frames = static_cast<int32_t>(MGBlockSize);
    if (CanReplace(e) && e->processReplacing) {
        e->processReplacing(e, inputs_.data(), outputs_.data(), frames);
    } else {
        // The accumulating call adds into what it is given.
        for (std::size_t o = 0; o < outputs_.size(); ++o) OutletSignal(static_cast<int>(o)).Fill(0.0f);
        if (e->process) e->process(e, inputs_.data(), outputs_.data(), frames);
    }
    // One NaN would stay for ever in every filter downstream.
    for (float* out : outputs_)
        for (unsigned i = 0; i < MGBlockSize; ++i)
            if (!std::isfinite(out[i])) out[i] = 0.0f;
    t_inProcess = false;
}

intptr_t VSTSignalProcessor::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    ContextLock lock(GetContext());
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t VSTSignalProcessor::DispatchUnlocked(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string VSTSignalProcessor::ParameterText(int32_t opcode, int index, int length) {
    if (index < 0 || index >= table_.GetCount()) return {};
    char buffer[VST_TEXT_BUFFER_SIZE] = {};
    Dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = '\0';
    return TrimVSTString(buffer, length);
}

float VSTSignalProcessor::PluginValue(int index) {
    if (index < 0 || index >= table_.GetCount() || !effect_->getParameter) return 0.0f;
    ContextLock lock(GetContext());
    return effect_->getParameter(effect_, index);
}

bool VSTSignalProcessor::SendIfChanged(int index) {
    MGDoubleProperty* p = table_.GetParameter(index);
    if (!p) return false;
    ContextLock lock(GetContext());
    // During an export the change goes to the export's instance at its next
    // block, and to the one that plays afterwards.
    if (offline_ || !p->TakeChanged()) return false;
    Send(effect_, index);
    return true;
}

void VSTSignalProcessor::SetAndSend(int index, double value) {
    MGDoubleProperty* p = table_.GetParameter(index);
    if (!p) return;
    ContextLock lock(GetContext());
    p->SetValue(value);
    if (offline_) return;  // as SendIfChanged
    p->ClearChanged();
    Send(effect_, index);
}

void VSTSignalProcessor::Automated(int index, float hint) {
    if (index < 0 || index >= table_.GetCount()) return;
    Automation& a = automation_[static_cast<std::size_t>(index)];
    a.hint.store(hint, std::memory_order_relaxed);
    a.pending.store(true, std::memory_order_release);
    automated_.store(true, std::memory_order_release);
    // Inside an editor's call: read once the plug-in has returned.
    if (!t_inProcess && plat::IsUserInterfaceThread()) vsthost::ApplyAutomationSoon();
}

bool VSTSignalProcessor::AutomatedValue(int index, float& value) {
    if (effect_->getParameter) {
        ContextLock lock(GetContext());
        value = effect_->getParameter(effect_, index);
        return std::isfinite(value);
    }
    value = automation_[static_cast<std::size_t>(index)].hint.load(std::memory_order_relaxed);
    return value >= 0.0f && value <= 1.0f;
}

void VSTSignalProcessor::ApplyAutomation() {
    if (!automated_.exchange(false, std::memory_order_acq_rel)) return;
    bool any = false;
    for (int i = 0; i < table_.GetCount(); ++i) {
        if (!automation_[static_cast<std::size_t>(i)].pending.exchange(false, std::memory_order_acq_rel)) continue;
        any = true;
        MGDoubleProperty* p = table_.GetParameter(i);
        float value;
        // A value of the host's own that waits to be sent is newer.
        if (AutomatedValue(i, value) && !p->IsChanged()) p->Publish(value);
    }
    if (!any) return;
    if (editor_) editor_->ParameterAutomated();
    else if (SWContraption* c = GetOwner()) c->ClearCurrentPreset();
}
