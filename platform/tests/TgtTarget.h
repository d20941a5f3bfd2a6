#pragma once
// A tgtd of the test's own, reached over iSCSI through libiscsi: started in the foreground on
// 127.0.0.1 at a free portal and control port with one logical unit, stopped by its pid. Start
// is false where tgtd is missing or cannot run (it needs root); the tests then skip.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <iscsi/iscsi.h>
}

namespace vx::platform::tgt {

inline constexpr const char* kTarget = "iqn.2026-12.org.vexora:simulated";

inline int FreePort() {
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
inline int RunProgram(const std::vector<std::string>& arguments) {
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

// A session with the daemon's target → null, with the failure recorded, when the login fails.
inline iscsi_context* LogIn(const TargetDaemon& daemon) {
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

}  // namespace vx::platform::tgt
