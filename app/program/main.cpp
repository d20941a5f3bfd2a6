// The program `vexora`: the application object's start-up, which ends the program after a
// batch worker's job (the interactive windows are not built yet), then its end. What escapes
// them (memory that runs out, another exception) ends the program after a warning with the
// fatal status.
#include <exception>
#include <new>

#include "app/ui/CVexoraNTApp.h"
#include "foundation/MessageBoxes.h"

int main(int argc, char** argv) {
  try {
    CVexoraNTApp theApp;
    theApp.SetCommandLine(argc, argv);
    theApp.InitInstance();
    theApp.ExitInstance();
    return theApp.ExitStatus();
  } catch (const std::bad_alloc&) {
    WarningBox("The program ran out of memory.");
  } catch (const std::exception& error) {
    WarningBox("The program ended on an unexpected error: %s", error.what());
  }
  return kFatalBoxExitCode;
}
