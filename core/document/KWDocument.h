#pragma once
// The generic document flow: path, title and modified flag, and New, Open,
// Save, Save As, Revert and close over the document's own Clear, Read and
// Write. Each flow returns whether the views must be refreshed.
//
// User-interface thread; the modified flag may be set from any thread.
#include <atomic>
#include <string>

#include "core/document/KWDocumentDialogs.h"

class KWDocument {
public:
    explicit KWDocument(KWDocumentDialogs& dialogs) : dialogs_(&dialogs) {}
    virtual ~KWDocument() = default;
    KWDocument(const KWDocument&) = delete;
    KWDocument& operator=(const KWDocument&) = delete;

    // Empty for an untitled document.
    const std::string& GetPath() const { return path_; }
    bool IsUntitled() const { return path_.empty(); }
    // Empty for an untitled document; otherwise the file name without its
    // folder and without its last extension.
    std::string GetTitle() const;
    bool IsModified() const { return modified_.load(std::memory_order_relaxed); }
    void SetModified() { modified_.store(true, std::memory_order_relaxed); }
    // canSave: modified or untitled; canRevert: modified and titled.
    void GetCommandStates(bool& canSave, bool& canRevert) const;

    bool New();
    bool Open();
    bool OpenPath(const std::string& path);
    bool Save();
    bool SaveAs();
    // True whenever the document changed: also after a failed read that
    // cleared it (it is then untitled).
    bool Revert();
    bool CanClose();

    KWDocumentDialogs& GetDialogs() const { return *dialogs_; }

protected:
    virtual void Clear() = 0;
    // changed: the document was cleared (and maybe partly read) even though
    // the read failed.
    virtual bool Read(const std::string& path, bool& changed) = 0;
    virtual bool Write(const std::string& path) = 0;

private:
    // The save question: true to go on.
    bool SaveChangesFirst();
    bool ReadAndAdopt(const std::string& path);
    void Adopt(const std::string& path);

    KWDocumentDialogs* dialogs_;
    std::string path_;
    std::atomic<bool> modified_{false};
};
