// The program `vexora`: the application object's start-up, which ends the program after a
// batch worker's job or opens the workstation (the main frame, with the project the command
// line names) and runs its message loop, then its end. Before it the window side's hooks are
// installed: the questions a project asks while it is read (answered by dialogs), the
// import dialogs of the main frame's commands and the imaging objects' cursors and orientation
// menu. What escapes them (memory that runs out, another exception)
// ends the program after a warning with the fatal status.
#include <exception>
#include <new>

#include "app/ui/CChildFrame.h"
#include "app/ui/CVexoraNTApp.h"
#include "foundation/MessageBoxes.h"
#include "imaging/ui/ImagingUi.h"
#include "import/ui/ImportFrameDialogs.h"
#include "project/MProjectData.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/CVxrNTView.h"
#include "project/ui/ProjectQuestionDialogs.h"

int main(int argc, char** argv) {
  try {
    ProjectQuestionDialogs questions;
    SetProjectQuestions(&questions);
    ImportFrameDialogs importDialogs;
    CMainFrame::SetDialogs(&importDialogs);
    InstallImagingUi();
    CVexoraNTApp theApp;
    theApp.SetCommandLine(argc, argv);
    theApp.SetProjectClasses(RUNTIME_CLASS(CVexoraNTDoc), RUNTIME_CLASS(CChildFrame),
                             RUNTIME_CLASS(CVxrNTView));
    theApp.SetMainFrameClass(RUNTIME_CLASS(CMainFrame));
    if (theApp.InitInstance())
      theApp.RunMessageLoop();
    else
      theApp.ExitInstance();
    const int status = theApp.ExitStatus();
    CMainFrame::SetDialogs(nullptr);
    SetProjectQuestions(nullptr);
    return status;
  } catch (const std::bad_alloc&) {
    WarningBox("The program ran out of memory.");
  } catch (const std::exception& error) {
    WarningBox("The program ended on an unexpected error: %s", error.what());
  }
  return kFatalBoxExitCode;
}
