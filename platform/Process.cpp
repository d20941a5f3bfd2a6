#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vx::platform {
namespace {

// The descriptor the child reports a failed exec on; it is closed by the exec itself.
constexpr int kReportDescriptor = 3;

// Closes every descriptor from `first` up, in the child (only async-signal-safe calls).
void CloseFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0u, 0u) == 0) return;
#endif
  long last = sysconf(_SC_OPEN_MAX);
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = first; fd < last; ++fd) close(fd);
}

// The child's side of Start: arranges the descriptors and executes the program; reports
// errno on the report descriptor when it cannot.
[[noreturn]] void RunChild(char* const* argv, bool nullInput, int report, int output, int error) {
  // The standard descriptors first: one the caller gave may have the report descriptor's number.
  if (output >= 0 && output != STDOUT_FILENO && dup2(output, STDOUT_FILENO) < 0) _exit(127);
  if (error >= 0 && error != STDERR_FILENO && dup2(error, STDERR_FILENO) < 0) _exit(127);
  if (report != kReportDescriptor) {
    if (dup2(report, kReportDescriptor) < 0) _exit(127);
  }
  fcntl(kReportDescriptor, F_SETFD, FD_CLOEXEC);
  CloseFrom(kReportDescriptor + 1);
  int failure = 0;
  if (nullInput) {
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || (input != STDIN_FILENO && dup2(input, STDIN_FILENO) < 0)) failure = errno;
    if (input > STDIN_FILENO) close(input);
  }
  if (failure == 0) {
    execve(argv[0], argv, environ);
    failure = errno;
  }
  ssize_t ignored = write(kReportDescriptor, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool Process::Start(const std::vector<std::string>& argv, int output, int error) {
  error_.clear();
  if (state_ == State::kRunning) {
    error_ = "a process is still running";
    return false;
  }
  if (argv.empty() || argv[0].empty()) {
    error_ = "no program was given";
    return false;
  }
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  const bool nullInput = isatty(STDIN_FILENO) != 1;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    error_ = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    RunChild(pointers.data(), nullInput, report[1], output, error);
  }
  close(report[1]);
  int childError = 0;
  ssize_t got;
  do {
    got = read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    // The exec failed: the child has ended already; reap it.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    error_ = std::strerror(childError);
    return false;
  }
  pid_ = child;
  state_ = State::kRunning;
  exitStatus_ = -1;
  return true;
}

void Process::Ended(int status) {
  state_ = State::kEnded;
  if (WIFEXITED(status)) {
    exitStatus_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitStatus_ = 128 + WTERMSIG(status);
  } else {
    exitStatus_ = 128;
  }
}

bool Process::Signal(int signal) {
  error_.clear();
  if (state_ != State::kRunning) {
    error_ = "no process is running";
    return false;
  }
  if (kill(pid_, signal) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

Process::State Process::Poll() {
  if (state_ != State::kRunning) return state_;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    Ended(status);
  } else if (got < 0) {
    // Someone else reaped it (ECHILD): it has ended with an unknown status.
    error_ = std::strerror(errno);
    state_ = State::kEnded;
    exitStatus_ = 128;
  }
  return state_;
}

Process::State Process::Wait() {
  if (state_ != State::kRunning) return state_;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    Ended(status);
  } else {
    error_ = std::strerror(errno);
    state_ = State::kEnded;
    exitStatus_ = 128;
  }
  return state_;
}

}  // namespace vx::platform
