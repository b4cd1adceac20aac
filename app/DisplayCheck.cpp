#include "DisplayCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool ChoosesAPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}
}  // namespace

void ExitUnlessADisplayIsNamed(int argc, char** argv) {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ||
        ChoosesAPlatform(argc, argv))
        return;
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "veltrane";
    std::fprintf(stderr,
                 "%s: no display: DISPLAY and WAYLAND_DISPLAY are not set.\n"
                 "Start it in a desktop session, or without a display: offscreen (nothing is "
                 "shown)\n"
                 "    QT_QPA_PLATFORM=offscreen %s\n"
                 "or under a virtual X server\n"
                 "    xvfb-run -a %s\n",
                 program, program, program);
    std::exit(EXIT_FAILURE);
}
