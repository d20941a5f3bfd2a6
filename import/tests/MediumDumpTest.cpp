// The raw dump of a volume: every second sector of the range, byte for byte, from a simulated
// optical drive; the refusals, the question before an existing file is replaced, and the
// failures that are reported instead of passing as a dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "import/MDumpParams.h"
#include "import/MMediumEntry.h"
#include "import/MScsiAdapterEntry.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"
#include "platform/MessageBoxService.h"

namespace {

using import_test::ScratchDirectory;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

constexpr ScsiAddress kOptical{0, 3, 0};
constexpr ScsiAddress kWorm{0, 2, 0};
constexpr uint32_t kSector = 512;
constexpr uint64_t kSectors = 40;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MediumDumpTest : public SimulatedScsiTest {
 protected:
  // A drive of `kind` whose sector k holds the bytes (k * 7 + i) mod 251.
  MMediumVolume& Volume(ScsiSimulator::Kind kind, const ScsiAddress& address) {
    ScsiSimulator::Identity identity;
    identity.vendor = "DUMPCO";
    EXPECT_TRUE(simulator_.AddSparseDisk(address, kind, kSector, kSectors, identity));
    for (uint64_t k = 0; k < kSectors; ++k)
      EXPECT_TRUE(simulator_.WriteBlocks(address, k, Sector(k).data(), kSector));
    // The adapter node scans the devices when it is made.
    adapter_ = std::make_unique<MScsiAdapterEntry>();
    EXPECT_TRUE(adapter_->Expand());
    EXPECT_EQ(adapter_->GetChildCount(), 1u);
    auto* volume = dynamic_cast<MMediumVolume*>(adapter_->GetChild(0));
    EXPECT_NE(volume, nullptr);
    return *volume;
  }
  static std::string Sector(uint64_t k) {
    std::string bytes(kSector, '\0');
    for (uint32_t i = 0; i < kSector; ++i) bytes[i] = char((k * 7 + i) % 251);
    return bytes;
  }
  static MDumpParams Range(int32_t start, int32_t end) {
    MDumpParams parameters;
    parameters.startingSector = start;
    parameters.endingSector = end;
    return parameters;
  }

  ScratchDirectory scratch_;
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scoped_{boxes_};
  std::unique_ptr<MScsiAdapterEntry> adapter_;
};

TEST_F(MediumDumpTest, WritesEverySecondSectorOfTheRange) {
  MMediumVolume& volume = Volume(ScsiSimulator::Kind::kOptical, kOptical);
  ASSERT_STREQ(volume.label.c_str(), "DUMPCO : Unknown medium");
  const std::string path = scratch_.File("DUMPCO_.dmp");
  EXPECT_STREQ(volume.DumpPath(scratch_.File("").c_str()).c_str(), path.c_str());
  const struct {
    int32_t start, end;
    std::vector<uint64_t> sectors;
  } cases[] = {{0, 1, {0}},
               {10, 15, {10, 12, 14}},
               {5, 4, {}},
               {0, 39, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    std::filesystem::remove(path);
    EXPECT_TRUE(volume.Dump(scratch_.File("").c_str(), Range(c.start, c.end)));
    std::string expected;
    for (uint64_t k : c.sectors) expected += Sector(k);
    EXPECT_EQ(ReadAll(path), expected);
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(MediumDumpTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  MMediumVolume& volume = Volume(ScsiSimulator::Kind::kOptical, kOptical);
  const std::string path = scratch_.File("DUMPCO_.dmp");
  std::ofstream(path) << "earlier dump";
  boxes_.Answer(IDNO);
  EXPECT_FALSE(volume.Dump(scratch_.File("").c_str(), Range(0, 1)));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "The file " + path + " exists already. Replace it?");
  EXPECT_EQ(ReadAll(path), "earlier dump");
  boxes_.Answer(IDYES);
  EXPECT_TRUE(volume.Dump(scratch_.File("").c_str(), Range(0, 1)));
  EXPECT_EQ(ReadAll(path), Sector(0));
}

TEST_F(MediumDumpTest, FailuresAreReportedAndNeverPassAsADump) {
  MMediumVolume& volume = Volume(ScsiSimulator::Kind::kOptical, kOptical);
  const std::string path = scratch_.File("DUMPCO_.dmp");
  // A sector that cannot be read stays blank in the file and fails the dump.
  simulator_.InjectFault(kOptical, 0x08, ScsiSimulator::Fault::kMediumError, 1, 1);
  EXPECT_FALSE(volume.Dump(scratch_.File("").c_str(), Range(10, 15)));
  EXPECT_EQ(ReadAll(path), Sector(10) + std::string(kSector, '\0') + Sector(14));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "1 of the 3 sectors of DUMPCO : Unknown medium could not be "
                                    "read; they are blank in " + path + ".");

  // Out of range, a directory that cannot be written, no device: nothing is written.
  const std::string missing = scratch_.File("missing/");
  EXPECT_FALSE(volume.Dump(scratch_.File("").c_str(), Range(0, 64001)));
  EXPECT_FALSE(volume.Dump(missing.c_str(), Range(0, 1)));
  MMediumVolume detached("loose");
  EXPECT_FALSE(detached.Dump(scratch_.File("").c_str(), Range(0, 1)));
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_EQ(boxes_.Boxes().size(), 4u);
  EXPECT_EQ(boxes_.Boxes()[1].text, "The ending sector 64001 lies outside 0 to 64000.");
  EXPECT_NE(boxes_.Boxes()[2].text.find(missing + "DUMPCO_.dmp"), std::string::npos)
      << boxes_.Boxes()[2].text;
  EXPECT_EQ(boxes_.Boxes()[3].text, "Volume has no device to dump.");
  for (const auto& box : boxes_.Boxes()) EXPECT_EQ(box.icon, uint32_t(MB_ICONSTOP));
}

TEST_F(MediumDumpTest, AWriteOnceDriveGivesAnEmptyFileAndSaysSo) {
  MMediumVolume& volume = Volume(ScsiSimulator::Kind::kWorm, kWorm);
  EXPECT_FALSE(volume.Dump(scratch_.File("").c_str(), Range(0, 9)));
  EXPECT_EQ(ReadAll(scratch_.File("DUMPCO_.dmp")), "");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find("is not an optical memory drive"), std::string::npos);
}

TEST(DumpParamsTest, RangesAndTextLength) {
  const struct {
    int32_t start, end;
    size_t textLength;
    bool valid;
  } cases[] = {{0, 1, 0, true},         {0, 64000, 128, true}, {64000, 0, 0, true},
               {-1, 1, 0, false},       {0, 64001, 0, false},  {64001, 64001, 0, false},
               {0, 1, 129, false}};
  for (const auto& c : cases) {
    MDumpParams parameters;
    parameters.startingSector = c.start;
    parameters.endingSector = c.end;
    parameters.searchText = std::string(c.textLength, 'x').c_str();
    MString error;
    EXPECT_EQ(parameters.IsValid(&error), c.valid) << c.start << " " << c.end << " " << c.textLength;
    EXPECT_EQ(error.GetLength() == 0, c.valid);
  }
}

}  // namespace
