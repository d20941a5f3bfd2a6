#include "platform/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char*, bool, bool) {}

bool CCommandLineInfo::TakesSlashSwitch(const char*) const { return false; }

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i] ? argv[i] : "";
    const bool last = i == argc - 1;
    const bool flag =
        argument[0] != '\0' && argument[1] != '\0' &&
        (argument[0] == '-' || (argument[0] == '/' && info.TakesSlashSwitch(argument + 1)));
    info.ParseParam(flag ? argument + 1 : argument, flag, last);
  }
}
