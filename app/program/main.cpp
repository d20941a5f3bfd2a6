// The program `vexora`: the application object's start-up, which ends the program after a
// batch worker's job (the interactive windows are not built yet), then its end.
#include "app/ui/CVexoraNTApp.h"

int main(int argc, char** argv) {
  CVexoraNTApp theApp;
  theApp.SetCommandLine(argc, argv);
  theApp.InitInstance();
  theApp.ExitInstance();
  return theApp.ExitStatus();
}
