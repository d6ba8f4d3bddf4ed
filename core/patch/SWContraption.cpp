/*
 * Keeps a processor together with its name, preset slots, controllers and editor state, and turns
 * all of that into document and clipboard text. Presets move values between a slot and the
 * processor's property table; after each slot change stored_ is brought up to date, and
 * currentPreset_ names the slot that the live values came from or went to, or -1. WriteToText and
 * ReadFromText must agree on the order properties, presets, an empty brace pair, form state; the
 * reader starts after the two names, which its caller has already taken.
 */
#include "core/patch/SWContraption.h"

#include <sstream>

#include "core/document/SWDocument.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGDynSigContext.h"
#include "core/signal/PropertyText.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/editors.h"

namespace {
constexpr std::string_view kPresetTag = "preset:";
}

SWContraption::SWContraption(SWContraptionMaker& maker, std::string_view requestedName,
                             MGSignalProcessor* processor, bool ownsProcessor)
    : maker_(maker), processor_(processor), ownsProcessor_(ownsProcessor) {
    processor_->SetOwner(this);
    MGPropertyTable& table = processor_->GetPropertyTable();
    // Each slot is built on the processor's own table, which is why the destructor drops the
    // presets before it deletes the processor.
    for (auto& p : presets_) p = std::make_unique<MGPreset>(table);
    formState_ = std::make_unique<TContraptionFormState>(*this);
    controllerTable_ = std::make_unique<SWPropControllerTable>(*this);
    name_ = maker_.MakeInstanceName(requestedName, instanceNumber_);
    // Comes last, so that the factory lists a contraption that already has its name, presets and
    // form state.
    SWContraptionFactory::Instance().RegisterContraption(*this);
}

SWContraption::~SWContraption() {
    controllerTable_.reset();
    if (SWContraptionFactory* f = SWContraptionFactory::Existing()) f->UnregisterContraption(*this);
    maker_.ReleaseInstanceNumber(instanceNumber_);
    formState_.reset();
    for (auto& p : presets_) p.reset();
    // A processor that has been given another owner in the meantime keeps that owner.
    if (processor_->GetOwner() == this) processor_->SetOwner(nullptr);
    if (ownsProcessor_) {
        // A scheduled pipe must leave its graph before its derived part is gone.
        if (MGDynSigContext* context = processor_->GetContext()) {
            // The lock covers only the removal from the graph; it is released at the end of this
            // block, before the delete.
            std::lock_guard<MGDynSigContext> lock(*context);
            processor_->SetContext(nullptr);
        }
        delete processor_;
    }
}

const std::string& SWContraption::GetTypeName() const { return maker_.GetTypeName(); }

int SWContraption::GetInletCount() const { return processor_->GetInletCount(); }
int SWContraption::GetOutletCount() const { return processor_->GetOutletCount(); }

int SWContraption::GetConnectionCount() const {
    int n = 0;
    for (int i = 0; i < processor_->GetInletCount(); ++i)
        n += static_cast<int>(processor_->GetInlet(i).sources.Count());
    return n;
}

bool SWContraption::GetConnection(int i, Connection& connection) const {
    connection = Connection{};
    if (i < 0) return false;
    for (int inlet = 0; inlet < processor_->GetInletCount(); ++inlet) {
        const auto& sources = processor_->GetInlet(inlet).sources;
        // i counts across all inlets and is reduced by each inlet passed. With 2 sources on inlet
        // 0 and 3 on inlet 1, i = 3 fails here first, becomes 1, and then picks the second source
        // of inlet 1.
        if (static_cast<std::size_t>(i) < sources.Count()) {
            const MGDynSigPipe::Link* s = sources.Filled(static_cast<std::size_t>(i));
            connection = {inlet, s->source->GetOwner(), s->outlet};
            return true;
        }
        i -= static_cast<int>(sources.Count());
    }
    return false;
}

void SWContraption::GetPosition(int& x, int& y) const {
    x = formState_->GetNodeX();
    y = formState_->GetNodeY();
}

void SWContraption::SetPosition(int x, int y) { formState_->SetNodePosition(x, y); }

bool SWContraption::IsPresetStored(int i) const {
    // The range test must come first: -1 cast to size_t would index far outside the array.
    return IsSlot(i) && stored_[static_cast<std::size_t>(i)].load(std::memory_order_acquire);
}

const MGPreset* SWContraption::GetPreset(int i) const {
    return IsSlot(i) ? presets_[static_cast<std::size_t>(i)].get() : nullptr;
}

void SWContraption::SetDocumentModified() {
    if (SWDocument* d = SWDocument::Instance()) d->SetModified();
}

void SWContraption::ShowHelp() const { maker_.ShowHelp(); }

bool SWContraption::HasForm() const { return maker_.HasForm(); }
plat::EditorWindow* SWContraption::CreateForm() { return maker_.CreateForm(*this); }
void SWContraption::ShowForm() { formState_->ShowForm(); }
void SWContraption::ShowRequestedForm() { formState_->ShowRequestedForm(); }

void SWContraption::ShowRequestedForms(std::span<SWContraption* const> contraptions) {
    // Lives until the function returns, so every form opened by the loop falls into the same
    // batch.
    plat::EditorBatch batch;
    for (SWContraption* c : contraptions) c->ShowRequestedForm();
}

void SWContraption::NotifyPropertyChanged(MGProperty& property, bool now) {
    formState_->NotifyPropertyChanged(property, now);
}

void SWContraption::RefreshForm() { formState_->RefreshForm(); }

void SWContraption::SetStoredFlag(int i) {
    // The flag follows what the slot really holds, so storing, clearing, pasting and reading can
    // all share this call. The release pairs with the acquire in IsPresetStored.
    stored_[static_cast<std::size_t>(i)].store(presets_[static_cast<std::size_t>(i)]->HasValues(),
                                               std::memory_order_release);
}

void SWContraption::StorePreset(int i) {
    if (!IsSlot(i)) return;
    presets_[static_cast<std::size_t>(i)]->Store();
    SetStoredFlag(i);
    currentPreset_ = i;
    SetDocumentModified();
}

void SWContraption::RecallPreset(int i) {
    // Recalling the current slot returns before the lock and leaves the document unmarked. After a
    // hand edit ClearCurrentPreset has set -1, so the same slot can be recalled again to undo the
    // edit.
    if (!IsSlot(i) || i == currentPreset_) return;
    // A recall may replace texts that the processor reads while it runs (the spatialiser's
    // path), so it waits for the block under way.
    if (MGDynSigContext* context = processor_->GetContext()) {
        std::lock_guard<MGDynSigContext> lock(*context);
        presets_[static_cast<std::size_t>(i)]->Recall();
    } else {
        // Without a context there is no lock to take, and the values are written directly.
        presets_[static_cast<std::size_t>(i)]->Recall();
    }
    currentPreset_ = i;
    SetDocumentModified();
}

void SWContraption::ClearPreset(int i) {
    if (!IsSlot(i)) return;
    presets_[static_cast<std::size_t>(i)]->Clear();
    SetStoredFlag(i);
    // The live values stay as they are, but they no longer belong to a stored slot.
    if (currentPreset_ == i) currentPreset_ = -1;
    SetDocumentModified();
}

void SWContraption::ClearCurrentPreset() {
    // Always marks the document: every hand edit comes through here.
    currentPreset_ = -1;
    SetDocumentModified();
}

std::string SWContraption::PresetClipboardText(int i) const {
    if (!IsSlot(i)) return {};
    std::ostringstream os;
    proptext::Put(os, kPresetTag);
    proptext::Put(os, " ");
    proptext::Put(os, GetTypeName());
    proptext::Put(os, " ");
    // The preset text comes last, so PastePreset can hand everything after the type name's blank
    // to Read.
    presets_[static_cast<std::size_t>(i)]->Write(os);
    return os.str();
}

void SWContraption::CopyPreset(int i) {
    if (!IsSlot(i)) return;
    plat::Clipboard().SetText(PresetClipboardText(i));
}

void SWContraption::CutPreset(int i) {
    if (!IsSlot(i)) return;
    // The copy has to be made first, since ClearPreset empties the slot that it reads.
    CopyPreset(i);
    ClearPreset(i);
}

bool SWContraption::IsPresetTextOfThisType(std::string_view text) const {
    // The type name must be followed by a blank, so that the preset of a type
    // whose name merely begins with this one is refused.
    const std::string& type = GetTypeName();
    const std::size_t at = kPresetTag.size() + 1;
    // The size test guards both the substr at the type name, which throws beyond the end, and the
    // index after it. For a type "Gain", at is 8 and the blank must stand at index 12; "preset:
    // Gainer 1" has an 'e' there and is refused.
    return text.size() > at + type.size() && text.substr(0, kPresetTag.size()) == kPresetTag &&
           text.substr(at, type.size()) == type && text[at + type.size()] == ' ';
}

bool SWContraption::CanPastePreset() const {
    plat::ClipboardService& clipboard = plat::Clipboard();
    return clipboard.HasText() && IsPresetTextOfThisType(clipboard.GetText());
}

bool SWContraption::PastePreset(int i) {
    if (!IsSlot(i)) return false;
    plat::ClipboardService& clipboard = plat::Clipboard();
    if (!clipboard.HasText()) return false;
    // One copy of the text is both checked and parsed, so the two steps see the same content.
    const std::string text = clipboard.GetText();
    if (!IsPresetTextOfThisType(text)) return false;
    // Skips tag, separator, type name and blank: 7 + 1 + 4 + 1 = 13 characters for a type "Gain".
    std::istringstream is(text.substr(kPresetTag.size() + 1 + GetTypeName().size() + 1));
    presets_[static_cast<std::size_t>(i)]->Read(is);
    if (is.fail()) return false;
    SetStoredFlag(i);
    // Pasting fills the slot without touching the live values. Were i still current,
    // RecallPreset(i) would return early and the pasted values could not be applied.
    if (currentPreset_ == i) currentPreset_ = -1;
    SetDocumentModified();
    return true;
}

std::ostream& SWContraption::WriteToText(std::ostream& os) {
    using proptext::Put;
    Put(os, GetTypeName());
    Put(os, "\t");
    Put(os, name_);
    Put(os, "\t");
    processor_->WriteProperties(os);
    Put(os, "\t{ ");
    for (int i = 0; i < kPresetCount; ++i) {
        if (i > 0) Put(os, ", ");
        presets_[static_cast<std::size_t>(i)]->Write(os);
    }
    Put(os, " }{ }");
    formState_->WriteToText(os);
    Put(os, "\t");
    return os;
}

std::istream& SWContraption::ReadFromText(std::istream& is) {
    processor_->ReadProperties(is);
    // Whatever the properties hold now, even after a text that broke off, the
    // processor starts from them.
    processor_->Reset();
    currentPreset_ = -1;
    if (!is) return is;

    char c;
    if (!proptext::OpenBraces(is, c)) return is;
    if (c != '}') {
        // This character already belongs to the first preset, so it goes back for Read to see.
        is.putback(c);
        // Twenty presets, each followed by "," or the closing "}". A block that
        // closes early leaves the remaining slots empty; extra presets are
        // read and dropped.
        MGPreset extra(processor_->GetPropertyTable());
        for (int i = 0;; ++i) {
            // The index is checked before the array is used: the 21st preset, i = 20, goes into
            // extra, which keeps the stream in step without writing past the last slot.
            MGPreset& target = i < kPresetCount ? *presets_[static_cast<std::size_t>(i)] : extra;
            target.Read(is);
            if (!is || !proptext::GetNonBlank(is, c)) return is;
            // Also corrects the flag of a slot that held values before and was read as empty.
            if (i < kPresetCount) SetStoredFlag(i);
            if (c == '}') break;
            if (c != ',') {
                is.setstate(std::ios::failbit);
                return is;
            }
        }
    }
    char open, close;
    if (!proptext::GetNonBlank(is, open) || !proptext::GetNonBlank(is, close)) return is;
    // Matches the "{ }" that WriteToText puts after the presets; blanks between the braces are
    // skipped, anything else fails the stream.
    if (open != '{' || close != '}') {
        is.setstate(std::ios::failbit);
        return is;
    }
    return formState_->ReadFromText(is);
}
