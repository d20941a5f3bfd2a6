#pragma once
// Processes the program starts: a program started from an argument vector, never through a
// shell, then polled without waiting, reaped once it has ended, and asked for its exit status.
//
// The child gets the parent's environment and current directory, and the parent's standard
// output and error unless the start gives descriptors of its own for them; its standard input is
// the parent's when that is a terminal and /dev/null otherwise, so that a child never eats input
// meant for a script. Every other descriptor (3 and up) is closed in the child before the program
// starts, so it holds only its own files.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vx::platform {

class Process {
 public:
  enum class State {
    kNone,     // nothing was started, or the start failed
    kRunning,  // started and not seen to end
    kEnded,    // ended and reaped: ExitStatus() holds its status
  };

  Process() = default;
  // Does not wait: a child still running goes on by itself.
  ~Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts the program at the path argv[0] (not searched in PATH) with argv[1..] as its
  // arguments → true once the program runs. False, with Error() naming the reason ("No such
  // file or directory"), when argv is empty, a process is still running here, the child cannot
  // be made or the program cannot be executed; nothing is left running then. A descriptor of
  // 0 or more given as `output` or `error` becomes the child's standard output or error (the
  // parent's stays open: the caller closes its copy); -1 keeps the parent's.
  bool Start(const std::vector<std::string>& argv, int output = -1, int error = -1);
  // Sends the signal to the running child → false, with Error() naming the reason, when no
  // child runs or the signal cannot be sent.
  bool Signal(int signal);

  // Looks at the child without waiting: kRunning while it runs; kEnded once it has ended, when
  // it is reaped (no zombie stays) and its status kept; kNone when nothing was started.
  State Poll();
  // Waits until the child has ended and reaps it → kEnded, or kNone when nothing was started.
  State Wait();

  State GetState() const { return state_; }
  // The exit code of an ended child; 128 + the signal's number for a child ended by a signal;
  // -1 before the end.
  int ExitStatus() const { return exitStatus_; }
  // The child's process id; 0 when none was started.
  pid_t Id() const { return pid_; }
  const std::string& Error() const { return error_; }

 private:
  // Keeps the status of the reaped child.
  void Ended(int status);

  pid_t pid_ = 0;
  State state_ = State::kNone;
  int exitStatus_ = -1;
  std::string error_;
};

}  // namespace vx::platform
