// The settings files of the SCSI device-name list: which file wins for access, a name the
// defaults disable staying closed, "Yes" in any case, and the user's file rewritten with one key
// per name in list order while the rest of it is kept.
#include "import/MScsiDeviceSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"

namespace {

using import_test::ScratchDirectory;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<MScsiDeviceEntry> Entries(std::initializer_list<const char*> names) {
  std::vector<MScsiDeviceEntry> entries;
  for (const char* name : names) {
    MScsiDeviceEntry entry;
    entry.name = name;
    entries.push_back(entry);
  }
  return entries;
}

TEST(ScsiDeviceSettingsTest, TheUserChoosesAccessWhereTheDefaultsEnableIt) {
  ScratchDirectory scratch;
  std::ofstream(scratch.File("qorscsi.ini"))
      << "[SCSI-Access]\nsg0=No\nsg1=yes\nsg2=No\nsg3=YES\nsg5=\n"
         "[SCSI-Enable]\nsg0=Yes\nsg2=No\nsg3=no\nsg4=Yes\n";
  std::ofstream(scratch.File("userscsi.ini")) << "[SCSI-Access]\nsg0=YES\nsg1=No\nsg3=Yes\n";
  auto entries = Entries({"sg0", "sg1", "sg2", "sg3", "sg4", "sg5", "sg6"});
  MScsiDeviceSettings::Apply(entries, scratch.File("").c_str());
  const struct {
    uint8_t access, enable;
  } expected[] = {
      {1, 1},  // the user's "YES" over the defaults' "No"
      {0, 1},  // the user's "No" over the defaults' "yes"
      {0, 0},  // disabled
      {0, 0},  // disabled: the user's "Yes" cannot reopen it
      {1, 1},  // enabled, access untouched
      {1, 1},  // an empty value leaves the flag
      {1, 1},  // named nowhere
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name.c_str());
    EXPECT_EQ(entries[i].access, expected[i].access);
    EXPECT_EQ(entries[i].enable, expected[i].enable);
  }

  // Without the files every name keeps access and enable.
  auto untouched = Entries({"sg0", "sg1"});
  untouched[1].access = 0;
  MScsiDeviceSettings::Apply(untouched, (scratch.File("") + "missing/").c_str());
  EXPECT_EQ(untouched[0].access, 1);
  EXPECT_EQ(untouched[1].access, 0);
}

TEST(ScsiDeviceSettingsTest, SavingWritesOneKeyPerNameInListOrder) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("userscsi.ini");
  std::ofstream(path) << "; kept\n[Other]\nkey=value\n[SCSI-Access]\nsg9=Yes\nsg1=Yes\n";
  auto entries = Entries({"sg2", "sg0", "sg1"});
  entries[1].access = 0;
  MString error;
  ASSERT_TRUE(MScsiDeviceSettings::SaveDeviceList(entries, &error, scratch.File("").c_str()));
  EXPECT_EQ(ReadAll(path),
            "; kept\n[Other]\nkey=value\n[SCSI-Access]\nsg2=Yes\nsg0=No\nsg1=Yes\n");
  // Read back, the choices are the user's.
  auto read = Entries({"sg0", "sg1", "sg2"});
  MScsiDeviceSettings::Apply(read, scratch.File("").c_str());
  EXPECT_EQ(read[0].access, 0);
  EXPECT_EQ(read[1].access, 1);
  EXPECT_EQ(read[2].access, 1);
  // No copy is left beside the file.
  size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(scratch.File(""))) {
    (void)item;
    ++files;
  }
  EXPECT_EQ(files, 1u);

  // A directory that cannot hold the file says where it failed.
  std::ofstream(scratch.File("plain")) << "a file, not a directory";
  const std::string blocked = scratch.File("plain") + "/";
  EXPECT_FALSE(MScsiDeviceSettings::SaveDeviceList(entries, &error, blocked.c_str()));
  EXPECT_EQ(std::string(error.c_str()),
            "The SCSI device list could not be saved to " + blocked + "userscsi.ini.");
}

class ScsiDeviceListStartTest : public SimulatedScsiTest {};

TEST_F(ScsiDeviceListStartTest, TheStartFillsTheListFromTheSystemAndAppliesTheFiles) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 1, 0}, vx::platform::ScsiSimulator::Kind::kOptical,
                                       512, 10));
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 2, 0}, vx::platform::ScsiSimulator::Kind::kWorm,
                                       512, 10));
  ASSERT_EQ(simulator_.GetDeviceNameCount(), 2u);
  const std::string second = simulator_.GetDeviceName(1);
  ScratchDirectory scratch;
  std::ofstream(scratch.File("qorscsi.ini")) << "[SCSI-Enable]\n" << second << "=No\n";
  MScsiDeviceSettings::LoadAtStart(scratch.File("").c_str());
  const auto& entries = MAspiLayer::GetDeviceEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].name.c_str(), simulator_.GetDeviceName(0).c_str());
  EXPECT_EQ(entries[0].access, 1);
  EXPECT_STREQ(entries[1].name.c_str(), second.c_str());
  EXPECT_EQ(entries[1].access, 0);
  EXPECT_EQ(entries[1].enable, 0);
}

}  // namespace
