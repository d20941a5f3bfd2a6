#include "platform/SystemFacts.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace vx::platform {
namespace {

constexpr size_t kModelNameLimit = 256;

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<uint16_t> Family(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value > 0xFFFF) return std::nullopt;
  return uint16_t(value);
}

// At most kCpuInfoLimit bytes of the file; empty if it cannot be opened.
std::string ReadBounded(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(kCpuInfoLimit, '\0');
  size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += size_t(got);
  }
  close(fd);
  text.resize(filled);
  return text;
}

uint64_t Bytes(unsigned long count, unsigned unit) { return uint64_t(count) * unit; }

}  // namespace

CpuInfo ParseCpuInfo(std::string_view text) {
  CpuInfo info;
  bool familySeen = false, modelSeen = false;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (Trimmed(line).empty()) {
      if (familySeen || modelSeen) break;  // the end of the first processor's block
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (key == "cpu family" && !familySeen) {
      familySeen = true;
      info.family = Family(value);
    } else if (key == "model name" && !modelSeen) {
      modelSeen = true;
      info.modelName = std::string(value.substr(0, kModelNameLimit));
    }
  }
  return info;
}

SystemFacts ReadSystemFacts() {
  SystemFacts facts;
  struct utsname names {};
  if (uname(&names) == 0) {
    facts.kernelKnown = true;
    facts.kernelName = names.sysname;
    facts.kernelRelease = names.release;
    facts.machine = names.machine;
  }
  facts.cpu = ParseCpuInfo(ReadBounded("/proc/cpuinfo"));
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    const unsigned unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    facts.memoryKnown = true;
    facts.memory.totalPhysical = Bytes(info.totalram, unit);
    facts.memory.availablePhysical = Bytes(info.freeram, unit);
    facts.memory.totalVirtual = Bytes(info.totalram, unit) + Bytes(info.totalswap, unit);
    facts.memory.availableVirtual = Bytes(info.freeram, unit) + Bytes(info.freeswap, unit);
  }
  return facts;
}

}  // namespace vx::platform
