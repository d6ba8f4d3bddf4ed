#pragma once
// Clipboard text. The windows install the system clipboard at start-up; until
// then (and in tests) an in-memory clipboard stands in.
#include <mutex>
#include <string>

namespace plat {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual bool HasText() = 0;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

ClipboardService& Clipboard();
void InstallClipboard(ClipboardService* service);

class MemoryClipboard : public ClipboardService {
public:
    bool HasText() override;
    std::string GetText() override;
    void SetText(const std::string& text) override;
    void Clear();

private:
    std::mutex m_;
    bool has_ = false;
    std::string text_;
};

class ScopedClipboard {
public:
    explicit ScopedClipboard(ClipboardService& s);
    ~ScopedClipboard();
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

private:
    ClipboardService* previous_;
};

}  // namespace plat
