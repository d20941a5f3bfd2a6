#include "import/MScsiAdapterEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/MGEAdvantageMedium.h"
#include "import/MGETapeMedium.h"
#include "import/MGEYmsMedium.h"
#include "import/MMediumEntry.h"
#include "import/MPhilipsMedium.h"
#include "import/MScsiDevice.h"
#include "import/MSiemensMedium.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/GETapeWriter.h"
#include "import/testing/PhilipsMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/SiemensMediumWriter.h"
#include "import/testing/YMSMediumWriter.h"
#include "import/tests/ScsiTestSupport.h"

namespace {

using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;
using Identity = ScsiSimulator::Identity;

Identity Vendor(const char* vendor) {
  Identity identity;
  identity.vendor = vendor;
  return identity;
}

// The family a volume belongs to.
std::string FamilyOf(MTreeNode* node) {
  if (dynamic_cast<MGEAdvantageVolume*>(node) != nullptr) return "GE Advantage";
  if (dynamic_cast<MGEYmsVolume*>(node) != nullptr) return "GE YMS";
  if (dynamic_cast<MGETapeVolume*>(node) != nullptr) return "GE tape";
  if (dynamic_cast<MPhilipsVolume*>(node) != nullptr) return "Philips";
  if (dynamic_cast<MSiemensVolume*>(node) != nullptr) return "Siemens";
  if (dynamic_cast<MMediumVolume*>(node) != nullptr) return "plain";
  return "none";
}

GEAdvantageDisk AdvantageDisk() {
  GEAdvantageImage image;
  GeImageFile file;
  file.pixels = Pixels::Pattern(16, 16);
  image.data = file.Write();
  GEAdvantageDisk disk;
  disk.images = {image};
  return disk;
}

class MScsiAdapterEntryTest : public SimulatedScsiTest {
 protected:
  MScsiDevice& Device(MScsiAdapterEntry& entry, uint8_t index) {
    return *entry.GetAdapterList().GetAt(0).devices[index];
  }
  // What every candidate tried read: the log cut at each TEST UNIT READY that follows another
  // command (each volume's Identify starts with one), then per candidate its reads as
  // "<first block>+<blocks>" for disks and "tape <bytes>" for tapes.
  std::vector<std::string> Candidates() const {
    std::vector<std::string> candidates;
    uint8_t previous = 0xFF;
    for (const auto& command : simulator_.GetLog()) {
      const std::vector<uint8_t>& cdb = command.cdb;
      if (cdb[0] == 0x00 && previous != 0x00) candidates.emplace_back();
      previous = cdb[0];
      if (candidates.empty()) continue;
      std::string read;
      if (cdb[0] == 0x08 && command.address.target == kTape.target) {
        read = "tape " + std::to_string(cdb[2] << 16 | cdb[3] << 8 | cdb[4]);
      } else if (cdb[0] == 0x08) {
        read = std::to_string((cdb[1] & 0x1F) << 16 | cdb[2] << 8 | cdb[3]) + "+" +
               std::to_string(cdb[4] == 0 ? 256 : cdb[4]);
      } else if (cdb[0] == 0x28) {
        read = std::to_string(uint32_t(cdb[2]) << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5]) + "+" +
               std::to_string(cdb[7] << 8 | cdb[8]);
      } else {
        continue;
      }
      if (!candidates.back().empty()) candidates.back() += " ";
      candidates.back() += read;
    }
    return candidates;
  }

  static constexpr ScsiAddress kFixed{0, 0, 0};
  static constexpr ScsiAddress kTape{0, 1, 0};
  static constexpr ScsiAddress kWorm{0, 2, 0};
  static constexpr ScsiAddress kOptical{0, 3, 0};
  static constexpr ScsiAddress kRemovable{0, 4, 0};
  static constexpr ScsiAddress kSiemens{0, 5, 0};
  static constexpr ScsiAddress kGETape{0, 6, 0};
  static constexpr ScsiAddress kPhilips{0, 7, 0};
  static constexpr ScsiAddress kYms{1, 0, 0};
};

TEST_F(MScsiAdapterEntryTest, OneVolumePerTapeAndOpticalDrive) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kFixed, ScsiSimulator::Kind::kFixedDisk, 512, 100));
  ASSERT_TRUE(simulator_.AddTape(kTape, 1, false, 1, 0xFFFFFF, Vendor("TAPECO")));
  simulator_.AppendTapeObject(kTape, 0, {false, false, std::vector<uint8_t>(512, 'x')});
  ASSERT_TRUE(AdvantageDisk().AddTo(simulator_, kWorm));
  ASSERT_TRUE(simulator_.AddSparseDisk(kOptical, ScsiSimulator::Kind::kOptical, 512, 100,
                                       Vendor("EMPTYMO")));
  simulator_.SetMediumLoaded(kOptical, false);
  ASSERT_TRUE(simulator_.AddSparseDisk(kRemovable, ScsiSimulator::Kind::kRemovableDisk, 512, 100,
                                       Vendor("REMOV")));
  ASSERT_TRUE(SiemensDisk().AddTo(simulator_, kSiemens));
  ASSERT_TRUE(GETape().AddTo(simulator_, kGETape));
  ASSERT_TRUE(PhilipsMediumDisk().AddTo(simulator_, kPhilips));
  ASSERT_TRUE(YmsDisk().AddTo(simulator_, kYms));

  MScsiAdapterEntry entry;
  EXPECT_STREQ(entry.label.c_str(), "SCSI Adapter");
  EXPECT_EQ(entry.GetChildCount(), 0u);
  ASSERT_TRUE(entry.Expand());
  const struct {
    const char* label;
    uint8_t target;
    const char* family;
  } expected[] = {{"TAPECO : Unknown medium", kTape.target, "plain"},
                  {"VEXSIM: GE-Advantage", kWorm.target, "GE Advantage"},
                  {"EMPTYMO : No medium", kOptical.target, "plain"},
                  {"REMOV : Unknown medium", kRemovable.target, "plain"},
                  {"VEXSIM: Siemens", kSiemens.target, "Siemens"},
                  {"VEXSIM: GE Advantage", kGETape.target, "GE tape"},
                  {"VEXSIM: Philips", kPhilips.target, "Philips"},
                  {"VEXSIM: GE-YMS", kYms.target, "GE YMS"}};
  ASSERT_EQ(entry.GetChildCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(FamilyOf(entry.GetChild(i)), expected[i].family);
    auto* volume = dynamic_cast<MMediumVolume*>(entry.GetChild(i));
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->label.c_str(), expected[i].label);
    EXPECT_EQ(volume->GetParent(), &entry);
    ASSERT_NE(volume->device, nullptr);
    EXPECT_EQ(volume->device->target, expected[i].target);
  }
  EXPECT_EQ(static_cast<MMediumVolume*>(entry.GetChild(2))->hasMedium, 0);
  EXPECT_EQ(static_cast<MMediumVolume*>(entry.GetChild(3))->hasMedium, 1);

  // A second expand adds nothing and asks no device.
  simulator_.ClearLog();
  EXPECT_TRUE(entry.Expand());
  EXPECT_EQ(entry.GetChildCount(), std::size(expected));
  EXPECT_TRUE(simulator_.GetLog().empty());
}

// The families each kind of drive tries, in order, as the drive sees them; the last candidate
// is the plain volume, which reads nothing. Blocks of 256 bytes tell every family's reads apart.
TEST_F(MScsiAdapterEntryTest, FamiliesAreTriedInTheOrderOfTheDriveKind) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kFixed, ScsiSimulator::Kind::kFixedDisk, 256, 100000));
  ASSERT_TRUE(simulator_.AddTape(kTape, 1, false));
  simulator_.AppendTapeObject(kTape, 0, {false, false, std::vector<uint8_t>(512, 'x')});
  ASSERT_TRUE(simulator_.AddSparseDisk(kWorm, ScsiSimulator::Kind::kWorm, 256, 100000));
  ASSERT_TRUE(simulator_.AddSparseDisk(kOptical, ScsiSimulator::Kind::kOptical, 256, 100000));
  MScsiAdapterEntry entry;
  const struct {
    const char* drive;
    uint8_t index;
    std::vector<std::string> candidates;
  } cases[] = {
      {"fixed disk", 0, {}},
      {"tape", 1, {"tape 512", ""}},
      {"write-once", 2, {"0+2", "20+2 44+2", ""}},
      {"magneto-optical", 3, {"496+4", "0+2", "20+2 44+2", "0+1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive);
    simulator_.ClearLog();
    const bool volume = MScsiAdapterEntry::MakeVolume(Device(entry, c.index)) != nullptr;
    EXPECT_EQ(volume, !c.candidates.empty());
    EXPECT_EQ(Candidates(), c.candidates) << simulator_.FormatLog();
  }
}

// The candidates share the device and each sets its family's sector size; the plain volume
// reads whole device blocks again.
TEST_F(MScsiAdapterEntryTest, PlainVolumeReadsWithTheBlockLength) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kWorm, ScsiSimulator::Kind::kWorm, 512, 100000));
  ASSERT_TRUE(simulator_.AddSparseDisk(kOptical, ScsiSimulator::Kind::kOptical, 2048, 100000));
  ASSERT_TRUE(AdvantageDisk().AddTo(simulator_, kRemovable));
  MScsiAdapterEntry entry;
  ASSERT_TRUE(entry.Expand());
  ASSERT_EQ(entry.GetChildCount(), 3u);
  const struct {
    uint8_t index;
    uint32_t sectorSize;
  } cases[] = {{0, 512}, {1, 2048}, {2, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(Device(entry, c.index).sectorSize, c.sectorSize);
  }
  MScsiDevice& optical = Device(entry, 1);
  std::vector<uint8_t> sector(2048);
  simulator_.ClearLog();
  EXPECT_EQ(optical.ReadSectors(sector.data(), 3, 1), 2048);
  ASSERT_EQ(simulator_.GetLog().size(), 1u);
  EXPECT_EQ(simulator_.GetLog()[0].cdb[3], 3);
  EXPECT_EQ(simulator_.GetLog()[0].cdb[4], 1);
}

}  // namespace
