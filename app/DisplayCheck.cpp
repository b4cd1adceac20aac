/*
 * Catches a missing or unreachable display before Qt aborts, prints the same advice each time and
 * exits with EXIT_FAILURE. ExitUnlessADisplayIsNamed only inspects the environment and arguments,
 * so it can run before any runtime exists. DisplayFailureExit shares two file-scope variables with
 * its handler: the constructor fills them, the handler reads them, and the destructor puts the
 * saved handler back.
 */
#include "DisplayCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {
// An empty value counts as unset, so DISPLAY="" does not count as a named display.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Only the bare flag matches, so a joined form such as "-platform=xcb" is not recognised.
bool ChoosesAPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

const char* ProgramName(int argc, char** argv) {
    return argc > 0 && argv[0] != nullptr ? argv[0] : "veltrane";
}

// How to run without a display, after the line that says what is wrong.
void Advise(const char* program) {
    std::fprintf(stderr,
                 "Start it in a desktop session, or without a display: offscreen (nothing is "
                 "shown)\n"
                 "    QT_QPA_PLATFORM=offscreen %s\n"
                 "or under a virtual X server\n"
                 "    xvfb-run -a %s\n",
                 program, program);
}

// Filled by the DisplayFailureExit constructor before the handler is installed, because the
// handler prints it.
QByteArray programName;
QtMessageHandler outerHandler = nullptr;

void ExitOnPlatformFailure(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        const QByteArray display = qgetenv("DISPLAY");
        // With DISPLAY=":0" this prints "cannot reach the display :0."; with DISPLAY empty, the
        // space and the name are left out.
        std::fprintf(stderr, "%s: cannot reach the display%s%s.\n", programName.constData(),
                     display.isEmpty() ? "" : " ", display.constData());
        Advise(programName.constData());
        std::exit(EXIT_FAILURE);
    }
    // The handler in place before, Qt's own where none was installed.
    outerHandler(type, context, message);
}
}  // namespace

DisplayFailureExit::DisplayFailureExit(int argc, char** argv) {
    programName = ProgramName(argc, argv);
    // The returned previous handler is kept so that the destructor can restore it and the handler
    // can pass other messages on.
    outerHandler = qInstallMessageHandler(ExitOnPlatformFailure);
}

DisplayFailureExit::~DisplayFailureExit() { qInstallMessageHandler(outerHandler); }

void ExitUnlessADisplayIsNamed(int argc, char** argv) {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ||
        ChoosesAPlatform(argc, argv))
        return;
    const char* program = ProgramName(argc, argv);
    std::fprintf(stderr, "%s: no display: DISPLAY and WAYLAND_DISPLAY are not set.\n", program);
    Advise(program);
    std::exit(EXIT_FAILURE);
}
