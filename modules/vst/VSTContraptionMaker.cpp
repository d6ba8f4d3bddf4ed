#include "modules/vst/VSTContraptionMaker.h"

#include <cctype>
#include <exception>
#include <memory>
#include <vector>

#include "app/HelpContexts.h"
#include "core/patch/SWContraption.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "modules/vst/VSTHost.h"
#include "modules/vst/VSTSignalProcessor.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"

namespace {

// Why an exception from the plug-in ended its creation.
std::string ExceptionText(const std::exception_ptr& thrown) {
    const std::string text = "The plug-in failed with an exception";
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return text + ": " + e.what();
    } catch (...) {
    }
    return text + ".";
}

}  // namespace

VSTContraptionMaker::VSTContraptionMaker(std::string_view typeName, std::string libraryPath)
    : SWContraptionMaker(typeName, kCategory, sw::help::kPlugins, false), path_(std::move(libraryPath)) {}

VSTContraptionMaker::~VSTContraptionMaker() {
    if (prepared_) prepared_->dispatcher(prepared_, effClose, 0, 0, nullptr, 0.0f);
    library_.Close();
}

std::string VSTContraptionMaker::TypeNameOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    std::string name(fileName.substr(0, dot == std::string_view::npos || dot == 0 ? fileName.size() : dot));
    for (char& c : name)
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    if (!name.empty() && name[0] == '"') name[0] = '_';
    return name;
}

void VSTContraptionMaker::ReportFailure(std::vector<Reason> why) const {
    plat::Posting().RunOnUiThread([why = std::move(why)] {
        for (const Reason& r : why) plat::Messages().Show(r.caption, r.text, plat::MsgButtons::Ok, plat::MsgIcon::None);
        plat::Messages().Show(kFailureCaption, kFailureText, plat::MsgButtons::Ok, plat::MsgIcon::Warning);
    });
}

void VSTContraptionMaker::ReportException(const std::exception_ptr& thrown) const {
    ReportFailure({{kLoadCaption, path_ + "\n" + ExceptionText(thrown)}});
}

VstEffectRecord* VSTContraptionMaker::OpenEffect(std::vector<Reason>& why) {
    auto fail = [&](VstEffectRecord* opened) -> VstEffectRecord* {
        if (opened) opened->dispatcher(opened, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    };

    plat::MaskFloatingPointExceptions();
    if (!library_.IsOpen() && !library_.Open(path_)) {
        why.push_back({kLoadCaption, library_.Error().empty() ? path_ : path_ + "\n" + library_.Error()});
        return fail(nullptr);
    }
    if (!entry_) entry_ = reinterpret_cast<VstEntryProc>(library_.FirstSymbol({"main", "Main", "VSTPluginMain"}));
    if (!entry_) {
        why.push_back({"", "main didn't return a ptr"});
        return fail(nullptr);
    }

    vsthost::SetCurrentUniqueId(0);
    VstEffectRecord* effect = entry_(VSTAudioMasterCallback);
    if (!effect || !effect->dispatcher) {
        why.push_back({"", "no dispatcher"});
        return fail(nullptr);
    }
    vsthost::SetCurrentUniqueId(effect->uniqueID);

    if (effect->magic != VST_EFFECT_MAGIC) {
        why.push_back({"", "bad magic"});
        return fail(effect);
    }
    // Plug-ins of today leave this old opcode unanswered (0); only another
    // answer marks a record that is not what it claims.
    const intptr_t identity = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
    if (identity != VST_IDENTIFY_ANSWER && identity != 0) {
        why.push_back({"", "bad id"});
        return fail(effect);
    }
    // Counts no pipe or table could hold, or parameters that differ from the
    // descriptions the type already has.
    const bool countsOk = effect->numInputs >= 0 && effect->numInputs <= VSTSignalProcessor::kMaxChannels &&
                          effect->numOutputs >= 0 && effect->numOutputs <= VSTSignalProcessor::kMaxChannels &&
                          effect->numParams >= 0 && effect->numParams <= VSTSignalProcessor::kMaxParameters &&
                          (!classInfo_.IsBuilt() || effect->numParams == classInfo_.GetCount());
    if (!countsOk) return fail(effect);

    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(MGSampleRate));
    effect->dispatcher(effect, effSetBlockSize, 0, static_cast<intptr_t>(MGBlockSize), nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    BuildClassInfo(effect);
    return effect;
}

VstEffectRecord* VSTContraptionMaker::OpenReportedEffect() {
    std::vector<Reason> why;
    VstEffectRecord* effect = nullptr;
    try {
        effect = OpenEffect(why);
    } catch (...) {
        // An instance that threw is not called again, not even to close it.
        ReportException(std::current_exception());
        return nullptr;
    }
    if (!effect) ReportFailure(std::move(why));
    return effect;
}

void VSTContraptionMaker::BuildClassInfo(VstEffectRecord* effect) {
    if (classInfo_.IsBuilt()) return;
    // Every name first: a plug-in that throws half-way leaves no half table.
    std::vector<std::string> names;
    for (int i = 0; i < effect->numParams; ++i) {
        char buffer[VST_TEXT_BUFFER_SIZE] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, buffer, 0.0f);
        buffer[sizeof buffer - 1] = '\0';
        names.emplace_back(TrimVSTString(buffer, 8));
    }
    for (const std::string& name : names) classInfo_.AddProperty(name);
    classInfo_.MarkBuilt();
}

void VSTContraptionMaker::Prepare() {
    if (prepared_ || preparationFailed_) return;
    prepared_ = OpenReportedEffect();
    preparationFailed_ = !prepared_;
}

SWContraption* VSTContraptionMaker::CreateContraption(std::string_view requestedName) {
    VstEffectRecord* effect = prepared_;
    const bool failed = preparationFailed_;
    prepared_ = nullptr;
    preparationFailed_ = false;
    if (!effect && !failed) effect = OpenReportedEffect();
    if (!effect) return nullptr;
    std::unique_ptr<VSTSignalProcessor> processor;
    try {
        processor = std::make_unique<VSTSignalProcessor>(effect, classInfo_);  // reads the plug-in's values
    } catch (...) {
        ReportException(std::current_exception());
        return nullptr;
    }
    VSTSignalProcessor* p = processor.get();
    auto* contraption = new SWContraption(*this, requestedName, processor.release(), true);
    vsthost::Attach(effect, p);
    vsthost::StartAutomationTimer();
    return contraption;
}

plat::EditorWindow* VSTContraptionMaker::CreateForm(SWContraption& contraption) {
    return new TVSTContraptionForm(nullptr, &contraption);
}
