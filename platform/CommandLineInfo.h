#pragma once
// The program's command line as the application parses it: each argument after the program's
// name goes, in order, to the ParseParam of a CCommandLineInfo.
//
// On Linux "-" always starts a switch, while "/" starts an absolute path; a "/" starts a
// switch only where the class names it one (TakesSlashSwitch), so that "/lyr /tmp/job" holds
// one switch and one path. A switch arrives without its first character, with the flag set.
#include <string>

class CCommandLineInfo {
 public:
  // What the interactive start does once the line is parsed.
  enum ShellCommand {
    FileNew = 0,
  };

  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // One argument: `param` without its leading switch character when `flag` is set; `last` for
  // the final argument. The base class takes nothing.
  virtual void ParseParam(const char* param, bool flag, bool last);
  // Whether "/" followed by `rest` is a switch; none in the base class.
  virtual bool TakesSlashSwitch(const char* rest) const;

  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
};

// Hands argv[1] .. argv[argc - 1] to info.ParseParam in order. An argument of one "-" or "/"
// alone is a plain argument.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info);
