#pragma once
// The program's own help for a test: the pages where the build installs them
// beside the executable, the table of help contexts, and the help window
// behind the help seam.
#include <filesystem>
#include <map>
#include <string>

#include "app/HelpContexts.h"
#include "platform/forms/Forms.h"
#include "platform/forms/HelpForm.h"
#include "platform/forms/HtmlView.h"
#include "platform/forms/QtServices.h"
#include "platform/seams/help.h"

namespace helpkit {

class ProgramHelp {
public:
    ProgramHelp() : file_(Application->HelpFile()), contexts_(Application->HelpContexts()) {
        Application->SetHelpFile(std::string(SW_HELP_DIR) + "/" + sw::kHelpContentsPage);
        Application->SetHelpContexts(sw::HelpContextPages());
    }
    ~ProgramHelp() {
        Application->SetHelpFile(file_);
        Application->SetHelpContexts(contexts_);
    }
    ProgramHelp(const ProgramHelp&) = delete;
    ProgramHelp& operator=(const ProgramHelp&) = delete;

    // The page the help window shows: its file name, and "#anchor" when it
    // was shown at one; "" before any.
    std::string Shown() const {
        THelpForm* w = help.Window();
        if (!w || !w->Visible()) return {};
        const std::string anchor = w->View->Anchor();
        return std::filesystem::path(w->CurrentFile()).filename().string() + (anchor.empty() ? "" : "#" + anchor);
    }
    std::string Text() const { return help.Window() ? help.Window()->View->Text() : std::string(); }

    plat::QtHelp help;

private:
    std::string file_;
    std::map<int, std::string> contexts_;
    plat::ScopedHelp use_{help};
};

}  // namespace helpkit
