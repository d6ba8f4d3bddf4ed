#include "modules/vst/VSTContraptionMaker.h"

#include <cctype>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/HelpContexts.h"
#include "core/document/SWDocument.h"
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

// "1 output", "2 outputs".
std::string Counted(int count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The refusal boxes that wait to show (user-interface thread).
struct RefusalBoxes {
    struct Box {
        std::string path, text;
    };
    std::deque<Box> waiting;
    bool posted = false;  // a task that shows them is posted or running
    // Held by that task: when it is done, or dropped unrun (the program
    // ends), the next refusal posts anew.
    struct Posted {
        ~Posted();
    };
};

// Never destroyed: a task dropped at exit may end after static destruction.
RefusalBoxes& Boxes() {
    static auto* boxes = new RefusalBoxes;
    return *boxes;
}

RefusalBoxes::Posted::~Posted() {
    Boxes().posted = false;
    Boxes().waiting.clear();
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

std::string VSTContraptionMaker::RefusalText(const std::string& reason, bool openingDocument) const {
    std::string text = std::string(kFailureText) + "\n\n" + path_ + "\n" + reason;
    if (openingDocument) text += std::string("\n\n") + SWDocument::kOpenedWithoutItNote;
    return text;
}

void VSTContraptionMaker::ReportFailure(const std::string& reason) {
    // One box per library for what runs now: a document that names the
    // library on several lines, or tries it again, tells it once.
    RefusalBoxes& boxes = Boxes();
    for (const RefusalBoxes::Box& waiting : boxes.waiting)
        if (waiting.path == path_) return;
    const SWDocument* doc = SWDocument::Instance();
    boxes.waiting.push_back({path_, RefusalText(reason, doc && doc->IsOpeningFile())});
    if (boxes.posted) return;
    // One task shows them one after another: a box of its own for each
    // would open in the modal loop of the box before, on top of it.
    boxes.posted = true;
    plat::Posting().RunOnUiThread([done = std::make_shared<RefusalBoxes::Posted>()] {
        RefusalBoxes& b = Boxes();
        while (!b.waiting.empty()) {
            const std::string text = std::move(b.waiting.front().text);
            b.waiting.pop_front();
            plat::Messages().Show(kFailureCaption, text, plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        }
    });
}

void VSTContraptionMaker::ReportException(const std::exception_ptr& thrown) { ReportFailure(ExceptionText(thrown)); }

VstEffectRecord* VSTContraptionMaker::OpenEffect(std::string& why) {
    auto fail = [&](VstEffectRecord* opened, std::string reason) -> VstEffectRecord* {
        why = std::move(reason);
        if (opened) opened->dispatcher(opened, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    };

    plat::MaskFloatingPointExceptions();
    if (!library_.IsOpen() && !library_.Open(path_))
        return fail(nullptr, library_.Error().empty() ? "The library could not be loaded."
                                                      : "The library could not be loaded: " + library_.Error());
    if (!entry_) entry_ = reinterpret_cast<VstEntryProc>(library_.FirstSymbol(kEntryNames));
    if (!entry_) return fail(nullptr, "The library exports no plug-in entry point (main, Main or VSTPluginMain).");

    vsthost::SetCurrentUniqueId(0);
    VstEffectRecord* effect = entry_(VSTAudioMasterCallback);
    if (!effect) return fail(nullptr, "Its entry point gave no plug-in.");
    if (!effect->dispatcher) {
        library_.KeepLoaded();  // an effect nothing can close lives on in it
        return fail(nullptr, "Its entry point gave no plug-in (no dispatcher).");
    }
    vsthost::SetCurrentUniqueId(effect->uniqueID);

    if (effect->magic != VST_EFFECT_MAGIC)
        return fail(effect, "What its entry point gave is no VST 2 plug-in (bad magic).");
    // Plug-ins of today leave this old opcode unanswered (0); only another
    // answer marks a record that is not what it claims.
    const intptr_t identity = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
    if (identity != VST_IDENTIFY_ANSWER && identity != 0)
        return fail(effect, "The plug-in does not identify itself as a VST 2 plug-in (bad id).");
    // Counts no pipe or table could hold, or parameters that differ from the
    // descriptions the type already has.
    const std::string counts = CountsRefusal(*effect);
    if (!counts.empty()) return fail(effect, counts);

    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(MGSampleRate));
    effect->dispatcher(effect, effSetBlockSize, 0, static_cast<intptr_t>(MGBlockSize), nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    BuildClassInfo(effect);
    return effect;
}

std::string VSTContraptionMaker::CountsRefusal(const VstEffectRecord& effect) const {
    auto outside = [](const char* what, int count, int most) {
        const std::string has = "The plug-in has " + Counted(count, what);
        return count < 0 ? has + "." : has + "; at most " + std::to_string(most) + " are supported.";
    };
    if (effect.numInputs < 0 || effect.numInputs > VSTSignalProcessor::kMaxChannels)
        return outside("input", effect.numInputs, VSTSignalProcessor::kMaxChannels);
    if (effect.numOutputs < 0 || effect.numOutputs > VSTSignalProcessor::kMaxChannels)
        return outside("output", effect.numOutputs, VSTSignalProcessor::kMaxChannels);
    if (effect.numParams < 0 || effect.numParams > VSTSignalProcessor::kMaxParameters)
        return outside("parameter", effect.numParams, VSTSignalProcessor::kMaxParameters);
    if (classInfo_.IsBuilt() && effect.numParams != classInfo_.GetCount())
        return "This instance of the plug-in has " + Counted(effect.numParams, "parameter") + " where the first had " +
               std::to_string(classInfo_.GetCount()) + ".";
    return {};
}

VstEffectRecord* VSTContraptionMaker::OpenReportedEffect() {
    std::string why;
    VstEffectRecord* effect = nullptr;
    try {
        effect = OpenEffect(why);
    } catch (...) {
        // An instance that threw is not called again, not even to close it:
        // what it left lives on in the library, which stays loaded.
        library_.KeepLoaded();
        ReportException(std::current_exception());
        return nullptr;
    }
    if (!effect) ReportFailure(why);
    return effect;
}

VstEffectRecord* VSTContraptionMaker::OpenSecondEffect(const VstEffectRecord& live, std::string& why) {
    auto counts = [](const VstEffectRecord& e) {
        return Counted(e.numInputs, "input") + ", " + Counted(e.numOutputs, "output") + " and " +
               Counted(e.numParams, "parameter");
    };
    try {
        VstEffectRecord* effect = OpenEffect(why);
        if (effect && (effect->numInputs != live.numInputs || effect->numOutputs != live.numOutputs ||
                       effect->numParams != live.numParams)) {
            why = "The second instance has " + counts(*effect) + " where the one that plays has " + counts(live) +
                  ".";
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
            return nullptr;
        }
        return effect;
    } catch (...) {
        library_.KeepLoaded();  // as OpenReportedEffect: what it left lives on in the library
        why = ExceptionText(std::current_exception());
        return nullptr;
    }
}

std::string VSTContraptionMaker::GiveUpSecondEffect(VstEffectRecord* effect, const std::exception_ptr& thrown) {
    library_.KeepLoaded();
    try {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    } catch (...) {
    }
    return ExceptionText(thrown);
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
        library_.KeepLoaded();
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
