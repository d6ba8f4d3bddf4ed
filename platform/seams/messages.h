#pragma once
// Message boxes, as the core and the windows ask for them. The windows install
// the real service at start-up; tests install a ScriptedMessages.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Warning, Stop };
enum class MsgResult { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgResult Show(const std::string& caption, const std::string& text,
                           MsgButtons buttons, MsgIcon icon) = 0;
};

// The service in use; never null (a quiet ScriptedMessages until one is installed).
MessageService& Messages();
// Installs a service (not owned); nullptr goes back to the quiet default.
void InstallMessages(MessageService* service);

// Records every box and answers from a script; with the script used up it
// answers the first button (Ok or Yes).
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        std::string caption, text;
        MsgButtons buttons;
        MsgIcon icon;
    };
    MsgResult Show(const std::string& caption, const std::string& text,
                   MsgButtons buttons, MsgIcon icon) override;
    void Answer(MsgResult r);
    std::vector<Shown> shown() const;
    void clear();

private:
    mutable std::mutex m_;
    std::deque<MsgResult> answers_;
    std::vector<Shown> shown_;
};

// Installs a service for the lifetime of the object, then restores the previous one.
class ScopedMessages {
public:
    explicit ScopedMessages(MessageService& s);
    ~ScopedMessages();
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

private:
    MessageService* previous_;
};

}  // namespace plat
