#include "slices/contours/MFixParams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/tests/ScratchDirectory.h"

namespace {

const char* const kGoldenFile =
    "maximum_tolerantie_voor_gaten 50000\n"
    "aantal_stappen 5\n"
    "minimum_contourlengte_OC 10000\n"
    "minimum_contourlengte_GC 0\n"
    "kritische_hoek_tss_2_vectoren 0.010000\n"
    "gaten_dicht_met_volgorde_voorkeur 0\n"
    "alles_sluiten_achteraf 1\n"
    "nabewerking 0\n"
    "laag_arceren 0\n"
    "gelijke_punten_reductie 1\n"
    "gelijke_punten_reductie_parameter 0.100000\n"
    "nabije_punten_reductie 1\n"
    "nabije_punten_reductie_parameter 1.000000\n"
    "pieken_reductie 1\n"
    "data_reductie 1\n"
    "data_reductie_parameter 0.150000\n"
    "lussen_reductie 1\n"
    "lussen_reductie_parameter 4\n"
    "filter_status 1\n"
    "gelijke_punten_reductie_parameter_fijn 0.010000\n"
    "data_reductie_parameter_fijn 0.020000\n"
    "gelijke_punten_reductie_parameter_ruw 0.020000\n"
    "data_reductie_parameter_ruw 0.040000\n"
    "snijdende_contouren_reductie 0\n";

// The golden file with line `line` (0-based) replaced by `text`.
std::string WithLine(size_t line, const std::string& text) {
  std::string file = kGoldenFile;
  size_t start = 0;
  for (size_t i = 0; i < line; ++i) start = file.find('\n', start) + 1;
  const size_t end = file.find('\n', start);
  return file.substr(0, start) + text + file.substr(end);
}

MFixParams ParamsAt(const ScratchDirectory& dir) {
  MFixParams params;
  params.parameterFile = MFileName(dir.Path("fix.par").c_str());
  return params;
}

// Every stored field of the set as text, for comparisons.
std::string Fields(const MFixParams& p) {
  char text[1024];
  std::snprintf(
      text, sizeof text,
      "%d %u %d %d %.6f %u %u %u %u %u %.6f %u %.6f %u %u %.6f %u %u %u %u %.6f %.6f %.6f %.6f",
      p.maxGapTolerance, p.stepCount, p.minOuterContourLength, p.minGlobalContourLength,
      double(p.criticalAngle), p.closeGapsByPreference, p.closeAllAfterwards, p.postProcessing,
      p.hatchLayer, p.reduction.equalPointReduction, double(p.reduction.equalPointParameter),
      p.reduction.nearPointReduction, double(p.reduction.nearPointParameter),
      p.reduction.peakReduction, p.reduction.dataReduction,
      double(p.reduction.dataReductionParameter), p.reduction.loopReduction,
      p.reduction.loopReductionParameter, p.reduction.crossingContourReduction, p.filterStatus,
      double(p.equalPointParameterFine), double(p.dataReductionParameterFine),
      double(p.equalPointParameterCoarse), double(p.dataReductionParameterCoarse));
  return text;
}

TEST(MFixParams, DefaultsWriteTheGoldenFile) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsValid());
  const MFixParams params = ParamsAt(dir);
  EXPECT_STREQ(MFixParams().parameterFile.GetPath(), "fix.par");
  EXPECT_STREQ(params.inputFile.GetPath(), "input.sli");
  EXPECT_STREQ(params.outputFile.GetPath(), "output.sli");
  EXPECT_EQ(params.further[0], 0.02f);
  EXPECT_EQ(params.further[1], 0.04f);
  MString message;
  ASSERT_TRUE(params.Write(message)) << message.c_str();
  EXPECT_EQ(dir.ReadFile("fix.par"), kGoldenFile);
}

TEST(MFixParams, ReadAssignsEveryValueByPosition) {
  ScratchDirectory dir;
  // Misspelt keys are only read over: the values go by position.
  dir.WriteFile("fix.par", WithLine(0, "maximum_tolerantie -123"));
  MFixParams params = ParamsAt(dir);
  MString message;
  ASSERT_TRUE(params.Read(message)) << message.c_str();
  EXPECT_EQ(params.maxGapTolerance, -123);

  // A one-byte flag keeps the low byte of its value; a sign is allowed.
  std::string edited = WithLine(4, "kritische_hoek 2.5");
  for (auto [line, value] : std::vector<std::pair<size_t, std::string>>{
           {9, "gelijke 257"}, {18, "status +8"}, {23, "s 3"}}) {
    size_t start = 0;
    for (size_t i = 0; i < line; ++i) start = edited.find('\n', start) + 1;
    edited = edited.substr(0, start) + value + edited.substr(edited.find('\n', start));
  }
  dir.WriteFile("fix.par", edited);
  ASSERT_TRUE(params.Read(message)) << message.c_str();
  EXPECT_EQ(params.maxGapTolerance, 50000);
  EXPECT_EQ(params.criticalAngle, 2.5f);
  EXPECT_EQ(params.reduction.equalPointReduction, 1);
  EXPECT_EQ(params.filterStatus, 8);
  EXPECT_EQ(params.reduction.crossingContourReduction, 3);
  // The file names and the further values are not in the file.
  EXPECT_EQ(params.further[0], 0.02f);

  // What Write wrote, Read reads back.
  params.reduction.dataReductionParameter = 0.125f;
  params.minGlobalContourLength = -7;
  params.stepCount = 65535;
  ASSERT_TRUE(params.Write(message));
  MFixParams again = ParamsAt(dir);
  ASSERT_TRUE(again.Read(message));
  EXPECT_EQ(Fields(again), Fields(params));
}

TEST(MFixParams, ADamagedFileChangesNothing) {
  ScratchDirectory dir;
  std::string twentyThree = kGoldenFile;
  twentyThree.resize(twentyThree.rfind("snijdende"));
  struct Case {
    const char* caption;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"23 lines", twentyThree},
      {"the last value missing", twentyThree + "snijdende_contouren_reductie"},
      {"a key of 256 characters", WithLine(3, std::string(256, 'k') + " 0")},
      {"no number", WithLine(0, "maximum_tolerantie_voor_gaten many")},
      {"a number with a tail", WithLine(0, "maximum_tolerantie_voor_gaten 5x")},
      {"beyond int32", WithLine(0, "maximum_tolerantie_voor_gaten 2147483648")},
      {"beyond u16", WithLine(1, "aantal_stappen 65536")},
      {"a negative u16", WithLine(1, "aantal_stappen -1")},
      {"a negative flag", WithLine(9, "gelijke_punten_reductie -1")},
      {"not a number", WithLine(4, "kritische_hoek_tss_2_vectoren nan")},
      {"infinite", WithLine(10, "gelijke_punten_reductie_parameter inf")},
      {"beyond float", WithLine(10, "gelijke_punten_reductie_parameter 1e39")},
      {"a value of 256 characters",
       WithLine(3, "minimum_contourlengte_GC " + std::string(256, '1'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    dir.WriteFile("fix.par", c.file);
    MFixParams params = ParamsAt(dir);
    params.maxGapTolerance = 77;
    params.reduction.dataReductionParameter = 0.5f;
    const std::string before = Fields(params);
    MString message;
    EXPECT_FALSE(params.Read(message));
    EXPECT_GT(message.GetLength(), 0);
    EXPECT_EQ(Fields(params), before);
  }
  // A key of 255 characters is still a key.
  dir.WriteFile("fix.par", WithLine(3, std::string(255, 'k') + " 0"));
  MFixParams params = ParamsAt(dir);
  MString message;
  EXPECT_TRUE(params.Read(message)) << message.c_str();
}

TEST(MFixParams, WithoutTheFileNothingChanges) {
  ScratchDirectory dir;
  MFixParams params = ParamsAt(dir);
  params.stepCount = 9;
  MString message;
  EXPECT_FALSE(params.Read(message));
  EXPECT_EQ(params.stepCount, 9);

  params.parameterFile = MFileName(dir.Path("missing/fix.par").c_str());
  EXPECT_FALSE(params.Write(message));
  EXPECT_NE(std::string(message.c_str()).find("missing/fix.par"), std::string::npos);
  EXPECT_FALSE(dir.Exists("missing"));
}

// A locale whose decimal separator is a comma: an installed one, or one compiled into `dir`
// with localedef where the locale sources are there (LOCPATH then points to it). Null when
// neither works.
const char* CommaLocale(const ScratchDirectory& dir) {
  static const char* const kNames[] = {"de_DE.UTF-8", "nl_NL.UTF-8", "fr_FR.UTF-8"};
  for (const char* name : kNames) {
    if (std::setlocale(LC_ALL, name) != nullptr) return name;
  }
  const std::string target = dir.Path("de_DE.UTF-8");
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return nullptr;
  setenv("LOCPATH", dir.Path().c_str(), 1);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) return "de_DE.UTF-8";
  unsetenv("LOCPATH");
  return nullptr;
}

TEST(MFixParams, NumbersAreWrittenAndReadInTheCLocale) {
  ScratchDirectory dir;
  const char* comma = CommaLocale(dir);
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma can be had";
  char check[16];
  std::snprintf(check, sizeof check, "%.1f", 0.5);
  MFixParams params = ParamsAt(dir);
  MString message;
  const bool written = params.Write(message);
  params.criticalAngle = 7.0f;
  const bool read = written && params.Read(message);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  EXPECT_STREQ(check, "0,5") << comma;
  ASSERT_TRUE(written);
  EXPECT_TRUE(read);
  EXPECT_EQ(params.criticalAngle, 0.01f);
  EXPECT_EQ(dir.ReadFile("fix.par"), kGoldenFile);
}

}  // namespace
