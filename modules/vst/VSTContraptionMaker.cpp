#include "modules/vst/VSTContraptionMaker.h"

#include <cctype>
#include <memory>
#include <vector>

#include "core/patch/SWContraption.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "modules/vst/VSTHost.h"
#include "modules/vst/VSTSignalProcessor.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"

namespace {

struct Box {
    std::string caption, text;
    plat::MsgIcon icon;
};

// The boxes of one failed creation, shown in order once the caller (and the
// graph locks it holds) is done.
void ShowLater(std::vector<Box> boxes) {
    plat::Posting().RunOnUiThread([boxes = std::move(boxes)] {
        for (const Box& b : boxes) plat::Messages().Show(b.caption, b.text, plat::MsgButtons::Ok, b.icon);
    });
}

}  // namespace

VSTContraptionMaker::VSTContraptionMaker(std::string_view typeName, std::string libraryPath)
    : SWContraptionMaker(typeName, kCategory, kHelpContext, false), path_(std::move(libraryPath)) {}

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

VstEffectRecord* VSTContraptionMaker::OpenEffect() {
    std::vector<Box> boxes;
    auto fail = [&](VstEffectRecord* opened) -> VstEffectRecord* {
        if (opened) opened->dispatcher(opened, effClose, 0, 0, nullptr, 0.0f);
        boxes.push_back({kFailureCaption, kFailureText, plat::MsgIcon::Warning});
        ShowLater(std::move(boxes));
        return nullptr;
    };

    plat::MaskFloatingPointExceptions();
    if (!library_.IsOpen() && !library_.Open(path_)) {
        boxes.push_back({"bad dll handle", path_, plat::MsgIcon::None});
        return fail(nullptr);
    }
    if (!entry_) entry_ = reinterpret_cast<VstEntryProc>(library_.FirstSymbol({"main", "Main", "VSTPluginMain"}));
    if (!entry_) {
        boxes.push_back({"", "main didn't return a ptr", plat::MsgIcon::None});
        return fail(nullptr);
    }

    vsthost::SetCurrentUniqueId(0);
    VstEffectRecord* effect = entry_(VSTAudioMasterCallback);
    if (!effect || !effect->dispatcher) {
        boxes.push_back({"", "no dispatcher", plat::MsgIcon::None});
        return fail(nullptr);
    }
    vsthost::SetCurrentUniqueId(effect->uniqueID);

    if (effect->magic != VST_EFFECT_MAGIC) {
        boxes.push_back({"", "bad magic", plat::MsgIcon::None});
        return fail(effect);
    }
    // Plug-ins of today leave this old opcode unanswered (0); only another
    // answer marks a record that is not what it claims.
    const intptr_t identity = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
    if (identity != VST_IDENTIFY_ANSWER && identity != 0) {
        boxes.push_back({"", "bad id", plat::MsgIcon::None});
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
    return effect;
}

void VSTContraptionMaker::BuildClassInfo(VstEffectRecord* effect) {
    if (classInfo_.IsBuilt()) return;
    for (int i = 0; i < effect->numParams; ++i) {
        char buffer[VST_TEXT_BUFFER_SIZE] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, buffer, 0.0f);
        buffer[sizeof buffer - 1] = '\0';
        classInfo_.AddProperty(TrimVSTString(buffer, 8));
    }
    classInfo_.MarkBuilt();
}

void VSTContraptionMaker::Prepare() {
    if (prepared_ || preparationFailed_) return;
    prepared_ = OpenEffect();
    if (prepared_) BuildClassInfo(prepared_);
    else preparationFailed_ = true;
}

SWContraption* VSTContraptionMaker::CreateContraption(std::string_view requestedName) {
    VstEffectRecord* effect = prepared_;
    const bool failed = preparationFailed_;
    prepared_ = nullptr;
    preparationFailed_ = false;
    if (!effect && !failed) effect = OpenEffect();
    if (!effect) return nullptr;
    BuildClassInfo(effect);
    auto processor = std::make_unique<VSTSignalProcessor>(effect, classInfo_);
    VSTSignalProcessor* p = processor.get();
    auto* contraption = new SWContraption(*this, requestedName, processor.release(), true);
    vsthost::Attach(effect, p);
    vsthost::StartAutomationTimer();
    return contraption;
}

plat::EditorWindow* VSTContraptionMaker::CreateForm(SWContraption& contraption) {
    return new TVSTContraptionForm(nullptr, &contraption);
}
