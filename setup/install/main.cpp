// The program `Install`: installs the product from the "Install.ini" of the directory given as
// its argument (or of its own directory) with the installer's wizard.
#include "setup/ui/SetupPrograms.h"

int main(int argc, char** argv) { return vx::setup::ui::RunInstallProgram(argc, argv); }
