#pragma once
// The window layer of the window benchmarks (run them under xvfb-run), with the program's
// dialog layouts from the source tree (VX_RESOURCES, which the benchmark's build defines) as
// the program's resources.
#include <cstdio>
#include <string>

#include "platform/ResourceModule.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"

namespace vx::bench {

class BenchmarkWindows {
 public:
  // Starts the windows and installs the resources; without a display prints so, and the
  // benchmark ends with nothing measured (Started false).
  BenchmarkWindows(int argc, char** argv) : folder_(VX_RESOURCES) {
    std::string message;
    started_ = vx::ui::StartWindows(argc, argv, &message);
    if (!started_) {
      std::printf("No display (%s): run the window benchmark under xvfb-run.\n", message.c_str());
      return;
    }
    vx::platform::SetProgramResources(&folder_);
  }
  // Removes the resources and stops the windows; every window must be gone before.
  ~BenchmarkWindows() {
    if (!started_) return;
    vx::platform::SetProgramResources(nullptr);
    vx::ui::StopWindows();
  }
  BenchmarkWindows(const BenchmarkWindows&) = delete;
  BenchmarkWindows& operator=(const BenchmarkWindows&) = delete;

  bool Started() const { return started_; }

 private:
  vx::ui::ResourceFolder folder_;
  bool started_ = false;
};

}  // namespace vx::bench
