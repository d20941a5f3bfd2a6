// The program `UnInstall`: removes what the installer recorded in the "UnInstall.ini" of the
// directory given as its argument (or of its own directory).
#include "setup/ui/SetupPrograms.h"

int main(int argc, char** argv) { return vx::setup::ui::RunUninstallProgram(argc, argv); }
