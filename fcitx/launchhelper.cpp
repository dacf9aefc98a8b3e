#include "launchhelper.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fixed at build time; the tests build a copy of the addon that points here
// at a throwaway directory.
#ifndef MIRVEK_HELPER_DIR
#define MIRVEK_HELPER_DIR "/usr/lib/fcitx5/mirvek"
#endif

namespace mirvek {

namespace {

// Hands the window that had the focus to the voice companion, so that it
// knows where to type.
void exportFocusedWindow() {
    FILE *pipe = popen("xdotool getwindowfocus 2>/dev/null", "r");
    if (!pipe) {
        return;
    }
    char line[64] = {};
    if (fgets(line, sizeof(line), pipe)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] != '\0') {
            setenv("MIRVEK_VOICE_TARGET_WID", line, 1);
        }
    }
    pclose(pipe);
}

std::string helperPath(const std::string &program) {
    return std::string(MIRVEK_HELPER_DIR) + "/" + program;
}

} // namespace

bool helperInstalled(const std::string &program) {
    return access(helperPath(program).c_str(), X_OK) == 0;
}

void launchHelper(const std::string &program, const char *argument) {
    const std::string path = helperPath(program);
    const bool voice = program == "mirvek_voice";
    const pid_t child = fork();
    if (child < 0) {
        return;
    }
    if (child == 0) {
        // The intermediate child exits right after starting the program, so
        // the program is adopted by init and never lingers as a zombie of
        // the daemon, which does not wait for it.
        if (fork() != 0) {
            _exit(0);
        }
        setsid();
        if (voice) {
            exportFocusedWindow();
        }
        execl(path.c_str(), path.c_str(), argument, static_cast<char *>(nullptr));
        _exit(127);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace mirvek
