// The simulated target beside a real one: tgtd, started here on 127.0.0.1 and reached over
// iSCSI through libiscsi, serves the same disk image; every command of the list must get the
// same status, sense key, additional sense code and data from both. Skipped when libiscsi is
// missing or tgtd cannot start (it needs root).
#include <gtest/gtest.h>

#ifdef VX_HAVE_LIBISCSI

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <iscsi/iscsi.h>
#include <iscsi/scsi-lowlevel.h>
}

#include "platform/ScsiSimulator.h"

namespace vx::platform {
namespace {

constexpr const char* kTarget = "iqn.2026-12.org.vexora:simulated";

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Runs a program from an argument vector → its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tgtd of its own: started in the foreground on a free portal and control port, stopped by
// its pid.
class TargetDaemon {
 public:
  bool Start(const std::string& image, const std::vector<std::string>& unit = {}) {
    if (::access("/usr/sbin/tgtd", X_OK) != 0 || ::access("/usr/sbin/tgtadm", X_OK) != 0) {
      return false;
    }
    port_ = FreePort();
    control_ = std::to_string(20000 + port_ % 10000);
    if (port_ <= 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      const std::string portal = "portal=127.0.0.1:" + std::to_string(port_);
      ::execl("/usr/sbin/tgtd", "tgtd", "-f", "-C", control_.c_str(), "--iscsi", portal.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    const std::vector<std::string> admin = {"/usr/sbin/tgtadm", "-C", control_, "--lld", "iscsi"};
    const auto adm = [&](std::vector<std::string> more) {
      std::vector<std::string> all = admin;
      all.insert(all.end(), more.begin(), more.end());
      return RunProgram(all) == 0;
    };
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (adm({"--mode", "target", "--op", "new", "--tid", "1", "-T", kTarget})) {
        std::vector<std::string> lun = {"--mode", "logicalunit", "--op", "new", "--tid",
                                        "1",      "--lun",       "1",    "-b",  image};
        lun.insert(lun.end(), unit.begin(), unit.end());
        return adm(lun) && adm({"--mode", "target", "--op", "bind", "--tid", "1", "-I", "ALL"});
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it could not start
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  ~TargetDaemon() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 20 && !ended; ++i) {
      ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove("/var/run/tgtd/socket." + control_, ignored);
    std::filesystem::remove("/var/run/tgtd/socket." + control_ + ".lock", ignored);
  }
  std::string Portal() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = -1;
  std::string control_;
};

struct Answer {
  int status = -1;
  int key = 0;
  int asc = 0;
  std::vector<uint8_t> data;
};

// A session with the daemon's target → null, with the failure recorded, when the login fails.
iscsi_context* LogIn(const TargetDaemon& daemon) {
  iscsi_context* iscsi = iscsi_create_context("iqn.2026-12.org.vexora:test");
  if (iscsi == nullptr) {
    ADD_FAILURE() << "no iSCSI context";
    return nullptr;
  }
  iscsi_set_targetname(iscsi, kTarget);
  iscsi_set_session_type(iscsi, ISCSI_SESSION_NORMAL);
  iscsi_set_header_digest(iscsi, ISCSI_HEADER_DIGEST_NONE);
  if (iscsi_full_connect_sync(iscsi, daemon.Portal().c_str(), 1) != 0) {
    ADD_FAILURE() << iscsi_get_error(iscsi);
    iscsi_destroy_context(iscsi);
    return nullptr;
  }
  return iscsi;
}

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
