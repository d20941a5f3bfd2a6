// The program `vexora`: the application object's start-up, which ends the program after a
// batch worker's job or opens the workstation on the project the command line names and runs
// its message loop, then its end. What escapes them (memory that runs out, another exception)
// ends the program after a warning with the fatal status.
#include <exception>
#include <new>

#include "app/ui/CChildFrame.h"
#include "app/ui/CVexoraNTApp.h"
#include "foundation/MessageBoxes.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/CVxrNTView.h"

int main(int argc, char** argv) {
  try {
    CVexoraNTApp theApp;
    theApp.SetCommandLine(argc, argv);
    theApp.SetProjectClasses(RUNTIME_CLASS(CVexoraNTDoc), RUNTIME_CLASS(CChildFrame),
                             RUNTIME_CLASS(CVxrNTView));
    if (theApp.InitInstance())
      theApp.RunMessageLoop();
    else
      theApp.ExitInstance();
    return theApp.ExitStatus();
  } catch (const std::bad_alloc&) {
    WarningBox("The program ran out of memory.");
  } catch (const std::exception& error) {
    WarningBox("The program ended on an unexpected error: %s", error.what());
  }
  return kFatalBoxExitCode;
}
