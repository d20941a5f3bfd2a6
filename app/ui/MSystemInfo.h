#pragma once
// MSystemInfo: the operating system, the processor and the memory of the running system, by
// the classification of the system-information dialog. On Linux the operating system is none
// of the classified Windows systems (code 0): its name is the kernel's name ("Linux") and its
// service-pack text the kernel's release. The processor family comes from the machine name
// (x86 → Intel X86, mips, alpha, ppc), the processor level from /proc/cpuinfo's "cpu family".
#include <cstdint>

#include "foundation/MString.h"
#include "platform/SystemFacts.h"

class MSystemInfo {
 public:
  // Operating-system codes.
  enum : uint16_t {
    kUnknown = 0,
    kWin32s = 1,
    kWindows95 = 2,
    kWindows95OSR2 = 3,
    kWindowsNT35 = 4,
    kWindowsNT351 = 5,
    kWindowsNT40 = 6,
    kWindows98 = 7,
  };
  // Processor families.
  enum : uint16_t { kNoFamily = 0, kIntelX86 = 1, kMips = 2, kAlphaAxp = 3, kPowerPc = 4 };

  // The facts of the running system.
  MSystemInfo();
  // The facts given (tests).
  explicit MSystemInfo(const vx::platform::SystemFacts& facts);

  // The name of the operating system: a Windows system's name, the kernel's name on Linux,
  // "Unknown" when the system cannot be asked.
  MString GetOSName() const;
  MString GetProcessorFamilyName() const;
  MString GetProcessorModelName() const;
  const MString& GetServicePack() const { return servicePack_; }
  uint16_t GetOperatingSystem() const { return operatingSystem_; }
  uint16_t GetProcessorFamily() const { return processorFamily_; }
  uint16_t GetProcessorModel() const { return processorModel_; }

  bool IsWindowsNT() const;
  bool IsWindows95or98() const;
  bool IsWin32s() const { return operatingSystem_ == kWin32s; }

  // Bytes; 0 when the memory cannot be asked.
  uint64_t GetTotalPhysicalMemory() const { return memory_.totalPhysical; }
  uint64_t GetAvailablePhysicalMemory() const { return memory_.availablePhysical; }
  uint64_t GetTotalVirtualMemory() const { return memory_.totalVirtual; }
  uint64_t GetAvailableVirtualMemory() const { return memory_.availableVirtual; }

  // The names of the classification tables; "Unknown" outside them.
  static const char* OperatingSystemName(uint16_t code);
  static const char* FamilyName(uint16_t family);
  static const char* ModelName(uint16_t family, uint16_t model);
  // The model index of a processor of `family` at processor level `level` (Intel: 3, 4, 5 …;
  // MIPS: 4; Alpha: 21064 …; PowerPC: 1, 3, 4 …); 0 for family 0.
  static uint16_t ClassifyModel(uint16_t family, unsigned level);
  // The family of a uname machine name: "i386".."i686", "x86", "x86_64" → Intel X86, "mips…",
  // "alpha…", "ppc…"/"powerpc…"; 0 for any other.
  static uint16_t FamilyOfMachine(const char* machine);
  // Bytes in megabytes, rounded half away from zero.
  static uint64_t ToMegabytes(uint64_t bytes) {
    return bytes / 1048576 + (bytes % 1048576 >= 524288);
  }

 private:
  MString servicePack_;
  uint16_t processorFamily_ = kNoFamily;
  uint16_t processorModel_ = 0;
  uint16_t operatingSystem_ = kUnknown;
  MString kernelName_;  // empty when uname failed
  vx::platform::MemoryFacts memory_;
};
