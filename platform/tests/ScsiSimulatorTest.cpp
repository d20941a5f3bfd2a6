#include "platform/ScsiSimulator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::platform {
namespace {

constexpr ScsiAddress kDisk{0, 2, 0};
constexpr ScsiAddress kTape{1, 4, 0};

struct Answer {
  ScsiResult result;
  std::vector<uint8_t> data;
  uint8_t Key() const { return result.sense[2] & 0x0F; }
  uint8_t Flags() const { return result.sense[2] & 0xE0; }
  uint32_t Information() const {
    return uint32_t(result.sense[3]) << 24 | uint32_t(result.sense[4]) << 16 |
           uint32_t(result.sense[5]) << 8 | result.sense[6];
  }
  uint8_t Asc() const { return result.sense[12]; }
};

Answer Send(ScsiSimulator& simulator, const ScsiAddress& address, std::vector<uint8_t> cdb,
            uint32_t size = 0, ScsiDirection direction = ScsiDirection::kIn,
            const std::vector<uint8_t>& out = {}) {
  Answer answer;
  answer.data = out;
  answer.data.resize(size);
  if (size == 0) direction = ScsiDirection::kNone;
  answer.result =
      simulator.Execute(address.adapter, address.target, cdb.data(), uint8_t(cdb.size()), direction,
                        size ? answer.data.data() : nullptr, size, 300);
  return answer;
}

std::vector<uint8_t> Record(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = uint8_t(seed + i);
  return bytes;
}

class ScsiSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(simulator_.AddSparseDisk(kDisk, ScsiSimulator::Kind::kOptical, 512, 5000));
    ASSERT_TRUE(simulator_.AddTape(kTape, 2, true));
    // Partition 0: records of 100 and 50 bytes, a filemark, a record of 30 bytes.
    simulator_.AppendTapeObject(kTape, 0, {false, false, Record(100, 1)});
    simulator_.AppendTapeObject(kTape, 0, {false, false, Record(50, 2)});
    simulator_.AppendTapeObject(kTape, 0, {true, false, {}});
    simulator_.AppendTapeObject(kTape, 0, {false, false, Record(30, 3)});
    simulator_.AppendTapeObject(kTape, 1, {false, false, Record(10, 9)});
  }
  ScsiSimulator simulator_;
};

TEST_F(ScsiSimulatorTest, InquiryAndAdapters) {
  EXPECT_EQ(simulator_.GetAdapterCount(), 2);
  const Answer answer = Send(simulator_, kDisk, {0x12, 0, 0, 0, 36, 0}, 36);
  ASSERT_EQ(answer.result.outcome, ScsiOutcome::kCompleted);
  EXPECT_EQ(answer.result.status, 0);
  EXPECT_EQ(answer.data[0], 7);
  EXPECT_EQ(answer.data[1], 0x80);
  EXPECT_EQ(std::string(answer.data.begin() + 8, answer.data.begin() + 16), "VEXSIM  ");
  EXPECT_EQ(simulator_.GetDeviceType(kTape), 1);
  EXPECT_EQ(simulator_.GetDeviceType({0, 3, 0}), -1);
  EXPECT_EQ(Send(simulator_, {0, 3, 0}, {0x00, 0, 0, 0, 0, 0}).result.outcome,
            ScsiOutcome::kNoDevice);
  // LUN 1 in the CDB addresses another unit.
  EXPECT_EQ(Send(simulator_, kDisk, {0x00, 0x20, 0, 0, 0, 0}).result.outcome,
            ScsiOutcome::kNoDevice);
}

TEST_F(ScsiSimulatorTest, DiskReadsCapacityAndBlocks) {
  const std::vector<uint8_t> pattern = Record(1024, 7);
  ASSERT_TRUE(simulator_.WriteBlocks(kDisk, 10, pattern.data(), pattern.size()));
  Answer capacity = Send(simulator_, kDisk, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
  EXPECT_EQ(capacity.data, (std::vector<uint8_t>{0, 0, 0x13, 0x87, 0, 0, 2, 0}));
  Answer read6 = Send(simulator_, kDisk, {0x08, 0, 0, 10, 2, 0}, 1024);
  EXPECT_EQ(read6.result.status, 0);
  EXPECT_EQ(read6.data, pattern);
  Answer read10 = Send(simulator_, kDisk, {0x28, 0, 0, 0, 0, 11, 0, 0, 1, 0}, 512);
  EXPECT_EQ(std::vector<uint8_t>(read10.data.begin(), read10.data.end()),
            std::vector<uint8_t>(pattern.begin() + 512, pattern.end()));
  // Past the end: ILLEGAL REQUEST, LBA out of range.
  Answer past = Send(simulator_, kDisk, {0x28, 0, 0, 0, 0x13, 0x88, 0, 0, 1, 0}, 512);
  EXPECT_EQ(past.result.status, 2);
  EXPECT_EQ(past.Key(), 5);
  EXPECT_EQ(past.Asc(), 0x21);
  // A larger buffer than the data: the rest is the residual.
  Answer larger = Send(simulator_, kDisk, {0x08, 0, 0, 10, 1, 0}, 2048);
  EXPECT_EQ(larger.result.residual, 1536u);
}

TEST_F(ScsiSimulatorTest, UnknownCommandsAreIllegal) {
  for (const std::vector<uint8_t>& cdb :
       {std::vector<uint8_t>{0x1A, 0, 0, 0, 0, 0}, std::vector<uint8_t>{0x05, 0, 0, 0, 0, 0},
        std::vector<uint8_t>{0x28, 0, 0, 0, 0, 0}}) {
    const Answer answer = Send(simulator_, kDisk, cdb, 6);
    EXPECT_EQ(answer.result.status, 2);
    EXPECT_EQ(answer.Key(), 5);
    EXPECT_EQ(answer.Asc(), 0x20);
  }
}

TEST_F(ScsiSimulatorTest, VariableTapeReadsRecordsFilemarksAndEndOfData) {
  Answer limits = Send(simulator_, kTape, {0x05, 0, 0, 0, 0, 0}, 6);
  EXPECT_EQ(limits.data, (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0, 1}));
  Answer exact = Send(simulator_, kTape, {0x08, 0, 0, 0, 100, 0}, 100);
  EXPECT_EQ(exact.result.status, 0);
  EXPECT_EQ(exact.data, Record(100, 1));
  // A read of 80 bytes meets a record of 50: incorrect length, information = 30.
  Answer shorter = Send(simulator_, kTape, {0x08, 0, 0, 0, 80, 0}, 80);
  EXPECT_EQ(shorter.result.status, 2);
  EXPECT_EQ(shorter.Key(), 0);
  EXPECT_EQ(shorter.Flags(), 0x20);
  EXPECT_EQ(shorter.result.sense[0], 0xF0);
  EXPECT_EQ(shorter.Information(), 30u);
  EXPECT_EQ(shorter.result.residual, 30u);
  Answer filemark = Send(simulator_, kTape, {0x08, 0, 0, 0, 80, 0}, 80);
  EXPECT_EQ(filemark.Flags(), 0x80);
  EXPECT_EQ(filemark.Information(), 80u);
  // Longer record than asked: incorrect length with a negative information.
  Answer longer = Send(simulator_, kTape, {0x08, 0, 0, 0, 20, 0}, 20);
  EXPECT_EQ(longer.Flags(), 0x20);
  EXPECT_EQ(longer.Information(), uint32_t(-10));
  EXPECT_EQ(longer.data, Record(20, 3));
  Answer end = Send(simulator_, kTape, {0x08, 0, 0, 0, 20, 0}, 20);
  EXPECT_EQ(end.Key(), 8);
  EXPECT_EQ(end.Flags(), 0x40);
  // A record without bytes delivers none: incorrect length, all of the read left over.
  ASSERT_TRUE(simulator_.AppendTapeObject(kTape, 0, {false, false, {}}));
  Answer empty = Send(simulator_, kTape, {0x08, 0, 0, 0, 20, 0}, 20);
  EXPECT_EQ(empty.Flags(), 0x20);
  EXPECT_EQ(empty.Information(), 20u);
}

TEST_F(ScsiSimulatorTest, SpaceLocateRewindAndPartitions) {
  uint32_t partition = 0;
  uint64_t object = 0;
  EXPECT_EQ(Send(simulator_, kTape, {0x11, 1, 0, 0, 1, 0}).result.status, 0);  // one filemark
  simulator_.GetTapePosition(kTape, partition, object);
  EXPECT_EQ(object, 3u);
  EXPECT_EQ(Send(simulator_, kTape, {0x11, 0, 0xFF, 0xFF, 0xFF, 0}).Flags(), 0x80);  // back 1 block
  simulator_.GetTapePosition(kTape, partition, object);
  EXPECT_EQ(object, 2u);
  Answer blocks = Send(simulator_, kTape, {0x11, 0, 0, 0, 5, 0});
  EXPECT_EQ(blocks.Key(), 0);
  EXPECT_EQ(blocks.Flags(), 0x80);
  EXPECT_EQ(Send(simulator_, kTape, {0x11, 3, 0, 0, 0, 0}).result.status, 0);  // end of data
  simulator_.GetTapePosition(kTape, partition, object);
  EXPECT_EQ(object, 4u);
  EXPECT_EQ(Send(simulator_, kTape, {0x01, 1, 0, 0, 0, 0}).result.status, 0);
  simulator_.GetTapePosition(kTape, partition, object);
  EXPECT_EQ(object, 0u);
  EXPECT_EQ(Send(simulator_, kTape, {0x2B, 0x02, 0, 0, 0, 0, 0, 0, 1, 0}).result.status, 0);
  simulator_.GetTapePosition(kTape, partition, object);
  EXPECT_EQ(partition, 1u);
  EXPECT_EQ(Send(simulator_, kTape, {0x08, 0, 0, 0, 10, 0}, 10).data, Record(10, 9));
  EXPECT_EQ(Send(simulator_, kTape, {0x2B, 0x02, 0, 0, 0, 0, 0, 0, 2, 0}).Key(), 5);
  EXPECT_EQ(Send(simulator_, kTape, {0x2B, 0x00, 0, 0, 0, 0, 9, 0, 0, 0}).Key(), 8);
}

TEST_F(ScsiSimulatorTest, FixedModeWritesAndReadsBack) {
  const ScsiAddress fixed{1, 5, 0};
  ASSERT_TRUE(simulator_.AddTape(fixed, 1, true, 512, 512));
  std::vector<uint8_t> data = Record(1024, 5);
  EXPECT_EQ(
      Send(simulator_, fixed, {0x0A, 1, 0, 0, 2, 0}, 1024, ScsiDirection::kOut, data).result.status,
      0);
  EXPECT_EQ(Send(simulator_, fixed, {0x10, 0, 0, 0, 1, 0}).result.status, 0);
  ASSERT_EQ(simulator_.GetTapePartition(fixed, 0)->size(), 3u);
  Send(simulator_, fixed, {0x01, 0, 0, 0, 0, 0});
  Answer back = Send(simulator_, fixed, {0x08, 1, 0, 0, 3, 0}, 1536);
  EXPECT_EQ(std::vector<uint8_t>(back.data.begin(), back.data.begin() + 1024), data);
  EXPECT_EQ(back.Flags(), 0x80);
  EXPECT_EQ(back.Information(), 1u);
  // Read-only tapes refuse writes.
  const ScsiAddress readOnly{1, 6, 0};
  ASSERT_TRUE(simulator_.AddTape(readOnly, 1, false));
  EXPECT_EQ(Send(simulator_, readOnly, {0x10, 0, 0, 0, 1, 0}).Key(), 7);
}

TEST_F(ScsiSimulatorTest, InjectedFaults) {
  struct Case {
    ScsiSimulator::Fault fault;
    ScsiOutcome outcome;
    uint8_t status;
    uint8_t key;
    uint8_t asc;
  };
  const Case cases[] = {
      {ScsiSimulator::Fault::kUnitAttentionMedium, ScsiOutcome::kCompleted, 2, 6, 0x28},
      {ScsiSimulator::Fault::kUnitAttentionReset, ScsiOutcome::kCompleted, 2, 6, 0x29},
      {ScsiSimulator::Fault::kBusy, ScsiOutcome::kCompleted, 8, 0, 0},
      {ScsiSimulator::Fault::kHostTimeout, ScsiOutcome::kTimedOut, 0, 0, 0},
      {ScsiSimulator::Fault::kNotReady, ScsiOutcome::kCompleted, 2, 2, 0x04},
      {ScsiSimulator::Fault::kMediumError, ScsiOutcome::kCompleted, 2, 3, 0x11},
  };
  for (const Case& c : cases) {
    Send(simulator_, kTape, {0x11, 1, 0, 0, 1, 0});  // away from the start
    simulator_.InjectFault(kTape, 0x08, c.fault, 1, 1);
    EXPECT_EQ(Send(simulator_, kTape, {0x08, 0, 0, 0, 30, 0}, 30).result.status, 0);  // skipped
    const Answer answer = Send(simulator_, kTape, {0x08, 0, 0, 0, 30, 0}, 30);
    EXPECT_EQ(answer.result.outcome, c.outcome);
    EXPECT_EQ(answer.result.status, c.status);
    if (c.key != 0) {
      EXPECT_EQ(answer.Key(), c.key);
      EXPECT_EQ(answer.Asc(), c.asc);
    }
    uint32_t partition = 0;
    uint64_t object = 0;
    simulator_.GetTapePosition(kTape, partition, object);
    const bool resets =
        c.asc == 0x28 || c.asc == 0x29 || c.fault == ScsiSimulator::Fault::kHostTimeout;
    EXPECT_EQ(object == 0, resets);
    Send(simulator_, kTape, {0x01, 0, 0, 0, 0, 0});
  }
  simulator_.InjectFault(kDisk, 0x08, ScsiSimulator::Fault::kResidual, 0, 1, 1536);
  const Answer residual = Send(simulator_, kDisk, {0x08, 0, 0, 10, 4, 0}, 2048);
  EXPECT_EQ(residual.result.status, 0);
  EXPECT_EQ(residual.result.residual, 1536u);
}

TEST_F(ScsiSimulatorTest, LogsEveryCommand) {
  simulator_.ClearLog();
  Send(simulator_, kDisk, {0x00, 0, 0, 0, 0, 0});
  Send(simulator_, kTape, {0x08, 0, 0, 0, 100, 0}, 100);
  EXPECT_EQ(simulator_.FormatLog(),
            "0:2  00 00 00 00 00 00  - 0\n"
            "1:4  08 00 00 00 64 00  in 100\n");
}

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/vx_scsisim_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDirectory() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen((path_ + "/" + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

 private:
  std::string path_;
};

TEST_F(ScsiSimulatorTest, TapeFilesRoundTripAndLoadFromDirectory) {
  TempDirectory directory;
  ASSERT_TRUE(simulator_.SaveTape(kTape, 0, directory.Path() + "/p0.tap"));
  ASSERT_TRUE(simulator_.SaveTape(kTape, 1, directory.Path() + "/p1.tap"));
  directory.Write("disk.dmp", std::string(4096, 'x'));
  directory.Write("targets.ini",
                  "; dumps of media\n[0:1]\nkind=worm\nimage=disk.dmp\nblock=2048\n"
                  "vendor=ACME\n[2:3]\nkind=tape\npartitions=p0.tap p1.tap\n");
  ScsiSimulator loaded;
  std::string error;
  ASSERT_TRUE(loaded.LoadDirectory(directory.Path(), error)) << error;
  EXPECT_EQ(loaded.GetDeviceType({0, 1, 0}), 4);
  EXPECT_EQ(loaded.GetDeviceType({2, 3, 0}), 1);
  EXPECT_EQ(Send(loaded, {0, 1, 0}, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8).data,
            (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 8, 0}));
  const auto* partition = loaded.GetTapePartition({2, 3, 0}, 0);
  ASSERT_NE(partition, nullptr);
  ASSERT_EQ(partition->size(), 4u);
  EXPECT_TRUE((*partition)[2].filemark);
  EXPECT_EQ((*partition)[1].data, Record(50, 2));
  EXPECT_EQ(loaded.GetTapePartition({2, 3, 0}, 1)->at(0).data, Record(10, 9));
}

TEST(ScsiSimulatorDirectoryTest, MalformedDescriptionsAreRefused) {
  const char* cases[] = {
      "[0:1]\nkind=optical\nimage=../etc/passwd\n",
      "[0:1]\nkind=optical\nimage=missing.dmp\n",
      "[0:1]\nkind=printer\n",
      "kind=optical\n",
      "[0:999]\nkind=optical\n",
      "[0:1]\nkind=optical\nimage=disk.dmp\nblock=0\n",
      "[0:1]\nkind=tape\npartitions=bad.tap\n",
      "[0:1]\nkind=tape\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TempDirectory directory;
    directory.Write("disk.dmp", std::string(1024, 'x'));
    directory.Write("bad.tap", std::string("\x05\x00\x00\x00"
                                           "abc",
                                           7));
    directory.Write("targets.ini", text);
    ScsiSimulator simulator;
    std::string error;
    EXPECT_FALSE(simulator.LoadDirectory(directory.Path(), error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vx::platform

namespace vx::platform {
namespace {

TEST(ScsiSimulatorTapeFileTest, MalformedTapeImagesAreRefused) {
  const auto word = [](uint32_t value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    size_t objects;
  };
  const Case cases[] = {
      {"record and filemark", word(3) + "abc" + std::string(1, '\0') + word(3) + word(0), true, 2},
      {"end of medium stops", word(0) + word(0xFFFFFFFF) + "junk", true, 1},
      {"erase gap skipped", word(0xFFFFFFFE) + word(0), true, 1},
      {"bad record kept as bad", word(0x80000002) + "xy" + word(0x80000002), true, 1},
      {"truncated length word", std::string("\x01\x00", 2), false, 0},
      {"data cut short", word(10) + "abc", false, 0},
      {"lengths differ", word(2) + "ab" + word(3), false, 0},
      {"odd length without pad", word(3) + "abc" + word(3), false, 0},
      {"unsupported class", word(0x30000002) + "ab" + word(0x30000002), false, 0},
      {"record above 24 bits", word(0x01000000), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/vx_tap_XXXXXX";
    const std::string directory = ::mkdtemp(pattern);
    const std::string path = directory + "/t.tap";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
    ScsiSimulator simulator;
    std::string error;
    EXPECT_EQ(
        simulator.AddTapeFiles({0, 1, 0}, {path}, false, 1, 0xFFFFFF, SimulatedIdentity(), error),
        c.ok)
        << error;
    if (c.ok) {
      EXPECT_EQ(simulator.GetTapePartition({0, 1, 0}, 0)->size(), c.objects);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(simulator.GetDeviceType({0, 1, 0}), -1);
    }
    std::filesystem::remove_all(directory);
  }
}

}  // namespace
}  // namespace vx::platform
