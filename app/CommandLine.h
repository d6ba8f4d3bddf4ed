#pragma once
// The program's command line: at most one document and the start switches.
// An argument is a switch only when it is one of the switch names after a '/'
// (compared without regard to case); anything else is the document, but for
// an argument written like a switch ("/FOO": '/' and no further '/') that
// names no file, which is reported as a bad parameter. So "/startdacs" is a
// switch, "/home/u/song.swh" and an existing "/song.swh" are documents.
#include <functional>
#include <string>
#include <vector>

struct SWCommandLineOptions {
    std::string documentPath;  // empty when none
    bool startAudio = false;   // /STARTDACS
    bool startInput = false;   // /STARTADCS: accepted, nothing reads it
    bool startClock = false;   // /STARTCLOCK
};

// Parses the arguments after the program name. A bad argument is reported
// (ReportBadCommandLineParameter) and ends the parsing; what was parsed
// before it stays. The start flags count only with /STARTDACS.
void ParseCommandLine(const std::vector<std::string>& args, SWCommandLineOptions& options);
// The same, asking `isFile` whether an argument written like a switch names a
// file instead of the file system (so a test needs no file at the root).
void ParseCommandLine(const std::vector<std::string>& args, SWCommandLineOptions& options,
                      const std::function<bool(const std::string&)>& isFile);
// "Bad command line parameter number <index>: "<argument>"" in a box of its
// own; index counts from 1.
void ReportBadCommandLineParameter(int index, const std::string& argument);
// The path as the program keeps it: made absolute, so that it still names
// the same file from the recent-files list after the working folder changed.
std::string ExpandLongPathName(const std::string& path);
