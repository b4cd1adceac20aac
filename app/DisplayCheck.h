#pragma once

// Without a display, Qt's platform plugin cannot start and aborts the program
// ("no Qt platform plugin could be initialized", a core dump). The program
// finds that out first and says so, with how to run it without a display
// (offscreen, or under a virtual X server), and exits with 1. A display is
// there when a platform is chosen (QT_QPA_PLATFORM, or -platform on the
// command line) or the session names one (DISPLAY, WAYLAND_DISPLAY). It only
// reads the environment and the command line, before the runtime is made.
void ExitUnlessADisplayIsNamed(int argc, char** argv);

// A display that is named but cannot be reached (no X server at DISPLAY, a
// dropped forwarding) is found only when the runtime starts: while it lives,
// the platform plugin's failure ends the program with the same advice and
// exit code 1, not Qt's abort. Every other message goes on to the handler
// that was in place.
class DisplayFailureExit {
public:
    DisplayFailureExit(int argc, char** argv);
    ~DisplayFailureExit();
    DisplayFailureExit(const DisplayFailureExit&) = delete;
    DisplayFailureExit& operator=(const DisplayFailureExit&) = delete;
};
