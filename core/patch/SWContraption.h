#pragma once
// One node of the user's patch: a signal processor with everything the
// application keeps around it: its type (maker), a unique instance name, 20
// preset slots, the MIDI controller table and the layout record.
//
// User-interface thread, except NotifyPropertyChanged (MIDI thread, now
// false) and the lock-free queries IsPresetStored and GetCurrentPreset.
#include <array>
#include <atomic>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/signal/MGPreset.h"

namespace plat {
class EditorWindow;
}
class KWPatcherNode;
class MGProperty;
class MGSignalProcessor;
class SWContraptionMaker;
class SWPropControllerTable;
class TContraptionFormState;

class SWContraption {
public:
    static constexpr int kPresetCount = 20;

    // One incoming connection.
    struct Connection {
        int inlet = -1;
        SWContraption* source = nullptr;  // the source pipe's owner
        int outlet = -1;
    };

    // Takes the processor (deleted with the contraption when owned), names
    // the contraption through its maker (an empty requested name means none)
    // and enters it into the factory's live list.
    SWContraption(SWContraptionMaker& maker, std::string_view requestedName, MGSignalProcessor* processor,
                  bool ownsProcessor);
    // Controllers go first, so no MIDI message reaches a contraption half gone;
    // then the factory entry, the name, the editor, the presets and the
    // processor (detached from its graph first; a processor not owned is only
    // detached from this contraption).
    virtual ~SWContraption();
    SWContraption(const SWContraption&) = delete;
    SWContraption& operator=(const SWContraption&) = delete;

    SWContraptionMaker& GetMaker() const { return maker_; }
    const std::string& GetTypeName() const;
    const std::string& GetName() const { return name_; }
    MGSignalProcessor* GetProcessor() const { return processor_; }
    bool OwnsProcessor() const { return ownsProcessor_; }
    SWPropControllerTable* GetControllerTable() const { return controllerTable_.get(); }
    TContraptionFormState& GetFormState() const { return *formState_; }

    // The patcher box that shows the contraption; the main window sets it.
    KWPatcherNode* GetNode() const { return node_; }
    void SetNode(KWPatcherNode* node) { node_ = node; }

    int GetInletCount() const;
    int GetOutletCount() const;
    // Incoming connections, inlet by inlet, within an inlet in connection order.
    int GetConnectionCount() const;
    // False (and an empty record) for i out of range.
    bool GetConnection(int i, Connection& connection) const;

    void GetPosition(int& x, int& y) const;
    void SetPosition(int x, int y);

    // -1 for none.
    int GetCurrentPreset() const { return currentPreset_.load(std::memory_order_relaxed); }
    // False for i outside 0..19.
    bool IsPresetStored(int i) const;
    const MGPreset* GetPreset(int i) const;

    // Marks the single document modified.
    void SetDocumentModified();
    void ShowHelp() const;

    bool HasForm() const;
    plat::EditorWindow* CreateForm();
    void ShowForm();
    // Tells an open editor that a property changed: at once (now, user-
    // interface thread) or only marked as pending (MIDI thread).
    void NotifyPropertyChanged(MGProperty& property, bool now);
    void RefreshForm();
    // Opens the editor that a document line asked for (see TContraptionFormState).
    void ShowRequestedForm();
    // The same for each of these in turn, placed in the properties pane as one
    // batch (a document or a paste that brings many editors open).
    static void ShowRequestedForms(std::span<SWContraption* const> contraptions);

    // Presets. A slot outside 0..19 does nothing; every change of a slot or of
    // the current preset marks the document modified.
    void StorePreset(int i);
    // Nothing when i is already current; an empty slot changes no value. Takes the
    // signal-context lock while it writes the values.
    void RecallPreset(int i);
    void ClearPreset(int i);
    void ClearCurrentPreset();
    void CopyPreset(int i);
    void CutPreset(int i);
    bool CanPastePreset() const;
    // False when the clipboard holds no preset of this type or its values
    // cannot be read; the slot is then unchanged.
    bool PastePreset(int i);
    // "preset: " + type name + " " + the preset text.
    std::string PresetClipboardText(int i) const;
    // Whether text is a preset of this type: "preset:", any one character, the
    // type name and a blank.
    bool IsPresetTextOfThisType(std::string_view text) const;

    // The contraption's part of a document line, from the type name to the
    // final TAB.
    std::ostream& WriteToText(std::ostream& os);
    // The rest of a document line after the two names. A damaged text leaves
    // the stream failed; what was read before stays.
    std::istream& ReadFromText(std::istream& is);

private:
    friend class SWContraptionFactory;
    void SetStoredFlag(int i);
    static bool IsSlot(int i) { return i >= 0 && i < kPresetCount; }

    KWPatcherNode* node_ = nullptr;
    SWContraptionMaker& maker_;
    std::unique_ptr<TContraptionFormState> formState_;
    MGSignalProcessor* processor_;
    bool ownsProcessor_;
    std::unique_ptr<SWPropControllerTable> controllerTable_;
    std::string name_;
    int instanceNumber_ = 0;
    std::size_t listedAt_ = 0;  // where the factory lists the live contraptions
    std::array<std::unique_ptr<MGPreset>, kPresetCount> presets_;
    // Mirrors of the slots' state that the MIDI thread may read.
    std::array<std::atomic<bool>, kPresetCount> stored_{};
    std::atomic<int> currentPreset_{-1};
};
