#include "platform/shell/VolumeControl.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace plat {

bool MixerDeviceExists() {
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}

void LaunchVolumeControl() {
    // The shell starts the mixer in the background and leaves at once, so the
    // mixer belongs to no one here and leaves no zombie when it ends.
    static const char script[] =
        "if command -v pavucontrol >/dev/null; then pavucontrol & "
        "elif command -v qasmixer >/dev/null; then qasmixer & "
        "elif command -v x-terminal-emulator >/dev/null; then x-terminal-emulator -e alsamixer & fi";
    char sh[] = "/bin/sh", dashC[] = "-c";
    char* argv[] = {sh, dashC, const_cast<char*>(script), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, sh, &fa, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&fa);
}

}  // namespace plat
