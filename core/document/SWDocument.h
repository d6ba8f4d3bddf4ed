#pragma once
// The single document: the patch. It owns the signal graph and the windows'
// application data, makes, joins, separates and deletes contraptions under the
// graph locks (SWGraphLocks), keeps the tempo clock, and reads and writes the
// ".swh" document text.
//
// User-interface thread, except ProcessBlock and the clock, which the engine
// uses on the audio thread under the graph locks.
#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/KWDocument.h"
#include "core/document/SWDocAppData.h"
#include "core/document/SWDocumentDialogs.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/files/BinaryFile.h"

class SWContraption;

class SWDocument : public KWDocument {
public:
    static constexpr const char* kMessageCaption = "Sablewire";
    static constexpr const char* kReadErrorCaption = "Error Reading Document";
    // Only regular files are read as documents, and none larger than this; each refusal is
    // told after the reader's "cannot open" text.
    static constexpr std::size_t kMaxDocumentBytes = std::size_t(128) << 20;
    static constexpr const char* kNotAFileReason = plat::kNotAFileReason;
    static constexpr const char* kTooLargeReason = "It is larger than 128 MB, more than any document holds.";
    // What a maker that refuses a contraption of a document file being opened
    // adds to its message: the document then opens untitled.
    static constexpr const char* kOpenedWithoutItNote =
        "The document has been opened without it, as an untitled document, so that saving it cannot replace "
        "the original file.";

    // Makes the single document when there is none; appData (owned) may be
    // none, and then no application-data sections are written or read.
    static SWDocument* CreateInstance(SWDocumentDialogs& dialogs, std::unique_ptr<SWDocAppData> appData);
    // The single document, or none.
    static SWDocument* Instance();
    // Deletes every contraption (last made first), the graph and the
    // application data, and ends the I/O port pool and the contraption factory.
    ~SWDocument() override;

    // Types.
    int GetMakerCount() const;
    bool GetMakerInfo(int i, std::string& typeName, std::string& category) const;
    bool CanCreate(int i) const;

    // Makes a contraption and attaches it to the graph; none when the maker
    // made none or the index is out of range. An unknown type raises
    // SWUnknownContraptionTypeError after the locks are released. The maker
    // prepares (SWContraptionMaker::Prepare) before the locks are taken.
    SWContraption* CreateContraption(int makerIndex);
    SWContraption* CreateContraptionByType(std::string_view typeName, std::string_view requestedName = {});
    // Reads one contraption line into the graph; none when none was made.
    SWContraption* ReadContraption(std::istream& is);
    void DeleteContraption(SWContraption* contraption);
    // Many graph changes in a row (reading a document, deleting a selection) rebuild the
    // processing order once, when the last hold ends, instead of after each change. Each
    // change still takes the graph locks by itself, and the hold takes them at both ends.
    // Meanwhile the audio goes on in the order it had, less what was removed.
    class OrderHold {
    public:
        explicit OrderHold(SWDocument& document);
        ~OrderHold();
        OrderHold(const OrderHold&) = delete;
        OrderHold& operator=(const OrderHold&) = delete;

    private:
        MGDynSigContext& context_;
    };
    // False, with nothing changed, for an index out of range.
    bool Connect(SWContraption& source, int outlet, SWContraption& destination, int inlet);
    bool Disconnect(SWContraption& source, int outlet, SWContraption& destination, int inlet);
    int GetContraptionCount() const;
    SWContraption* GetContraption(int i) const;

    MGDynSigContext& GetContext() { return *context_; }
    void Reset();
    void ProcessBlock();

    // The clock. Only SetTempo marks the document modified; the engine sets
    // the tempo it follows from MIDI clock on the context directly.
    void StartClock() { context_->StartClock(); }
    void StopClock() { context_->StopClock(); }
    bool IsClockRunning() const { return context_->IsClockRunning(); }
    double GetClockPosition() const { return context_->GetClockPosition(); }
    void SetClockPosition(double ticks) { context_->SetClockPosition(ticks); }
    double GetSamplesPerTick() const { return context_->GetSamplesPerTick(); }
    double GetTempo() const { return context_->GetTempo(); }
    // A value that is not finite or not above 0 is refused (false); any other
    // is held within 1..999 beats per minute.
    bool SetTempo(double bpm);

    // True while a document file is read (Open, Reopen, Revert): a contraption
    // that cannot be made then leaves the document untitled.
    bool IsOpeningFile() const { return openingFile_; }

    SWDocAppData* GetAppData() const { return appData_.get(); }
    SWDocumentDialogs& GetDocDialogs() const { return docDialogs_; }

    // The whole document text, as Write saves it.
    std::string WriteToString();
    // Reads a document text as Read does (the path only names it in messages).
    bool ReadFromString(std::string text, bool& changed);

protected:
    void Clear() override;
    bool Read(const std::string& path, bool& changed) override;
    bool Write(const std::string& path) override;

private:
    SWDocument(SWDocumentDialogs& dialogs, std::unique_ptr<SWDocAppData> appData);
    void DeleteAllContraptions();

    SWDocumentDialogs& docDialogs_;
    std::unique_ptr<MGDynSigContext> context_;
    std::unique_ptr<SWDocAppData> appData_;
    bool openingFile_ = false;
};
