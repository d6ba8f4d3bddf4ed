/*
 * Builds the MIME package and desktop entry texts, writes them with an optional icon below a data
 * folder, and runs the system tools that index them. Each value is escaped for the format it lands
 * in. WriteDesktopFileType must come before RefreshDesktopDatabases, since the tools index what is
 * on disk.
 */
#include "platform/shell/DesktopFileType.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/BinaryFile.h"

extern char** environ;

namespace fs = std::filesystem;

namespace plat {

namespace {

std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A desktop entry's string value: no line breaks, backslash escaped.
std::string EntryValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Anything but a complete read counts as different, so a missing or unreadable file leads to a
// write.
bool SameContent(const fs::path& p, const std::string& bytes) {
    std::string have;
    int error = 0;
    return ReadRegularFile(p.string(), bytes.size(), have, error) == ReadWholeResult::Read && have == bytes;
}

// Writes a temporary file and renames it over the target, so a reader sees the old bytes or the
// new ones, never a part. `changed` is only ever set, not cleared, which lets one flag collect the
// result of several calls.
bool WriteFile(const fs::path& p, const std::string& bytes, bool& changed) {
    if (SameContent(p, bytes)) return true;
    std::error_code ec;
    // The error is not looked at here: if the folder is still missing, mkstemp fails.
    fs::create_directories(p.parent_path(), ec);
    // The temporary sits in the target's own folder because rename cannot cross file systems.
    std::string tmpl = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = true;
    const char* d = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, d, left);
        // A signal before any byte was written is no failure. A short write advances d and goes
        // round again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else d += n, left -= static_cast<std::size_t>(n);
    }
    // mkstemp creates the file readable by its owner alone; 0644 lets others read it too.
    if (ok && fchmod(fd, 0644) != 0) ok = false;
    // Closed even after a failed write, to free the descriptor; close can itself report a late
    // write error.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmpl.c_str(), p.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmpl.c_str());
    if (ok) changed = true;
    return ok;
}

// Searches PATH for the program and waits for it to end. A failed start and the exit status are
// both ignored, so callers learn nothing of the outcome.
void RunQuietly(const char* program, const std::string& arg) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string prog = program;
    char* argv[] = {prog.data(), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, &fa, nullptr, argv, environ) == 0) {
        int status = 0;
        // Repeats when a signal interrupts the wait, as the child would otherwise stay unreaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&fa);
}

}  // namespace

// Applies three layers in order: quoting, doubling of '%', then the entry's own escaping. The path
// /opt/a$b becomes "/opt/a\$b" with its quotes, and finally "/opt/a\\$b". Another order would
// escape the wrong characters.
std::string DesktopExecArgument(const std::string& path) {
    // An empty path is quoted too, so that it remains an argument, "", instead of vanishing.
    bool quote = path.empty();
    for (char c : path)
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string_view::npos) quote = true;
    std::string arg;
    if (!quote) {
        arg = path;
    } else {
        arg = "\"";
        for (char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
            arg += c;
        }
        arg += '"';
    }
    // Field codes start with '%'; a literal one is doubled. Then the value's
    // own escaping doubles every backslash.
    std::string out;
    for (char c : arg) {
        if (c == '%') out += "%%";
        else out += c;
    }
    return EntryValue(out);
}

std::string MimePackageText(const DesktopFileType& t) {
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    s += "  <mime-type type=\"" + XmlEscape(t.mimeType) + "\">\n";
    s += "    <comment>" + XmlEscape(t.description) + "</comment>\n";
    s += "    <sub-class-of type=\"text/plain\"/>\n";
    s += "    <icon name=\"" + XmlEscape(t.appId) + "\"/>\n";
    // The extension must bring its own dot: ".swh" gives the pattern "*.swh".
    s += "    <glob pattern=\"*" + XmlEscape(t.extension) + "\"/>\n";
    s += "  </mime-type>\n";
    s += "</mime-info>\n";
    return s;
}

std::string DesktopEntryText(const DesktopFileType& t) {
    std::string s;
    s += "[Desktop Entry]\n";
    s += "Type=Application\n";
    s += "Name=" + EntryValue(t.appName) + "\n";
    // %f is added after the escaping, which would turn it into a literal %%f. The desktop replaces
    // it with the file to open.
    s += "Exec=" + DesktopExecArgument(t.executable) + " %f\n";
    s += "Icon=" + EntryValue(t.appId) + "\n";
    s += "Terminal=false\n";
    s += "Categories=AudioVideo;Audio;\n";
    s += "MimeType=" + EntryValue(t.mimeType) + ";\n";
    return s;
}

bool WriteDesktopFileType(const DesktopFileType& t, const fs::path& data, bool& changed) {
    changed = false;
    bool ok = WriteFile(data / "mime" / "packages" / (t.appId + ".xml"), MimePackageText(t), changed);
    // `&& ok` stands after the call, so this file is still written when the one before failed.
    ok = WriteFile(data / "applications" / (t.appId + ".desktop"), DesktopEntryText(t), changed) && ok;
    if (!t.iconPng.empty()) {
        std::string png(t.iconPng.begin(), t.iconPng.end());
        ok = WriteFile(data / "icons" / "hicolor" / "32x32" / "apps" / (t.appId + ".png"), png, changed) && ok;
    }
    return ok;
}

void RefreshDesktopDatabases(const fs::path& data) {
    // The tool takes the mime folder itself and finds the packages folder inside it.
    RunQuietly("update-mime-database", (data / "mime").string());
    RunQuietly("update-desktop-database", (data / "applications").string());
}

}  // namespace plat
