/*
 * Turns a snapshot of system facts into the codes and names that a system-information display can
 * show. The constructors do the reading and classifying: the machine name gives the family, then
 * the family and the processor level give a model index. The name getters afterwards only look
 * those codes up in the tables. The tables are indexed by the header's enum values and by the
 * positions ClassifyModel returns, so tables, enums and level lists must change together.
 */
#include "app/ui/MSystemInfo.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace {

const char* const kOperatingSystems[] = {"Unknown",        "Windows3.1x Win32s", "Windows95",
                                         "Windows95 OSR2", "WindowsNT V3.5",     "WindowsNT V3.51",
                                         "WindowsNT V4.0", "Windows98"};
const char* const kFamilies[] = {"Unknown", "Intel X86", "SGI MIPS", "Alpha AXP", "PowerPC"};
const char* const kUnknownModels[] = {"Unknown"};
// Each model table is one entry longer than its level list in ClassifyModel; the last name stands
// for a level not listed. Intel level 6 gives index 3, "Pentium+".
const char* const kIntelModels[] = {"386", "486", "Pentium", "Pentium+"};
const char* const kMipsModels[] = {"R4000", "R4000+"};
const char* const kAlphaModels[] = {"21064", "21066", "21164", "21164+"};
const char* const kPowerPcModels[] = {"601", "603", "604", "603+", "604+", "620", "620+"};

// A name of the tables as text (never as a format).
MString Text(const char* name) {
  MString text;
  text = name;
  return text;
}

// The index of `level` in `levels`, or the count (the "other" model).
template <size_t N>
uint16_t IndexOf(const unsigned (&levels)[N], unsigned level) {
  for (size_t i = 0; i < N; ++i)
    if (levels[i] == level) return uint16_t(i);
  return uint16_t(N);
}

}  // namespace

MSystemInfo::MSystemInfo() : MSystemInfo(vx::platform::ReadSystemFacts()) {}

// The memory figures are copied before the check, so they survive an unknown kernel. The
// operating-system code keeps its kUnknown default, which lets GetOSName answer with the kernel's
// name.
MSystemInfo::MSystemInfo(const vx::platform::SystemFacts& facts) : memory_(facts.memory) {
  // Without the system's own description the processor is not classified either.
  if (!facts.kernelKnown) return;
  kernelName_ = facts.kernelName.c_str();  // assignment: outside text is no format
  servicePack_ = facts.kernelRelease.c_str();
  processorFamily_ = FamilyOfMachine(facts.machine.c_str());
  // A missing cpu family counts as level 0, which is in no list and so selects the "other" model.
  processorModel_ = ClassifyModel(processorFamily_, facts.cpu.family.value_or(0));
}

MString MSystemInfo::GetOSName() const {
  // With an empty kernel name, code 0 falls through to the table and reads "Unknown".
  if (operatingSystem_ == kUnknown && kernelName_.GetLength() > 0) return kernelName_;
  return Text(OperatingSystemName(operatingSystem_));
}

MString MSystemInfo::GetProcessorFamilyName() const { return Text(FamilyName(processorFamily_)); }

MString MSystemInfo::GetProcessorModelName() const {
  return Text(ModelName(processorFamily_, processorModel_));
}

bool MSystemInfo::IsWindowsNT() const {
  return operatingSystem_ == kWindowsNT35 || operatingSystem_ == kWindowsNT351 ||
         operatingSystem_ == kWindowsNT40;
}

bool MSystemInfo::IsWindows95or98() const {
  return operatingSystem_ == kWindows95 || operatingSystem_ == kWindows95OSR2 ||
         operatingSystem_ == kWindows98;
}

const char* MSystemInfo::OperatingSystemName(uint16_t code) {
  return code < std::size(kOperatingSystems) ? kOperatingSystems[code] : "Unknown";
}

const char* MSystemInfo::FamilyName(uint16_t family) {
  return family < std::size(kFamilies) ? kFamilies[family] : "Unknown";
}

const char* MSystemInfo::ModelName(uint16_t family, uint16_t model) {
  // Takes the table by reference, so that std::size sees each one's own length.
  auto pick = [model](const auto& names) -> const char* {
    return model < std::size(names) ? names[model] : "Unknown";
  };
  switch (family) {
    case kNoFamily:
      return pick(kUnknownModels);
    case kIntelX86:
      return pick(kIntelModels);
    case kMips:
      return pick(kMipsModels);
    case kAlphaAxp:
      return pick(kAlphaModels);
    case kPowerPc:
      return pick(kPowerPcModels);
    default:
      return "Unknown";
  }
}

// Positions must follow the model tables: PowerPC level 9 is found at index 4, "604+".
uint16_t MSystemInfo::ClassifyModel(uint16_t family, unsigned level) {
  static constexpr unsigned kIntelLevels[] = {3, 4, 5};
  static constexpr unsigned kMipsLevels[] = {4};
  static constexpr unsigned kAlphaLevels[] = {21064, 21066, 21164};
  static constexpr unsigned kPowerPcLevels[] = {1, 3, 4, 6, 9, 20};
  switch (family) {
    case kIntelX86:
      return IndexOf(kIntelLevels, level);
    case kMips:
      return IndexOf(kMipsLevels, level);
    case kAlphaAxp:
      return IndexOf(kAlphaLevels, level);
    case kPowerPc:
      return IndexOf(kPowerPcLevels, level);
    default:
      return 0;
  }
}

uint16_t MSystemInfo::FamilyOfMachine(const char* machine) {
  const std::string_view name(machine);
  // Exactly four characters with a digit from 3 to 6: "i686" passes, "i786" ends as kNoFamily.
  const bool ix86 = name.size() == 4 && name[0] == 'i' && name[1] >= '3' && name[1] <= '6' &&
                    name.substr(2) == "86";
  if (ix86 || name == "x86" || name == "x86_64") return kIntelX86;
  // From here a prefix is enough, so "mips64" and "ppc64le" count too.
  if (name.starts_with("mips")) return kMips;
  if (name.starts_with("alpha")) return kAlphaAxp;
  if (name.starts_with("ppc") || name.starts_with("powerpc")) return kPowerPc;
  return kNoFamily;
}
