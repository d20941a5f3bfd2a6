/*
 * Runs real child programs to check starting, polling, waiting, signalling and exit statuses,
 * along with the descriptors a child receives. A Process holds one child at a time: Start moves it
 * to running, and Poll or Wait moves it to ended once the child has been reaped, after which it
 * can start another. A failed start leaves it with no child and a reason in Error.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::platform::Process;
using State = Process::State;

// Polls until the child has ended (a few seconds at most).
State PollUntilEnded(Process& process) {
  // 500 rounds of 10 ms give about five seconds. After that the state is still kRunning, so the
  // caller's check fails instead of hanging.
  for (int i = 0; i < 500 && process.Poll() == State::kRunning; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return process.GetState();
}

TEST(Process, ExitStatusOfTheChild) {
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  // A child killed by a signal reports 128 plus the signal number, as shells do: SIGTERM is 15,
  // giving 143.
  const Case cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/false"}, 1},
      {{"/bin/sh", "-c", "exit 7"}, 7},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      // An argument with blanks arrives whole.
      {{"/bin/sh", "-c", "[ \"$1\" = 'my job file.vxj' ] && [ $# -eq 1 ]", "sh", "my job file.vxj"},
       0},
  };
  for (const Case& c : cases) {
    Process process;
    ASSERT_TRUE(process.Start(c.argv)) << c.argv.back() << ": " << process.Error();
    EXPECT_GT(process.Id(), 0);
    EXPECT_EQ(process.Wait(), State::kEnded);
    EXPECT_EQ(process.ExitStatus(), c.status) << c.argv.back();
  }
}

TEST(Process, AProgramThatCannotRunIsAFailedStartWithTheReason) {
  struct Case {
    std::vector<std::string> argv;
    const char* error;
  };
  // A program that cannot be executed has to fail in Start itself, with the system's error text,
  // instead of showing up later as an exit status.
  const Case cases[] = {
      {{}, "no program was given"},
      {{""}, "no program was given"},
      {{"/nonexistent/vexora"}, "No such file or directory"},
      {{"/dev/null"}, "Permission denied"},
      // Not searched in PATH.
      {{"true"}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    Process process;
    EXPECT_FALSE(process.Start(c.argv));
    EXPECT_EQ(process.Error(), c.error);
    EXPECT_EQ(process.GetState(), State::kNone);
    EXPECT_EQ(process.Poll(), State::kNone);
    EXPECT_EQ(process.Id(), 0);
  }
  // The failed child was reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  // ECHILD means this process has no children at all; with one still running, waitpid would have
  // returned 0.
  EXPECT_EQ(errno, ECHILD);
}

TEST(Process, PollDoesNotWaitAndReapsTheEndedChild) {
  Process process;
  ASSERT_TRUE(process.Start({"/bin/sh", "-c", "sleep 0.3; exit 4"}));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(process.Poll(), State::kRunning);
  // The child sleeps for 300 ms, so a Poll that waited for it would exceed the 200 ms limit.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
  // While the child runs there is no exit status yet, and -1 stands for that.
  EXPECT_EQ(process.ExitStatus(), -1);
  // A second start while the first runs is refused and leaves the first alone.
  EXPECT_FALSE(process.Start({"/bin/true"}));
  EXPECT_EQ(process.Error(), "a process is still running");

  // Kept now because the checks below need the number after the child has been reaped.
  const pid_t id = process.Id();
  EXPECT_EQ(PollUntilEnded(process), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 4);
  // Nothing is left to reap: no zombie.
  EXPECT_EQ(waitpid(id, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // A zombie would still have its /proc entry, so a missing one confirms the reaping.
  EXPECT_EQ(access(("/proc/" + std::to_string(id)).c_str(), F_OK), -1);
  // An ended process can start the next one.
  ASSERT_TRUE(process.Start({"/bin/false"}));
  EXPECT_EQ(PollUntilEnded(process), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 1);
}

TEST(Process, TheChildHoldsOnlyItsStandardDescriptors) {
  // A descriptor the parent keeps open without close-on-exec.
  const int leaked = open("/dev/null", O_RDONLY);
  // At 3 or above it is not a standard descriptor, and the script looks at numbers 3 to 63.
  ASSERT_GE(leaked, 3);
  // Looked at without opening the directory, whose own descriptor would show in a listing.
  const std::string check =
      "n=3; while [ $n -lt 64 ]; do [ -e /proc/$$/fd/$n ] && exit 1; n=$((n+1)); done; "
      "[ -e /proc/$$/fd/0 ] && [ -e /proc/$$/fd/1 ] && [ -e /proc/$$/fd/2 ]";
  Process process;
  ASSERT_TRUE(process.Start({"/bin/sh", "-c", check}));
  EXPECT_EQ(process.Wait(), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 0);
  close(leaked);
}

TEST(Process, StandardInputIsNullWithoutATerminal) {
  // The expected input depends on how the tests are run: with a terminal on standard input the
  // child must have one too, otherwise it must get /dev/null.
  const std::string check =
      isatty(STDIN_FILENO) == 1 ? "[ -t 0 ]" : "[ \"$(readlink /proc/$$/fd/0)\" = /dev/null ]";
  Process process;
  ASSERT_TRUE(process.Start({"/bin/sh", "-c", check}));
  EXPECT_EQ(process.Wait(), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 0);
}

// Everything that can be read from `descriptor` until its writers have all closed it.
std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  return text;
}

TEST(Process, StandardOutputAndErrorGoWhereTheStartSays) {
  int output[2], error[2];
  // Close-on-exec keeps the original pipe descriptors out of the child's program, which should
  // hold them only as its outputs 1 and 2.
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(error, O_CLOEXEC), 0);
  Process process;
  ASSERT_TRUE(
      process.Start({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, output[1], error[1]));
  // The parent's own write ends must be closed before ReadAll, which would otherwise wait forever
  // for the end of the pipe.
  close(output[1]);
  close(error[1]);
  EXPECT_EQ(ReadAll(output[0]), "out\n");
  EXPECT_EQ(ReadAll(error[0]), "err\n");
  close(output[0]);
  close(error[0]);
  EXPECT_EQ(process.Wait(), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 3);
}

TEST(Process, ASignalReachesTheRunningChildOnly) {
  Process process;
  EXPECT_FALSE(process.Signal(SIGTERM));
  EXPECT_EQ(process.Error(), "no process is running");
  ASSERT_TRUE(process.Start({"/bin/sh", "-c", "sleep 30"}));
  EXPECT_TRUE(process.Signal(SIGTERM));
  EXPECT_EQ(process.Wait(), State::kEnded);
  EXPECT_EQ(process.ExitStatus(), 128 + SIGTERM);
  // Once the child is reaped its number may be given to another process, so a signal is refused
  // from then on.
  EXPECT_FALSE(process.Signal(SIGTERM));
}

}  // namespace
