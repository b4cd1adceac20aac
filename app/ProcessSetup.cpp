#include "ProcessSetup.h"

#include <csignal>

#include "Application.h"

namespace {
// A write into a pipe nobody reads any more fails with EPIPE, and one beyond
// the file-size limit with EFBIG, instead of ending the program. A handler
// rather than "ignore": a program started from here gets a handled signal
// back at its default, an ignored one would stay ignored. (Qt's socket code
// sets SIGPIPE to "ignore" by itself at its first write to a controller; the
// program starts no program, so nothing inherits that.)
void OnFailedWrite(int) {}
}  // namespace

void SetUpProcess() {
    struct sigaction failedWrite {};
    failedWrite.sa_handler = OnFailedWrite;
    sigemptyset(&failedWrite.sa_mask);
    failedWrite.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &failedWrite, nullptr);
    ::sigaction(SIGPIPE, &failedWrite, nullptr);
    Application::QuitOnSignals({SIGTERM, SIGINT, SIGHUP});
}
