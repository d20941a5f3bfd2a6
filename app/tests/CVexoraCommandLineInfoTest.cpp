#include "app/CVexoraCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBoxService.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

TEST(CVexoraCommandLineInfo, ParsesEveryCaseOfTheLine) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    uint8_t mode;
    const char* file;
    std::vector<std::string> warnings;
    bool extra = false;  // a second job file
  };
  const std::string error = "Commandline error (run a job with -lyr JOBFILE or -pylo JOBFILE)";
  const Case cases[] = {
      {{}, 0, "", {}},
      {{"/lyr", "job.vxj"}, 1, "job.vxj", {}},
      {{"-lyr", "job.vxj"}, 1, "job.vxj", {}},
      {{"/LYR", "job.vxj"}, 1, "job.vxj", {}},
      {{"/Lyr", "job.vxj"}, 1, "job.vxj", {}},
      {{"-pylo", "job.vxj"}, 2, "job.vxj", {}},
      {{"/PyLo", "job.vxj"}, 2, "job.vxj", {}},
      // Without its switch character "lyr" is a plain argument.
      {{"lyr", "job.vxj"}, 0, "", {error}},
      {{"/lyr"}, 255, "", {"Missing parameter file"}},
      {{"-pylo"}, 255, "", {"Missing parameter file"}},
      // A worker runs one job file: a second one is refused, and so is a third.
      {{"/lyr", "a", "b"},
       1,
       "a",
       {"One job file is taken: \"b\" follows the job file \"a\"."},
       true},
      {{"-pylo", "a", "b", "c"},
       2,
       "a",
       {"One job file is taken: \"b\" follows the job file \"a\".",
        "One job file is taken: \"c\" follows the job file \"a\"."},
       true},
      {{"x", "y", "z"}, 0, "", {error}},
      {{"/pylo", "x", "/lyr", "y"},
       2,
       "x",
       {"Mode already set", "One job file is taken: \"y\" follows the job file \"x\"."},
       true},
      {{"/lyr", "/pylo", "x"}, 1, "x", {"Mode already set"}},
      // A mode set and a mode switch as the last argument: the mode stays.
      {{"-lyr", "x", "-pylo"}, 1, "x", {"Mode already set"}},
      // A project file without a mode is the project to open; other plain arguments are not.
      {{"/home/user/head.vpj"}, 0, "/home/user/head.vpj", {}},
      {{"old/HEAD.VXR", "x"}, 0, "old/HEAD.VXR", {error}},
      {{"x", "a.vpj"}, 0, "a.vpj", {error}},
      {{".vpj"}, 0, "", {error}},
      {{"-lyr", "a.vpj"}, 1, "a.vpj", {}},
      // Other switches are ignored, also after the mode.
      {{"-dde", "-p", "-pt", "-lyr", "-x", "job"}, 1, "job", {}},
      // "/" starts a path unless a mode follows it, so absolute paths stay paths.
      {{"/lyr", "/tmp/job.vxj"}, 1, "/tmp/job.vxj", {}},
      {{"-lyr", "/tmp/my job.vxj"}, 1, "/tmp/my job.vxj", {}},
      {{"-lyr", "jobs/head.job"}, 1, "jobs/head.job", {}},
      {{"/dde", "-lyr", "j"}, 1, "j", {error}},
      {{"/lyrx", "j"}, 0, "", {error}},
      // A lone "-" or "/" is a plain argument.
      {{"-lyr", "-"}, 1, "-", {}},
      {{"/"}, 0, "", {error}},
      {{"-lyr", ""}, 1, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"vexora"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string line;
    for (const char* a : argv) line += std::string(" ") + a;

    ScriptMessageBoxSink boxes;
    ScopedMessageBoxSink scope(boxes);
    CVexoraCommandLineInfo info;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
    EXPECT_EQ(info.GetMode(), c.mode) << line;
    EXPECT_EQ(info.m_strFileName, c.file) << line;
    EXPECT_EQ(info.IsWorker(), c.mode == 1 || c.mode == 2) << line;
    EXPECT_EQ(info.HasExtraJobFile(), c.extra) << line;
    EXPECT_EQ(info.HasProjectFile(), c.mode == 0 && *c.file != 0) << line;
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew) << line;
    std::vector<std::string> warnings;
    for (const auto& box : boxes.Boxes()) {
      EXPECT_EQ(box.icon, MB_ICONEXCLAMATION) << line;
      warnings.push_back(box.text);
    }
    EXPECT_EQ(warnings, c.warnings) << line;
  }
}

}  // namespace
