#pragma once
// What the running Linux system says about itself, for the system-information dialog: the
// kernel's name and release (uname), the processor (the machine name from uname, the first
// processor's "cpu family" and "model name" from /proc/cpuinfo) and the memory (sysinfo).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

// The first processor's entries of a /proc/cpuinfo text.
struct CpuInfo {
  std::optional<uint16_t> family;  // "cpu family" (x86: 3, 4, 5, 6, 15, ...); unset if absent or
                                   // not a number of 0..65535
  std::string modelName;           // "model name", empty if absent
};

struct MemoryFacts {
  uint64_t totalPhysical = 0;      // bytes of RAM
  uint64_t availablePhysical = 0;  // bytes of RAM free
  uint64_t totalVirtual = 0;       // RAM and swap
  uint64_t availableVirtual = 0;   // free RAM and free swap
};

struct SystemFacts {
  bool kernelKnown = false;   // uname succeeded; the three texts below are empty otherwise
  std::string kernelName;     // "Linux"
  std::string kernelRelease;  // "6.8.0-45-generic"
  std::string machine;        // "x86_64", "i686", "aarch64", "ppc64le", "mips", "alpha", ...
  CpuInfo cpu;                // empty if /proc/cpuinfo cannot be read
  bool memoryKnown = false;   // sysinfo succeeded; the figures are 0 otherwise
  MemoryFacts memory;
};

// The most of /proc/cpuinfo that is read; the first processor's block comes well before.
inline constexpr size_t kCpuInfoLimit = 64 * 1024;

// Parses the first processor block (up to the first empty line) of a cpuinfo text of
// "key<tabs>: value" lines. Lines without a colon, unknown keys and everything after the first
// block are ignored; a family that is not a plain decimal number of 0..65535 stays unset; a
// model name is cut at 256 characters. Never reads outside `text`.
CpuInfo ParseCpuInfo(std::string_view text);

// Reads the facts of the running system. Parts that cannot be read stay empty (see above).
SystemFacts ReadSystemFacts();

}  // namespace vx::platform
