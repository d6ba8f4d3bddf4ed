#pragma once
// Saving a file so that a failure never costs the old one: the text goes to a
// temporary file in the same folder, every write is checked, the file is
// flushed to the disk and only then renamed over the old one. Documents are
// saved so, and so is an export of a wave file.
//
// The rename needs only the folder's permission, so a save would replace a file
// that a plain write may not touch. A file the user made read-only is refused
// as a plain write would refuse it: when the running user may not write it, or
// when it has no write permission for anyone (so that a privileged user, who
// may write anything, does not undo the user's choice either).
//
// What a plain write keeps is kept: the new file gets the old one's owner,
// group and permissions where the system allows (root can give a file back to
// its owner; another user's save makes the file the saver's, with the old
// group where it is one of theirs), and a symbolic link, dangling or not, is
// written through, so the link stays and the file it names is saved. Only a
// regular file is replaced: a pipe, a device, a socket or a folder is refused.
// A second hard link to the file keeps the old text (the rename makes a new file).
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

class SWSafeSave {
public:
    // The system calls a save makes, so that tests can make any of them fail.
    // Each reports a failure as the system calls do (-1 and errno).
    struct Ops {
        int (*makeTemp)(char* pathTemplate);
        ssize_t (*write)(int fd, const void* data, std::size_t bytes);
        int (*sync)(int fd);
        int (*close)(int fd);
        int (*rename)(const char* from, const char* to);
    };

    // True when the text is in the file. Otherwise the file is as it was, no
    // temporary file is left, and error holds the system's reason.
    static bool Save(const std::string& path, std::string_view text, std::string& error);

    // Whether a save to path can go ahead: the file, when it is there, is a regular file that
    // may be written (see above), and the folder may take the
    // temporary file. Otherwise false with the reason in error. Lets a caller refuse before a
    // long job rather than after it.
    static bool MayReplace(const std::string& path, std::string& error);

    // A save of what is too large to hold in memory (a wave file): the temporary file,
    // made beside the target with the target's permissions, is written through its own path
    // and then committed. Until Commit succeeds the target is as it was; a temporary file
    // that is not committed is removed when this goes.
    class Temporary {
    public:
        explicit Temporary(const std::string& path);
        ~Temporary();
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;

        // False when the temporary file could not be made (Error says why).
        bool IsOpen() const { return fd_ >= 0; }
        const std::string& Path() const { return temp_; }
        const std::string& Error() const { return error_; }
        // Writes through the temporary file's own descriptor; false (Error says why) when
        // not all of it was written.
        bool Write(std::string_view bytes);
        // Flushes the temporary file to the disk and renames it over the target. False,
        // with the reason in Error, leaves the target as it was.
        bool Commit();

    private:
        bool Fail(int code);

        std::string target_;
        std::string folder_;
        std::string temp_;
        std::string error_;
        int fd_ = -1;
        bool committed_ = false;
    };

    static const Ops& SystemOps();
    // Installs other operations (nullptr: the system's) for the lifetime of the object.
    class ScopedOps {
    public:
        explicit ScopedOps(const Ops& ops);
        ~ScopedOps();
        ScopedOps(const ScopedOps&) = delete;
        ScopedOps& operator=(const ScopedOps&) = delete;

    private:
        const Ops* previous_;
    };
};
