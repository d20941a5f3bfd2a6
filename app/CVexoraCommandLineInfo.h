#pragma once
// The program's command line: its one feature is running one batch job and ending.
//
//   vexora -lyr JOBFILE    runs a conversion job (also /lyr, any case)
//   vexora -pylo JOBFILE   runs a support job (also /pylo, any case)
//
// The first mode switch with an argument after it sets the mode, a later one only warns; the
// first plain argument after the mode is the job file, and a second one makes the line one
// that runs no job (a worker runs one job file). Every other switch is ignored. Problems are
// warning boxes and parsing goes on; a line that sets no mode starts the interactive program,
// which opens the project file the line names (vexora PROJECT.vpj).
// The job file is taken as given, so a relative path is relative to the current directory.
#include <cstdint>

#include "platform/CommandLineInfo.h"

class CVexoraCommandLineInfo : public CCommandLineInfo {
 public:
  enum Mode : uint8_t {
    kNoMode = 0,         // interactive start
    kConversion = 1,     // "lyr"
    kSupport = 2,        // "pylo"
    kMissingFile = 255,  // a mode switch as the last argument
  };

  CVexoraCommandLineInfo() = default;

  // A flag "lyr" or "pylo" (any case): "Mode already set" when a mode is set (it stays);
  // otherwise "Missing parameter file" and mode 255 when it is the last argument, else the
  // mode. Other flags: ignored. A plain argument: the job file in modes 1 and 2; a second one
  // there warns "One job file is taken: "<it>" follows the job file "<the first>"." and marks
  // the line (HasExtraJobFile). Without a mode (0 or 255) the first plain argument warns
  // "Commandline error (run a job with -lyr JOBFILE or -pylo JOBFILE)", later ones nothing.
  void ParseParam(const char* param, bool flag, bool last) override;
  // "/lyr" and "/pylo" (any case) are switches.
  bool TakesSlashSwitch(const char* rest) const override;

  uint8_t GetMode() const { return mode_; }
  // Whether the line asks for a batch worker (modes 1 and 2).
  bool IsWorker() const { return mode_ == kConversion || mode_ == kSupport; }
  // Whether a worker's line names more than one job file: no job runs then.
  bool HasExtraJobFile() const { return extraJobFile_; }
  // Whether a line without a mode names a project file to open (m_strFileName): the first plain
  // argument ending in ".vpj" or ".vxr" (any case), as the desktop's open passes it.
  bool HasProjectFile() const { return hasProjectFile_; }

 private:
  uint8_t mode_ = kNoMode;
  bool hasJobFile_ = false;
  bool extraJobFile_ = false;
  bool hasProjectFile_ = false;
  bool commandLineErrorShown_ = false;
};
