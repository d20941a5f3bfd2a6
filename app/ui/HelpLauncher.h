#pragma once
// The program's help: HTML pages in "help/pages" beside the program, opened in the desktop's
// browser for HTML (xdg-open, started from an argument vector, never through a shell) as a
// process of its own that the program does not wait for.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

// Opens help page `page` ("general.htm"), at `anchor` when one is given → whether the browser
// was started. A page that is missing is reported in a message box and opens nothing.
BOOL OpenHelpPage(const char* page, const char* anchor = nullptr);

// Opens `name` (a page name, optionally with "#anchor") found by `location`: 0 in the
// program's folder, 1 in its "help/pages" folder, any other value a complete path → whether
// the browser was started.
BOOL ShowHtmlPage(const char* name, int location);

namespace vx::app {

// Starts a program from its argument vector without waiting → whether it started. Tests
// install their own (null: the real one) → the previous.
using ProgramStarter = std::function<bool(const std::vector<std::string>& arguments)>;
ProgramStarter SetProgramStarter(ProgramStarter starter);

}  // namespace vx::app
