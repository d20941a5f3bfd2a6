/*
 * Checks the SCSI device layer from two sides: the static translation of sense and request bytes
 * into status words, and the commands that disk, tape and adapter objects send to a simulated
 * target. The simulated tests follow one path: devices are added to the simulator, a layer or an
 * adapter list is created, a device object is used, and the result is compared with the expected
 * bytes, status or command log. The log keeps growing until it is cleared, so leftover setup
 * commands would show up in a comparison.
 */
#include "import/MScsiDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "import/AspiRequests.h"
#include "import/MScsiAdapterList.h"
#include "import/MScsiDiskDevice.h"
#include "import/MScsiTapeDevice.h"
#include "import/tests/ScsiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

// A status word carries a class in bits 16 to 23 and a detail in the low 16 bits, the two numbers
// that ClassText and DetailText look up. Sense key 3, for example, gives 0x00021500: class 2,
// detail 0x1500.
TEST(MScsiDeviceStatusTest, StatusFromSense) {
  struct Case {
    std::vector<uint8_t> sense;
    uint32_t status;
  };
  // With the valid bit masked off, byte 0 must be 0x70 or 0x71; 0x60 gives class 4. The low four
  // bits of byte 2 are the sense key, and with key 0 the flag bits above it choose the detail. The
  // details are not a sum of flags: 0x40 gives 4, but 0xC0, filemark and end of medium together,
  // gives 6.
  const Case cases[] = {
      {{0xF0, 0x00, 0xA0}, 0x00010003},  // valid, filemark and incorrect length
      {{0x70, 0x00, 0x00}, 0x00010080},  // valid bit clear
      {{0xF0, 0x00, 0x00}, 0x00010000},
      {{0xF0, 0x00, 0x40}, 0x00010004},
      {{0xF0, 0x00, 0xC0}, 0x00010006},
      {{0x71, 0x00, 0x02}, 0x00021600},  // deferred errors carry the same code
      {{0x60, 0x00, 0x02}, 0x00040000},
      {{0x70, 0x00, 0x01}, 0x00000000},
      {{0x70, 0x00, 0x03}, 0x00021500},
      {{0x70, 0x00, 0x04}, 0x00021400},
      {{0x70, 0x00, 0x05}, 0x00030200},
      {{0x70, 0x00, 0x06}, 0x00050000},
      {{0x70, 0x00, 0x07}, 0x00021300},
      {{0x70, 0x00, 0x08}, 0x00010008},
      {{0x70, 0x00, 0x09}, 0x00010010},
      {{0x70, 0x00, 0x0A}, 0x00021100},
      {{0x70, 0x00, 0x0B}, 0x00021100},
      {{0x70, 0x00, 0x0C}, 0x00FFFF00},
      {{0x70, 0x00, 0x0D}, 0x00021000},
      {{0x70, 0x00, 0x0F}, 0x00FFFF00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MScsiDevice::StatusFromSense(c.sense.data()), c.status)
        << std::hex << int(c.sense[0]) << " " << int(c.sense[2]);
  }
}

TEST(MScsiDeviceStatusTest, StatusOfRequests) {
  const uint8_t sense[3] = {0x70, 0, 0x06};
  struct Case {
    uint8_t srb;
    uint8_t target;
    uint32_t status;
  };
  // The target status counts when the request status is 4: there 0 is success, 2 takes the status
  // from the sense bytes (key 6 gives 0x00050000), and 4 and 16 share one status. Unknown values
  // such as 0x99 give 0x00FFFF00 instead of passing as success.
  const Case cases[] = {
      {0, 0, 0x00062300},
      {1, 0, 0},
      {2, 0, 0x00021D00},
      {3, 0, 0x00021100},
      {4, 0, 0},
      {4, 2, 0x00050000},
      {4, 4, 0x0002FF00},
      {4, 16, 0x0002FF00},
      {4, 8, 0x00061800},
      {4, 40, 0x00020300},
      {4, 99, 0x00FFFF00},
      {0x80, 0, 0x00030200},
      {0x81, 0, 0x00021E00},
      {0x82, 0, 0x00022000},
      {0xE0, 0, 0x00031F00},
      {0xE1, 0, 0x00020000},
      {0xE6, 0, 0x00020000},
      {0xE2, 0, 0x00021700},
      {0xE4, 0, 0x00022400},
      {0x99, 0, 0x00FFFF00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MScsiDevice::StatusOf(c.srb, c.target, sense), c.status)
        << int(c.srb) << "/" << int(c.target);
  }
}

TEST(MScsiDeviceStatusTest, Texts) {
  EXPECT_STREQ(MScsiDevice::ClassText(1), "Sense error");
  EXPECT_STREQ(MScsiDevice::ClassText(0xFF), "Unknown error");
  EXPECT_STREQ(MScsiDevice::ClassText(7), "Undefined error value");
  EXPECT_STREQ(MScsiDevice::DetailText(0x0080), "Unknown detailed warning");
  EXPECT_STREQ(MScsiDevice::DetailText(0x0008), "Encounterd non blank data");
  EXPECT_STREQ(MScsiDevice::DetailText(0x1D00), "ASPI request aborted by Host");
  EXPECT_STREQ(MScsiDevice::DetailText(0x1200), "Undefined value !");
}

class MScsiDeviceTest : public SimulatedScsiTest {
 protected:
  static constexpr ScsiAddress kDisk{0, 1, 0};
  static constexpr ScsiAddress kTape{0, 2, 0};

  std::string Log() const { return simulator_.FormatLog(); }
};

TEST_F(MScsiDeviceTest, DiskReadsSendTheBlocksOfTheSectors) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kDisk, ScsiSimulator::Kind::kOptical, 512, 4000000));
  std::vector<uint8_t> pattern(4096);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7);
  ASSERT_TRUE(simulator_.WriteBlocks(kDisk, 10, pattern.data(), pattern.size()));
  // READ(6) has 21 bits for the block address, so block 0x1FFFFF is the last one it can reach.
  // These 1024 bytes fill that block and the next, which needs READ(10).
  ASSERT_TRUE(simulator_.WriteBlocks(kDisk, (1u << 21) - 1, pattern.data(), 1024));
  MAspiLayer layer;
  MScsiDevice probe(0, 1, 0);
  MScsiDiskDevice disk(probe);
  EXPECT_EQ(disk.ReadSectors(pattern.data(), 0, 1), -1);  // no capacity yet: no command
  EXPECT_TRUE(simulator_.GetLog().empty());
  // TestUnitReady also fetches the capacity. The reads below need it to turn sectors into blocks
  // and to check the end of the medium.
  ASSERT_TRUE(disk.TestUnitReady());
  EXPECT_EQ(disk.GetBlockCount(), 4000000u);
  simulator_.ClearLog();

  std::vector<uint8_t> out(3072);
  // The sector size is 1024 here, so sector 5 starts at byte 5120, which is block 10 (0x0A), and
  // three sectors are six blocks.
  ASSERT_EQ(disk.ReadSectors(out.data(), 5, 3), 3072);
  EXPECT_EQ(Log(), "0:1  08 00 00 0A 06 00  in 3072\n");
  EXPECT_EQ(out, std::vector<uint8_t>(pattern.begin(), pattern.begin() + 3072));

  // Sector size below the block length: the bytes come from the right offset of the block.
  disk.sectorSize = 256;
  std::vector<uint8_t> part(300);
  // Sector 21 of 256 bytes starts at byte 5376, which is 256 bytes into block 10. The 300 bytes
  // end at offset 556, so blocks 10 and 11 are both needed.
  ASSERT_EQ(disk.ReadBytes(part.data(), 21, 300), 300);
  EXPECT_EQ(part, std::vector<uint8_t>(pattern.begin() + 256, pattern.begin() + 556));

  // Across the READ(6) limit: READ(10).
  disk.sectorSize = 512;
  simulator_.ClearLog();
  ASSERT_EQ(disk.ReadBytes(part.data(), (1u << 21) - 1, 300), 300);
  ASSERT_EQ(disk.ReadBytes(part.data(), 1u << 21, 300), 300);
  EXPECT_EQ(Log(),
            "0:1  08 1F FF FF 01 00  in 512\n"
            "0:1  28 00 00 20 00 00 00 00 01 00  in 512\n");

  // Past the end: refused without a command.
  simulator_.ClearLog();
  EXPECT_EQ(disk.ReadBytes(part.data(), 3999999, 513), -1);
  EXPECT_TRUE(simulator_.GetLog().empty());
  EXPECT_EQ(disk.ReadBytes(part.data(), 0, uint32_t(MScsiDevice::kMaxFileBytes + 1)), -1);

  // GOOD with a residual fails the read.
  simulator_.InjectFault(kDisk, 0x08, ScsiSimulator::Fault::kResidual, 0, 1, 1536);
  std::vector<uint8_t> big(2048);
  // Just 512 of the 2048 bytes arrive although the target answers GOOD. Returning them would pass
  // off a partly filled buffer as a complete read, so the result is -1 with a status of its own.
  EXPECT_EQ(disk.ReadBytes(big.data(), 0, 2048), -1);
  EXPECT_EQ(disk.GetStatus(), 0x00021B00u);
}

TEST_F(MScsiDeviceTest, LargeTransfersAreSplitAtTheBufferAndAt255Blocks) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kDisk, ScsiSimulator::Kind::kOptical, 128, 1000));
  MAspiLayer layer;
  MScsiDiskDevice disk{MScsiDevice(0, 1, 0)};
  ASSERT_TRUE(disk.TestUnitReady());
  simulator_.ClearLog();
  std::vector<uint8_t> out(65536);
  // READ(6) has one byte for the block count, and the split stays at 255. The 512 blocks go out as
  // 255 + 255 + 2, starting at blocks 0, 0xFF and 0x1FE.
  ASSERT_EQ(disk.ReadSectors(out.data(), 0, 64), 65536);  // 512 blocks of 128 bytes
  EXPECT_EQ(Log(),
            "0:1  08 00 00 00 FF 00  in 32640\n"
            "0:1  08 00 00 FF FF 00  in 32640\n"
            "0:1  08 00 01 FE 02 00  in 256\n");
}

TEST_F(MScsiDeviceTest, CapacitiesThatCannotBeUsedAreNotReady) {
  struct Case {
    uint32_t blockLength;
    bool reportLast;
    uint32_t last;
    bool ready;
  };
  // A block length of 0 is refused, and 65536 is accepted while 131072 is not. The block count is
  // the reported last block plus one, so 0xFFFFFFFE still gives a 32-bit count, while 0xFFFFFFFF
  // would wrap to 0.
  const Case cases[] = {
      {512, false, 0, true},   {0, false, 0, false},           {131072, false, 0, false},
      {65536, false, 0, true}, {512, true, 0xFFFFFFFF, false}, {512, true, 0xFFFFFFFE, true},
  };
  for (const Case& c : cases) {
    ScsiSimulator simulator;
    ASSERT_TRUE(simulator.AddSparseDisk(kDisk, ScsiSimulator::Kind::kOptical, c.blockLength, 10));
    if (c.reportLast) simulator.SetReportedLastBlock(kDisk, c.last);
    vx::platform::SetScsiTransport(&simulator);
    MAspiLayer layer;
    MScsiDiskDevice disk{MScsiDevice(0, 1, 0)};
    EXPECT_EQ(disk.TestUnitReady(), c.ready) << c.blockLength << " " << c.last;
    if (!c.ready) {
      EXPECT_EQ(disk.GetBlockCount(), 0u);
    }
  }
}

TEST_F(MScsiDeviceTest, TestUnitReadyRepeatsPastAUnitAttention) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kDisk, ScsiSimulator::Kind::kOptical, 512, 10));
  simulator_.InjectFault(kDisk, 0x00, ScsiSimulator::Fault::kUnitAttentionMedium);
  MAspiLayer layer;
  MScsiDiskDevice disk{MScsiDevice(0, 1, 0)};
  EXPECT_TRUE(disk.TestUnitReady());
  // Three NOT READY answers in a row are enough for the call to give up, unlike the single unit
  // attention above. The status is the one StatusFromSense gives for sense key 2.
  simulator_.InjectFault(kDisk, 0x00, ScsiSimulator::Fault::kNotReady, 0, 3);
  EXPECT_FALSE(disk.TestUnitReady());
  EXPECT_EQ(disk.GetStatus(), 0x00021600u);
  simulator_.SetMediumLoaded(kDisk, false);
  EXPECT_FALSE(disk.TestUnitReady());
}

TEST_F(MScsiDeviceTest, InquiryUsesOnlyTheBytesDelivered) {
  ScsiSimulator::Identity identity;
  identity.vendor = "ACME";
  identity.product = "WORM 5000";
  identity.revision = "2";
  ASSERT_TRUE(simulator_.AddSparseDisk(kDisk, ScsiSimulator::Kind::kWorm, 512, 10, identity));
  MAspiLayer layer;
  MScsiDevice device(0, 1, 0);
  ASSERT_TRUE(device.Inquiry());
  EXPECT_EQ(device.peripheralType, 4);
  EXPECT_EQ(device.removable, 1);
  EXPECT_EQ(device.version, 2);
  EXPECT_STREQ(device.vendor, "ACME");
  EXPECT_STREQ(device.product, "WORM 5000");
  EXPECT_STREQ(device.revision, "2");
  // A device that delivers only 8 bytes: the texts stay empty.
  simulator_.InjectFault(kDisk, 0x12, ScsiSimulator::Fault::kResidual, 0, 1, 28);
  // In inquiry data the vendor text starts at byte 8 and the product at byte 16, so neither
  // arrived, while the type in byte 0 did.
  MScsiDevice shortReply(0, 1, 0);
  ASSERT_TRUE(shortReply.Inquiry());
  EXPECT_EQ(shortReply.peripheralType, 4);
  EXPECT_STREQ(shortReply.vendor, "");
  EXPECT_STREQ(shortReply.product, "");
}

TEST_F(MScsiDeviceTest, TapeReadsReportWhatEndedThem) {
  ASSERT_TRUE(simulator_.AddTape(kTape, 1, true));
  MAspiLayer layer;
  MScsiTapeDevice tape{MScsiDevice(0, 2, 0)};
  ASSERT_TRUE(tape.ReadBlockLimits());
  EXPECT_TRUE(tape.IsVariableBlock());
  std::vector<uint8_t> record(100, 0x5A);
  EXPECT_EQ(tape.Write(record.data(), 100, false), 100);
  EXPECT_TRUE(tape.WriteFilemarks(1, false));
  EXPECT_EQ(tape.Write(record.data(), 40, false), 40);
  ASSERT_TRUE(tape.Rewind());

  std::vector<uint8_t> buffer(200);
  bool end = false, mark = false;
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 100, end, mark), 100);
  // A return of 0 is not an error by itself: mark and end tell a filemark from the end of the
  // recorded data. The next read clears mark again.
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 100, end, mark), 0);
  EXPECT_TRUE(mark);
  EXPECT_FALSE(end);
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 100, end, mark), 40);  // shorter record
  EXPECT_FALSE(mark);
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 100, end, mark), 0);
  EXPECT_TRUE(end);
  // A longer record than asked is an error.
  ASSERT_TRUE(tape.Rewind());
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 50, end, mark), -1);
  EXPECT_EQ(tape.GetTransferredBytes(50), 100);  // the record's length, not below the 50 asked

  // A reset during reading: the tape is back at its start, the read fails, nothing repeats.
  ASSERT_TRUE(tape.Rewind());
  simulator_.InjectFault(kTape, 0x08, ScsiSimulator::Fault::kUnitAttentionReset);
  simulator_.ClearLog();
  // Repeating the read after a reset would return data from the start of the tape as if it were
  // the next record. The log must therefore hold exactly one command, and the position stays lost
  // until Rewind.
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 100, end, mark), -1);
  EXPECT_TRUE(tape.PositionLost());
  EXPECT_EQ(simulator_.GetLog().size(), 1u);
  ASSERT_TRUE(tape.Rewind());
  EXPECT_FALSE(tape.PositionLost());
  // A timeout likewise.
  simulator_.InjectFault(kTape, 0x11, ScsiSimulator::Fault::kHostTimeout);
  EXPECT_FALSE(tape.Space(1, 1));
  EXPECT_TRUE(tape.LastCommandTimedOut());
  EXPECT_TRUE(tape.PositionLost());
}

TEST_F(MScsiDeviceTest, FixedBlockTapes) {
  ASSERT_TRUE(simulator_.AddTape(kTape, 1, true, 512, 512));
  MAspiLayer layer;
  MScsiTapeDevice tape{MScsiDevice(0, 2, 0)};
  ASSERT_TRUE(tape.ReadBlockLimits());
  EXPECT_FALSE(tape.IsVariableBlock());
  tape.blockLength = 512;
  std::vector<uint8_t> data(1536, 3);
  // In fixed-block mode Write returns blocks, not bytes: 1536 / 512 = 3. Read returns bytes but
  // takes whole blocks, so the 1100 asked for below become two blocks, or 1024 bytes.
  EXPECT_EQ(tape.Write(data.data(), 1536, true), 3);
  ASSERT_TRUE(tape.Rewind());
  EXPECT_EQ(tape.Read(data.data(), 1100, true), 1024);
  // A GOOD read that moved less fails.
  simulator_.InjectFault(kTape, 0x08, ScsiSimulator::Fault::kResidual, 0, 1, 512);
  EXPECT_EQ(tape.Read(data.data(), 512, true), -1);
}

TEST_F(MScsiDeviceTest, ImmediatePositioningPollsWhileNotReady) {
  ASSERT_TRUE(simulator_.AddTape(kTape, 2, false));
  simulator_.AppendTapeObject(kTape, 1, {false, false, std::vector<uint8_t>(8, 1)});
  MAspiLayer layer;
  MScsiTapeDevice tape{MScsiDevice(0, 2, 0)};
  simulator_.InjectFault(kTape, 0x00, ScsiSimulator::Fault::kNotReady, 0, 2);
  // The target is block 0 of partition 1: the partition is the 01 in byte 8, and the flags for a
  // partition change and an immediate return make the 03 in byte 1. The drive answers before the
  // tape has arrived, so Locate sends TEST UNIT READY until it succeeds, here on the third poll
  // after two NOT READY answers.
  ASSERT_TRUE(tape.Locate(0, 1, true, true));
  EXPECT_EQ(Log(),
            "0:2  2B 03 00 00 00 00 00 00 01 00  - 0\n"
            "0:2  00 00 00 00 00 00  - 0\n"
            "0:2  00 00 00 00 00 00  - 0\n"
            "0:2  00 00 00 00 00 00  - 0\n");
  // A position refused by the drive.
  EXPECT_FALSE(tape.Locate(0, 5, true, false));
  // A reset while polling loses the position.
  simulator_.InjectFault(kTape, 0x00, ScsiSimulator::Fault::kUnitAttentionReset);
  // The fault waits for operation code 0x00, so the rewind command itself goes through and the
  // poll after it meets the reset.
  EXPECT_FALSE(tape.Rewind());
  EXPECT_TRUE(tape.PositionLost());
}

TEST_F(MScsiDeviceTest, AdapterScanMakesOneDeviceObjectPerKind) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 0, 0}, ScsiSimulator::Kind::kFixedDisk, 512, 10));
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 1, 0}, ScsiSimulator::Kind::kRemovableDisk, 512, 10));
  ASSERT_TRUE(simulator_.AddTape({0, 3, 0}, 1, false, 1024, 1024));
  ASSERT_TRUE(simulator_.AddSparseDisk({1, 5, 0}, ScsiSimulator::Kind::kWorm, 1024, 10));
  MScsiAdapterList list;
  ASSERT_EQ(list.GetCount(), 2);
  ASSERT_TRUE(list.Scan());
  MScsiAdapterList::Adapter& first = list.GetAt(0);
  EXPECT_STREQ(first.managerId, "VEXORA SIM");
  EXPECT_EQ(first.targetCount, 8);
  ASSERT_EQ(first.deviceCount, 3);
  EXPECT_NE(dynamic_cast<MScsiFixedDisk*>(first.devices[0].get()), nullptr);
  auto* removable = dynamic_cast<MScsiDiskDevice*>(first.devices[1].get());
  ASSERT_NE(removable, nullptr);
  EXPECT_EQ(removable->peripheralType, 7);
  auto* tape = dynamic_cast<MScsiTapeDevice*>(first.devices[2].get());
  ASSERT_NE(tape, nullptr);
  // The device array is packed: target 2 is empty, so the tape at target 3 takes index 2. An index
  // is therefore not a target number.
  EXPECT_EQ(tape->target, 3);
  EXPECT_EQ(tape->GetMaximumBlockLength(), 1024u);
  EXPECT_FALSE(tape->IsVariableBlock());
  EXPECT_EQ(tape->sectorSize, 8192u);
  EXPECT_EQ(first.devices[3], nullptr);
  ASSERT_EQ(list.GetAt(1).deviceCount, 1);
  EXPECT_EQ(list.GetAt(1).devices[0]->peripheralType, 4);
}

TEST_F(MScsiDeviceTest, ASecondListScansTheSameDevicesAgain) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 4, 0}, ScsiSimulator::Kind::kOptical, 512, 10));
  for (int i = 0; i < 2; ++i) {
    MScsiAdapterList list;
    ASSERT_TRUE(list.Scan());
    EXPECT_EQ(list.GetAt(0).deviceCount, 1);
  }
  // The device entries belong to the MAspiLayer class and outlive both lists, so the second scan
  // must reuse the existing entry.
  EXPECT_EQ(MAspiLayer::GetDeviceEntries().size(), 1u);
}

// Every command the device classes send, as the target sees it.
TEST_F(MScsiDeviceTest, CommandGolden) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 1, 0}, ScsiSimulator::Kind::kOptical, 2048, 5000000));
  ASSERT_TRUE(simulator_.AddTape({0, 2, 0}, 2, true));
  simulator_.AppendTapeObject({0, 2, 0}, 1, {false, false, std::vector<uint8_t>(8, 1)});
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 3, 0}, ScsiSimulator::Kind::kFixedDisk, 512, 10));
  MScsiAdapterList list;
  // The log is not cleared after the scan, so the golden file also covers the commands that Scan
  // sends.
  ASSERT_TRUE(list.Scan());
  MScsiAdapterList::Adapter& adapter = list.GetAt(0);
  ASSERT_EQ(adapter.deviceCount, 3);
  MScsiDevice& disk = *adapter.devices[0];
  MScsiDevice& tape = *adapter.devices[1];
  std::vector<uint8_t> buffer(70000);
  bool end = false, mark = false;
  ASSERT_TRUE(disk.TestUnitReady());
  EXPECT_EQ(disk.ReadSectors(buffer.data(), 7, 2), 2048);
  EXPECT_EQ(disk.ReadBytes(buffer.data(), 2100000, 5000), 5000);
  EXPECT_EQ(disk.ReadBytes(buffer.data(), 0, 70000), 70000);
  EXPECT_TRUE(disk.StartStop(false, true));
  EXPECT_TRUE(tape.TestUnitReady());
  EXPECT_EQ(tape.Write(buffer.data(), 300, false), 300);
  EXPECT_TRUE(static_cast<MScsiTapeDevice&>(tape).WriteFilemarks(2, false));
  EXPECT_TRUE(tape.Rewind());
  EXPECT_EQ(tape.ReadChecked(buffer.data(), 8192, end, mark), 300);
  EXPECT_TRUE(tape.Space(1, 1));
  EXPECT_TRUE(tape.Space(-1, 1));
  // Block 1 of partition 1 is the position after the 8-byte record appended above; an empty
  // partition would have no such position.
  EXPECT_TRUE(tape.Locate(1, 1, true, false));
  EXPECT_TRUE(tape.Locate(0, 0, true, true));
  tape.blockLength = 512;
  EXPECT_EQ(tape.Read(buffer.data(), 1024, true), -1);  // variable-block drive
  const std::string log = simulator_.FormatLog();
  const std::string golden = std::string(VX_TEST_DATA) + "/scsi_commands.golden";
  // With VX_UPDATE_GOLDEN set, to whatever value, the log replaces the golden file first and the
  // comparison then passes by itself, so the new file has to be checked by hand. The temporary
  // stream closes the file at the end of its statement, before it is read back.
  if (std::getenv("VX_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden) << log;
  }
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(log, expected.str());
}

}  // namespace
