#pragma once
// Help: the contents, or the page of a context number. Without a help viewer
// the requests are recorded, so that tests can see them.
#include <mutex>
#include <vector>

namespace plat {

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void ShowContents() = 0;
    virtual void ShowContext(int context) = 0;
};

HelpService& Help();
void InstallHelp(HelpService* service);

class RecordingHelp : public HelpService {
public:
    static constexpr int kContents = -1;
    void ShowContents() override;
    void ShowContext(int context) override;
    std::vector<int> requests();  // kContents for a contents request

private:
    std::mutex m_;
    std::vector<int> requests_;
};

class ScopedHelp {
public:
    explicit ScopedHelp(HelpService& s);
    ~ScopedHelp();
    ScopedHelp(const ScopedHelp&) = delete;
    ScopedHelp& operator=(const ScopedHelp&) = delete;

private:
    HelpService* previous_;
};

}  // namespace plat
