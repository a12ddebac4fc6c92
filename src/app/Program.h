#pragma once

#include <QStringList>

#include <functional>

namespace vantor {

class CMainFrameDlg;

// The whole program after the application object exists: reads the command line (`arguments`,
// program name first), builds the backend (real or simulated mice), runs the main window and keeps
// the simulate-state file. A second instance only reports "TOO MANY INSTANCES!" and ends: it shows
// no simulator panel and writes no file. `configure` sees the window right after it is built, in
// every instance. The program's exit code.
int RunProgram(const QStringList& arguments,
               const std::function<void(CMainFrameDlg&)>& configure = {});

// Whether the command line asks for --help or --version: those are answered without a window
// (and without a display), by ShowHelpOrVersion under a plain application object.
bool AsksForHelpOrVersion(const QStringList& arguments);
int ShowHelpOrVersion(const QStringList& arguments);

} // namespace vantor
