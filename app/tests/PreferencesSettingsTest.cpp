// What the Preferences dialog writes: both settings in section "Vexora", "No" for a cleared box
// that the next start reads as false, and a file that cannot be written reported by name.
#include "app/PreferencesSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "app/AppSettings.h"
#include "foundation/tests/ScratchDirectory.h"

namespace {

TEST(PreferencesSettings, WrittenSettingsAreReadBackAtTheNextStart) {
  ScratchDirectory scratch;
  const std::string ini = scratch.Path("quorvand.ini");
  // The section already holds a foreign key, so the exact text expected below shows that writing
  // appends to the existing section and leaves other entries alone.
  scratch.WriteFile("quorvand.ini", "[Vexora]\nOther=kept\n");
  MString error;
  ASSERT_TRUE(WritePreferences(ini.c_str(), "/data/scans", false, &error)) << error.c_str();
  EXPECT_EQ(scratch.ReadFile("quorvand.ini"),
            "[Vexora]\nOther=kept\nWorkingDirectory=/data/scans\nUnload2D=No\n");
  // Starts from the opposite value, so the false expected below can only come from the file's
  // "No".
  SetUnload2D(true);
  ReadUnload2DAtStart(ini.c_str());
  EXPECT_FALSE(GetUnload2D());
  EXPECT_STREQ(ReadPreferencesDirectory(ini.c_str()).c_str(), "/data/scans");

  // Writes over existing keys this time; the flag is still false from the previous read, so true
  // proves that "No" was replaced.
  ASSERT_TRUE(WritePreferences(ini.c_str(), "/data/scans", true, &error));
  ReadUnload2DAtStart(ini.c_str());
  EXPECT_TRUE(GetUnload2D());
}

TEST(PreferencesSettings, WithoutTheSettingTheWorkingDirectoryIsShown) {
  ScratchDirectory scratch;
  // An entry that is present but empty must fall back just as a missing file does.
  scratch.WriteFile("quorvand.ini", "[Vexora]\nWorkingDirectory=\n");
  MFileName working;
  GetWorkingDirectory(working);
  const std::string expected = working.GetDirectoryPath(true);
  // Comparing with a std::string checks the characters, not the pointers.
  EXPECT_EQ(ReadPreferencesDirectory(scratch.Path("quorvand.ini").c_str()).c_str(), expected);
  EXPECT_EQ(ReadPreferencesDirectory(scratch.Path("missing.ini").c_str()).c_str(), expected);
}

TEST(PreferencesSettings, AFileThatCannotBeWrittenIsReported) {
  ScratchDirectory scratch;
  // The parent folder is never created, so the write fails whatever the user's permissions.
  const std::string ini = scratch.Path("no such folder/quorvand.ini");
  MString error;
  EXPECT_FALSE(WritePreferences(ini.c_str(), "/data", true, &error));
  EXPECT_NE(std::string(error.c_str()).find(ini), std::string::npos) << error.c_str();
}

}  // namespace
