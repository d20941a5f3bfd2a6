// The simulated target beside a real one: tgtd, started here on 127.0.0.1 and reached over
// iSCSI through libiscsi, serves the same disk image; every command of the list must get the
// same status, sense key, additional sense code and data from both. Skipped when libiscsi is
// missing or tgtd cannot start (it needs root).
#include <gtest/gtest.h>

#ifdef VX_HAVE_LIBISCSI

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <iscsi/iscsi.h>
#include <iscsi/scsi-lowlevel.h>
}

#include "platform/ScsiSimulator.h"
#include "platform/tests/TgtTarget.h"

namespace vx::platform {
namespace {

using tgt::LogIn;
using tgt::RunProgram;
using tgt::TargetDaemon;

struct Answer {
  int status = -1;
  int key = 0;
  int asc = 0;
  std::vector<uint8_t> data;
};

Answer AskIscsi(iscsi_context* iscsi, std::vector<uint8_t> cdb, uint32_t size,
                std::vector<uint8_t> out = {}) {
  Answer answer;
  const int direction = !out.empty() ? SCSI_XFER_WRITE
                        : size != 0  ? SCSI_XFER_READ
                                     : SCSI_XFER_NONE;
  scsi_task* task = scsi_create_task(int(cdb.size()), cdb.data(), direction,
                                     int(out.empty() ? size : out.size()));
  if (task == nullptr) return answer;
  iscsi_data data{out.size(), out.data()};
  scsi_task* done = iscsi_scsi_command_sync(iscsi, 1, task, out.empty() ? nullptr : &data);
  if (done != nullptr) {
    answer.status = done->status;
    if (done->status == SCSI_STATUS_CHECK_CONDITION) {
      answer.key = done->sense.key;
      answer.asc = done->sense.ascq >> 8;
    } else if (done->datain.data != nullptr) {
      answer.data.assign(done->datain.data, done->datain.data + done->datain.size);
    }
  }
  scsi_free_scsi_task(task);
  return answer;
}

Answer AskSimulator(ScsiSimulator& simulator, std::vector<uint8_t> cdb, uint32_t size,
                    std::vector<uint8_t> out = {}) {
  Answer answer;
  std::vector<uint8_t> data(size);
  if (!out.empty()) {
    data = out;
    size = uint32_t(out.size());
  }
  const ScsiDirection direction = !out.empty() ? ScsiDirection::kOut
                                  : size != 0  ? ScsiDirection::kIn
                                               : ScsiDirection::kNone;
  const ScsiResult result = simulator.Execute(0, 1, cdb.data(), uint8_t(cdb.size()), direction,
                                              size ? data.data() : nullptr, size, 300);
  if (result.outcome != ScsiOutcome::kCompleted) return answer;
  answer.status = result.status;
  if (result.status == 2) {
    answer.key = result.sense[2] & 0x0F;
    answer.asc = result.sense[12];
  } else {
    data.resize(size - result.residual);
    if (out.empty()) answer.data = data;
  }
  return answer;
}

TEST(IscsiComparisonTest, SimulatedDiskAnswersAsTgtd) {
  char pattern[] = "/tmp/vx_iscsi_XXXXXX";
  const std::string directory = ::mkdtemp(pattern);
  const std::string image = directory + "/disk.img";
  {
    std::FILE* file = std::fopen(image.c_str(), "wb");
    std::vector<uint8_t> bytes(512 * 64);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + i / 512);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  {
    TargetDaemon daemon;
    if (!daemon.Start(image)) {
      std::filesystem::remove_all(directory);
      GTEST_SKIP() << "tgtd could not start here";
    }
    iscsi_context* iscsi = LogIn(daemon);
    ASSERT_NE(iscsi, nullptr);

    ScsiSimulator simulator;
    ASSERT_TRUE(simulator.AddImageDisk({0, 1, 0}, ScsiSimulator::Kind::kFixedDisk, image, 512));
    struct Command {
      const char* name;
      std::vector<uint8_t> cdb;
      uint32_t size;
      bool compareData;
    };
    const Command commands[] = {
        {"test unit ready", {0x00, 0, 0, 0, 0, 0}, 0, true},
        {"read capacity", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, true},
        {"read(6)", {0x08, 0, 0, 3, 2, 0}, 1024, true},
        {"read(6) of 256", {0x08, 0, 0, 0, 0, 0}, 0, false},  // past the end either way
        {"read(10)", {0x28, 0, 0, 0, 0, 60, 0, 0, 4, 0}, 2048, true},
        {"read(10) past the end", {0x28, 0, 0, 0, 0, 62, 0, 0, 4, 0}, 2048, true},
        {"unknown command", {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, true},
        {"start stop", {0x1B, 0, 0, 0, 1, 0}, 0, true},
    };
    for (const Command& command : commands) {
      SCOPED_TRACE(command.name);
      const uint32_t size =
          command.name == std::string("read(6) of 256") ? 256 * 512 : command.size;
      const Answer real = AskIscsi(iscsi, command.cdb, size);
      const Answer simulated = AskSimulator(simulator, command.cdb, size);
      EXPECT_EQ(simulated.status, real.status);
      EXPECT_EQ(simulated.key, real.key);
      EXPECT_EQ(simulated.asc, real.asc);
      if (command.compareData) {
        EXPECT_EQ(simulated.data, real.data);
      }
    }
    // INQUIRY: the same device type and removable bit (the names differ).
    const Answer real = AskIscsi(iscsi, {0x12, 0, 0, 0, 36, 0}, 36);
    const Answer simulated = AskSimulator(simulator, {0x12, 0, 0, 0, 36, 0}, 36);
    ASSERT_GE(real.data.size(), 2u);
    ASSERT_GE(simulated.data.size(), 2u);
    EXPECT_EQ(simulated.data[0], real.data[0]);
    EXPECT_EQ(simulated.data[1] & 0x80, real.data[1] & 0x80);
    iscsi_logout_sync(iscsi);
    iscsi_destroy_context(iscsi);
  }
  std::filesystem::remove_all(directory);
}

// A tape: records and filemarks written through both, then read, spaced and rewound. tgt has
// no LOCATE and no partitions, and gives no data for a read shorter than the record: those
// stay out of the comparison.
TEST(IscsiComparisonTest, SimulatedTapeAnswersAsTgtd) {
  char pattern[] = "/tmp/vx_iscsi_XXXXXX";
  const std::string directory = ::mkdtemp(pattern);
  const std::string image = directory + "/tape.img";
  if (RunProgram({"/usr/sbin/tgtimg", "--op", "new", "--device-type", "tape", "--barcode", "VX0001",
                  "--size", "4", "--type", "data", "--file", image}) != 0) {
    std::filesystem::remove_all(directory);
    GTEST_SKIP() << "tgtimg cannot make a tape image";
  }
  {
    TargetDaemon daemon;
    if (!daemon.Start(image, {"--device-type", "tape", "--bstype", "ssc"})) {
      std::filesystem::remove_all(directory);
      GTEST_SKIP() << "tgtd could not start here";
    }
    iscsi_context* iscsi = LogIn(daemon);
    ASSERT_NE(iscsi, nullptr);
    // tgt answers the first command after the login with a unit attention.
    AskIscsi(iscsi, {0x00, 0, 0, 0, 0, 0}, 0);

    ScsiSimulator simulator;
    ASSERT_TRUE(simulator.AddTape({0, 1, 0}, 1, true));
    std::vector<uint8_t> first(100), second(40);
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i * 3);
    for (size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(200 - i);
    struct Command {
      const char* name;
      std::vector<uint8_t> cdb;
      uint32_t size;
      std::vector<uint8_t> out;
      bool compareData;
      int status;  // what tgt answers
    };
    const Command commands[] = {
        {"test unit ready", {0x00, 0, 0, 0, 0, 0}, 0, {}, true, 0},
        {"write 100", {0x0A, 0, 0, 0, 100, 0}, 0, first, true, 0},
        {"filemark", {0x10, 0, 0, 0, 1, 0}, 0, {}, true, 0},
        {"write 40", {0x0A, 0, 0, 0, 40, 0}, 0, second, true, 0},
        {"filemark", {0x10, 0, 0, 0, 1, 0}, 0, {}, true, 0},
        {"rewind", {0x01, 0, 0, 0, 0, 0}, 0, {}, true, 0},
        {"read 100", {0x08, 0, 0, 0, 100, 0}, 100, {}, true, 0},
        {"read at a filemark", {0x08, 0, 0, 0, 100, 0}, 100, {}, true, 2},
        {"read 100 of a 40-byte record", {0x08, 0, 0, 0, 100, 0}, 100, {}, false, 2},
        {"read at the second filemark", {0x08, 0, 0, 0, 100, 0}, 100, {}, true, 2},
        {"read at the end of data", {0x08, 0, 0, 0, 100, 0}, 100, {}, true, 2},
        {"rewind", {0x01, 0, 0, 0, 0, 0}, 0, {}, true, 0},
        {"space one filemark", {0x11, 1, 0, 0, 1, 0}, 0, {}, true, 0},
        {"read 40", {0x08, 0, 0, 0, 40, 0}, 40, {}, true, 0},
        {"space to the end of data", {0x11, 3, 0, 0, 0, 0}, 0, {}, true, 0},
        {"unknown command", {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, true, 2},
    };
    for (const Command& command : commands) {
      SCOPED_TRACE(command.name);
      const Answer real = AskIscsi(iscsi, command.cdb, command.size, command.out);
      const Answer simulated = AskSimulator(simulator, command.cdb, command.size, command.out);
      EXPECT_EQ(real.status, command.status);
      EXPECT_EQ(simulated.status, real.status);
      EXPECT_EQ(simulated.key, real.key);
      EXPECT_EQ(simulated.asc, real.asc);
      if (command.compareData) {
        EXPECT_EQ(simulated.data, real.data);
      }
    }
    iscsi_logout_sync(iscsi);
    iscsi_destroy_context(iscsi);
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace vx::platform

#endif  // VX_HAVE_LIBISCSI
