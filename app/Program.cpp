/*
 * Owns the runtime for one run. StartRuntime sets up the process, checks for a display and builds
 * the QApplication while a DisplayFailureExit guard is alive; the guard ends when the function
 * returns. The destructor body ends the singletons, and runtime_ is destroyed only after that body
 * has run.
 */
#include "Program.h"

#include <QApplication>

#include "About.h"
#include "App.h"
#include "DisplayCheck.h"
#include "Main.h"
#include "MenuBar1.h"
#include "ProcessSetup.h"

namespace {
// No signal may find the process without its handling, not even while the
// runtime starts.
std::unique_ptr<QApplication> StartRuntime(int& argc, char** argv) {
    SetUpProcess();
    ExitUnlessADisplayIsNamed(argc, argv);
    // Covers only the QApplication construction on the next line; from the return on, Qt's earlier
    // handler applies again.
    const DisplayFailureExit whileTheRuntimeStarts(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}
}  // namespace

Program::Program(int& argc, char** argv) : runtime_(StartRuntime(argc, argv)) {
    QCoreApplication::setApplicationName(kApplicationName);
    App::Instance().SetMenuBar(&MenuBar1::Instance());
}

Program::~Program() {
    Main::Destroy();
    About::Destroy();
    App::Destroy();
    MenuBar1::Destroy();
}

Main& Program::OpenMainWindow() { return Main::Instance(); }

int Program::Run() { return App::Instance().Run(); }
