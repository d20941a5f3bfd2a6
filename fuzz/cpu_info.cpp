// The processor description of /proc/cpuinfo: the parse reads the first processor's family and
// model name from any bytes, within them, and keeps a family only when it is 0..65535.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/SystemFacts.h"

VX_FUZZ_SEEDS(seeds) {
  using namespace std::string_view_literals;
  seeds.Add("x86",
            "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
            "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\nprocessor\t: 1\n"sv);
  seeds.Add("arm", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd08\n\n"sv);
  seeds.Add("crlf", "cpu family : 5\r\nmodel name : a:b\r\n"sv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > vx::platform::kCpuInfoLimit) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vx::platform::CpuInfo info = vx::platform::ParseCpuInfo(text);
  if (info.modelName.size() > 256 || info.modelName.size() > size) std::abort();
  if (info.family && text.find("cpu family") == std::string_view::npos) std::abort();
  return 0;
}
