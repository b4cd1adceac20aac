#pragma once

// Without a display, Qt's platform plugin cannot start and aborts the program
// ("no Qt platform plugin could be initialized", a core dump). The program
// finds that out first and says so, with how to run it without a display
// (offscreen, or under a virtual X server), and exits with 1. A display is
// there when a platform is chosen (QT_QPA_PLATFORM, or -platform on the
// command line) or the session names one (DISPLAY, WAYLAND_DISPLAY). It only
// reads the environment and the command line, before the runtime is made.
void ExitUnlessADisplayIsNamed(int argc, char** argv);
