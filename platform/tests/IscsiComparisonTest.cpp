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
int Run(const std::vector<std::string>& arguments) {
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
  bool Start(const std::string& image) {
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
      return Run(all) == 0;
    };
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (adm({"--mode", "target", "--op", "new", "--tid", "1", "-T", kTarget})) {
        return adm({"--mode", "logicalunit", "--op", "new", "--tid", "1", "--lun", "1", "-b",
                    image}) &&
               adm({"--mode", "target", "--op", "bind", "--tid", "1", "-I", "ALL"});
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

Answer AskIscsi(iscsi_context* iscsi, std::vector<uint8_t> cdb, uint32_t size) {
  Answer answer;
  scsi_task* task = scsi_create_task(int(cdb.size()), cdb.data(),
                                     size != 0 ? SCSI_XFER_READ : SCSI_XFER_NONE, int(size));
  if (task == nullptr) return answer;
  scsi_task* done = iscsi_scsi_command_sync(iscsi, 1, task, nullptr);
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

Answer AskSimulator(ScsiSimulator& simulator, std::vector<uint8_t> cdb, uint32_t size) {
  Answer answer;
  std::vector<uint8_t> data(size);
  const ScsiResult result = simulator.Execute(0, 1, cdb.data(), uint8_t(cdb.size()),
                                              size ? ScsiDirection::kIn : ScsiDirection::kNone,
                                              size ? data.data() : nullptr, size, 300);
  if (result.outcome != ScsiOutcome::kCompleted) return answer;
  answer.status = result.status;
  if (result.status == 2) {
    answer.key = result.sense[2] & 0x0F;
    answer.asc = result.sense[12];
  } else {
    data.resize(size - result.residual);
    answer.data = data;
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
    iscsi_context* iscsi = iscsi_create_context("iqn.2026-12.org.vexora:test");
    ASSERT_NE(iscsi, nullptr);
    iscsi_set_targetname(iscsi, kTarget);
    iscsi_set_session_type(iscsi, ISCSI_SESSION_NORMAL);
    iscsi_set_header_digest(iscsi, ISCSI_HEADER_DIGEST_NONE);
    ASSERT_EQ(iscsi_full_connect_sync(iscsi, daemon.Portal().c_str(), 1), 0)
        << iscsi_get_error(iscsi);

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

}  // namespace
}  // namespace vx::platform

#endif  // VX_HAVE_LIBISCSI
