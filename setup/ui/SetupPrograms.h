#pragma once
// The start-up of the two setup programs (their mains call these): the windows, the compiled-in
// layouts (with the program's resource folder behind them for bitmaps, when there is one), the
// directory to work in — the first argument taken whole as a directory, else the directory of
// the running program — its script or log, the debug monitor, and the wizard run modally.
//
// Exit status: 0 when the installation (or removal) completed, 1 when it did not or could not
// start (no display, no script or log: a message says which).
namespace vx::setup::ui {

int RunInstallProgram(int argc, char** argv);
int RunUninstallProgram(int argc, char** argv);

}  // namespace vx::setup::ui
