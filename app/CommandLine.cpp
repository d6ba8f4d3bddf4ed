/*
 * Turns the program's arguments into an SWCommandLineOptions record in one pass from left to
 * right. Switches are gathered in local flags and become options only after the loop, so their
 * order does not matter, and flags seen before a bad argument are still applied. The two-argument
 * ParseCommandLine hands the file-system check IsFile to the other one, which holds the logic.
 */
#include "app/CommandLine.h"

#include <filesystem>

#include "platform/seams/messages.h"

namespace {
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Written as a switch: '/' and no further '/'.
bool LooksLikeSwitch(const std::string& arg) {
    // The search starts past the leading slash: "/foo" has no other and is a switch, "/home/a.swh"
    // has one and is a path.
    return !arg.empty() && arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

bool IsFile(const std::string& path) {
    // With an error_code the check does not throw; a path that cannot be examined gives false.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

void ReportBadCommandLineParameter(int index, const std::string& argument) {
    plat::Messages().Show("Sablewire Command Line Error",
                          "Bad command line parameter number " + std::to_string(index) + ": \"" + argument + "\"",
                          plat::MsgButtons::Ok, plat::MsgIcon::None);
}

std::string ExpandLongPathName(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    // The normalising works on the text alone: /home/u/../a.swh becomes /home/a.swh. On failure
    // the path comes back as given.
    return ec ? path : abs.lexically_normal().string();
}

void ParseCommandLine(const std::vector<std::string>& args, SWCommandLineOptions& options) {
    ParseCommandLine(args, options, IsFile);
}

void ParseCommandLine(const std::vector<std::string>& args, SWCommandLineOptions& options,
                      const std::function<bool(const std::string&)>& isFile) {
    // Nothing of an earlier parse may survive in the caller's record.
    options = SWCommandLineOptions{};
    bool dacs = false, adcs = false, clock = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const int index = static_cast<int>(i) + 1;
        bool bad = false;
        const std::string name = LooksLikeSwitch(arg) ? Upper(arg.substr(1)) : std::string();
        if (name == "STARTDACS") {
            dacs = true;
        } else if (name == "STARTADCS") {
            adcs = true;
        } else if (name == "STARTCLOCK") {
            clock = true;
        } else if (LooksLikeSwitch(arg) && !isFile(arg)) {
            // An unknown switch, unless it names a document at the root.
            bad = true;
        } else if (!options.documentPath.empty()) {
            // A second document is refused and the first one kept.
            bad = true;
        } else {
            options.documentPath = ExpandLongPathName(arg);
        }
        if (bad) {
            ReportBadCommandLineParameter(index, arg);
            break;
        }
    }
    if (dacs) {
        options.startAudio = true;
        options.startInput = adcs;
        options.startClock = clock;
    }
}
