/*
 * Pins down how the settings of a quality level start, load from an INI file and are saved to it.
 * The table kLevels holds what differs between the three levels, and ExpectDefaults checks a whole
 * record against one entry, so the tests for missing files, missing sections and other levels
 * share it. The file tests work on real text in a scratch directory, which fixes key names, key
 * order and number format. A level number outside the table is tested as a record without values
 * or section.
 */
#include "surface/calculation/C3DQualitySettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "surface/tests/TestFiles.h"

namespace {

// Holds only what differs from level to level; the values common to the three levels stand in
// ExpectDefaults.
struct Expected {
  uint32_t level;
  const char* section;
  float tolerance;
  int32_t xyResolution;
};

const Expected kLevels[] = {
    {0, "LowQuality", 1.5f, 3},
    {1, "MediumQuality", 0.6666667f, 2},
    {2, "HighQuality", 0.5f, 1},
};

void ExpectDefaults(const C3DQualitySettings& settings, const Expected& level) {
  EXPECT_EQ(settings.GetLevel(), level.level);
  EXPECT_FALSE(settings.GetReduction());
  EXPECT_EQ(settings.GetBufferSize(), 16);
  EXPECT_EQ(settings.GetAngle(), 45);
  EXPECT_EQ(settings.GetIterations(), 15);
  // The comparison is exact, so the table must name the very float the class holds; 0.6666667f is
  // the float nearest to two thirds.
  EXPECT_EQ(settings.GetTolerance(), level.tolerance);
  EXPECT_EQ(settings.GetXyResolution(), level.xyResolution);
  EXPECT_EQ(settings.GetZResolution(), 1);
}

TEST(C3DQualitySettings, EachLevelStartsWithItsDefaultsAndSection) {
  for (const Expected& level : kLevels) {
    SCOPED_TRACE(level.section);
    C3DQualitySettings settings(level.level);
    ExpectDefaults(settings, level);
    EXPECT_STREQ(C3DQualitySettings::SectionName(level.level), level.section);
  }
}

TEST(C3DQualitySettings, AFileWithoutTheSectionsGivesTheDefaults) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string missing = scratch.File("quorvand.ini");
  const std::string other = scratch.File("other.ini");
  ASSERT_TRUE(test_files::WriteAll(other, "[Convert]\nDefTemplate=ct.tpl\n"));
  for (const std::string& path : {missing, other}) {
    for (const Expected& level : kLevels) {
      C3DQualitySettings settings(level.level);
      // A missing file or section is no error: Load returns true and the defaults stay in force.
      EXPECT_TRUE(settings.Load(path.c_str()));
      ExpectDefaults(settings, level);
    }
  }
}

TEST(C3DQualitySettings, SavedValuesAreWrittenAsTextAndReadBack) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("quorvand.ini");

  C3DQualitySettings saved(C3DQualitySettings::kMedium);
  saved.SetReduction(true);
  saved.SetBufferSize(32);
  saved.SetAngle(30);
  saved.SetIterations(-4);
  saved.SetTolerance(0.25f);
  saved.SetXyResolution(5);
  saved.SetZResolution(2);
  // The folder in this path does not exist, and saving there must report false.
  EXPECT_FALSE(saved.SaveLevel(scratch.File("missing/quorvand.ini").c_str()));
  ASSERT_TRUE(saved.SaveLevel(path.c_str()));
  // The whole text is compared, so a renamed, added or reordered key fails here. The tolerance is
  // written with six decimals; 0.25 keeps its exact value in that form, which allows the test for
  // equality after reading back.
  EXPECT_EQ(test_files::ReadAll(path),
            "[MediumQuality]\n"
            "UseReduction=TRUE\n"
            "ReductionBufferSize=32\n"
            "ReductionAngle=30\n"
            "ReductionIterations=-4\n"
            "ReductionTolerance=0.250000\n"
            "xyResolution=5\n"
            "zResolution=2\n");

  C3DQualitySettings loaded(C3DQualitySettings::kMedium);
  ASSERT_TRUE(loaded.Load(path.c_str()));
  EXPECT_TRUE(loaded.GetReduction());
  EXPECT_EQ(loaded.GetBufferSize(), 32);
  EXPECT_EQ(loaded.GetAngle(), 30);
  EXPECT_EQ(loaded.GetIterations(), -4);
  EXPECT_EQ(loaded.GetTolerance(), 0.25f);
  EXPECT_EQ(loaded.GetXyResolution(), 5);
  EXPECT_EQ(loaded.GetZResolution(), 2);

  // The other levels have no section of their own in the file.
  C3DQualitySettings high(C3DQualitySettings::kHigh);
  ASSERT_TRUE(high.Load(path.c_str()));
  ExpectDefaults(high, kLevels[2]);

  // Saving again with the flag off writes "FALSE" in place.
  saved.SetReduction(false);
  ASSERT_TRUE(saved.SaveLevel(path.c_str()));
  // This record still has the flag on from the first read, so a false afterwards must come from
  // this call.
  ASSERT_TRUE(loaded.Load(path.c_str()));
  EXPECT_FALSE(loaded.GetReduction());
  EXPECT_NE(test_files::ReadAll(path).find("UseReduction=FALSE\n"), std::string::npos);
}

// How one key's text is taken by Load, starting from the High defaults.
struct KeyCase {
  const char* line;
  bool reduction;
  int32_t bufferSize;
  float tolerance;
};

TEST(C3DQualitySettings, LoadTakesEachKeyAsTheSettingsFileHasIt) {
  // Only the exact text TRUE switches the flag on. Whole numbers are read from the leading digits,
  // so "  7MB" gives 7, and are held at the 32-bit limits. Text without a number gives 0, while an
  // empty value keeps the default, as does a tolerance that is no finite float: nan, or 1e60,
  // which is beyond the float range.
  const KeyCase cases[] = {
      {"UseReduction=TRUE", true, 16, 0.5f},
      {"UseReduction=true", false, 16, 0.5f},
      {"UseReduction=YES", false, 16, 0.5f},
      {"ReductionBufferSize=24", false, 24, 0.5f},
      {"ReductionBufferSize=  7MB", false, 7, 0.5f},
      {"ReductionBufferSize=abc", false, 0, 0.5f},
      {"ReductionBufferSize=", false, 16, 0.5f},
      {"ReductionBufferSize=99999999999", false, INT32_MAX, 0.5f},
      {"ReductionBufferSize=-99999999999", false, INT32_MIN, 0.5f},
      {"ReductionTolerance=0.75", false, 16, 0.75f},
      {"ReductionTolerance=2", false, 16, 2.0f},
      {"ReductionTolerance=nan", false, 16, 0.5f},
      {"ReductionTolerance=1e60", false, 16, 0.5f},
      {"ReductionTolerance=x", false, 16, 0.0f},
  };
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("quorvand.ini");
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The section name is in lower case here and must still be found, unlike the flag's value,
    // where case matters.
    ASSERT_TRUE(test_files::WriteAll(path, std::string("[highquality]\n") + c.line + "\n"));
    C3DQualitySettings settings(C3DQualitySettings::kHigh);
    EXPECT_TRUE(settings.Load(path.c_str()));
    EXPECT_EQ(settings.GetReduction(), c.reduction);
    EXPECT_EQ(settings.GetBufferSize(), c.bufferSize);
    EXPECT_EQ(settings.GetTolerance(), c.tolerance);
    // Keys that are absent from a section which does exist keep their defaults.
    EXPECT_EQ(settings.GetAngle(), 45);
    EXPECT_EQ(settings.GetXyResolution(), 1);
  }
}

TEST(C3DQualitySettings, ALevelOutsideTheThreeHasNoValuesAndNoSection) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("quorvand.ini");
  ASSERT_TRUE(test_files::WriteAll(path, "[LowQuality]\nReductionAngle=10\n"));

  C3DQualitySettings settings(3);
  EXPECT_EQ(C3DQualitySettings::SectionName(3), nullptr);
  EXPECT_EQ(settings.GetBufferSize(), 0);
  EXPECT_EQ(settings.GetTolerance(), 0.0f);
  EXPECT_TRUE(settings.Load(path.c_str()));
  // A 10 here would mean that values of another level's section had been taken.
  EXPECT_EQ(settings.GetAngle(), 0);
  EXPECT_FALSE(settings.SaveLevel(path.c_str()));
  // The refused save must leave the file as it was, byte for byte.
  EXPECT_EQ(test_files::ReadAll(path), "[LowQuality]\nReductionAngle=10\n");

  // SetDefaults with such a level leaves a record's values alone.
  C3DQualitySettings low(C3DQualitySettings::kLow);
  low.SetAngle(12);
  low.SetDefaults(7);
  EXPECT_EQ(low.GetAngle(), 12);
}

TEST(C3DQualitySettings, TheSettingsFileLivesBesideTheProgram) {
  const MString path = C3DQualitySettings::SettingsFilePath();
  // On Linux this link names the running executable, so the expected folder does not depend on the
  // working directory. The test needs that platform.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(std::string(path.c_str()), (program.parent_path() / "quorvand.ini").string());
}

}  // namespace
