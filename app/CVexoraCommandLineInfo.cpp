/*
 * Sorts command-line arguments into a mode, a job file or a project file, one ParseParam call per
 * argument. The order of arguments matters: a plain argument is judged by the mode set so far. For
 * "-lyr a.job b.job" the switch sets kConversion, "a.job" becomes m_strFileName, and "b.job" only
 * warns and sets extraJobFile_.
 */
#include "app/CVexoraCommandLineInfo.h"

#include <strings.h>

#include <cstring>

#include "foundation/MessageBoxes.h"

namespace {

const char* const kCommandLineError =
    "Commandline error (run a job with -lyr JOBFILE or -pylo JOBFILE)";

// The mode a switch selects; kNoMode for any other switch.
uint8_t ModeOfSwitch(const char* name) {
  if (strcasecmp(name, "lyr") == 0) return CVexoraCommandLineInfo::kConversion;
  if (strcasecmp(name, "pylo") == 0) return CVexoraCommandLineInfo::kSupport;
  return CVexoraCommandLineInfo::kNoMode;
}

// A name ending in ".vpj" or ".vxr" (any case) after at least one character.
bool IsProjectFileName(const char* name) {
  const size_t length = std::strlen(name);
  // The shortest accepted name has five characters: "a.vpj" passes with its extension at index 1,
  // while a bare ".vpj" is refused.
  if (length < 5) return false;
  const char* extension = name + length - 4;
  return strcasecmp(extension, ".vpj") == 0 || strcasecmp(extension, ".vxr") == 0;
}

}  // namespace

void CVexoraCommandLineInfo::ParseParam(const char* param, bool flag, bool last) {
  if (param == nullptr) param = "";
  if (flag) {
    const uint8_t mode = ModeOfSwitch(param);
    if (mode == kNoMode) return;
    if (mode_ != kNoMode) {
      WarningBox("Mode already set");
    } else if (last) {
      // kMissingFile differs from kNoMode but is no worker mode, so neither a job nor a project
      // file is accepted after it.
      WarningBox("Missing parameter file");
      mode_ = kMissingFile;
    } else {
      mode_ = mode;
    }
    return;
  }
  if (IsWorker()) {
    if (hasJobFile_) {
      WarningBox("One job file is taken: \"%s\" follows the job file \"%s\".", param,
                 m_strFileName.c_str());
      extraJobFile_ = true;
      return;
    }
    m_strFileName = param;
    // A separate flag marks the job file as taken, so even an empty name counts as the first one.
    hasJobFile_ = true;
  } else if (mode_ == kNoMode && !hasProjectFile_ && IsProjectFileName(param)) {
    m_strFileName = param;
    hasProjectFile_ = true;
  } else if (!commandLineErrorShown_) {
    WarningBox("%s", kCommandLineError);
    commandLineErrorShown_ = true;
  }
}

bool CVexoraCommandLineInfo::TakesSlashSwitch(const char* rest) const {
  return ModeOfSwitch(rest) != kNoMode;
}
