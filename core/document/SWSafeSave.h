#pragma once
// Saving a file so that a failure never costs the old one: the text goes to a
// temporary file in the same folder, every write is checked, the file is
// flushed to the disk and only then renamed over the old one.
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
