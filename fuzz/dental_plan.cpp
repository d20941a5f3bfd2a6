// The dental plan file the project document imports: any bytes (of any length, short files
// included) give seven implants whose values come from the file's integers, always finite.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "implant/DentalPlanFile.h"

VX_FUZZ_SEEDS(seeds) {
  std::string plan(5300, '\0');
  for (int k = 0; k < kPlannedImplants; ++k) {
    const size_t at = 512 * size_t(k);
    const uint32_t values[] = {365000000u, 102000000u, 0u};
    for (int i = 0; i < 3; ++i)
      for (int b = 0; b < 4; ++b) plan[2052 + at + 4 * i + b] = char(values[i] >> (8 * b));
    plan[2064 + at + 32 + 0] = char(0x00);  // frame entry (2, 2) = 1e9
    plan[2064 + at + 32 + 1] = char(0xCA);
    plan[2064 + at + 32 + 2] = char(0x9A);
    plan[2064 + at + 32 + 3] = char(0x3B);
    plan[2176 + at + 1] = char(0x1B);  // length 12.0 mm (12,000,000 = 0x00B71B00)
    plan[2176 + at + 2] = char(0xB7);
  }
  seeds.Add("plan.pln", plan);
  seeds.Add("short.pln", plan.substr(0, 2600));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  vx::fuzz::InputFile file(data, size, ".pln");
  if (!file.IsReady()) return 0;
  std::array<PlannedImplant, kPlannedImplants> implants;
  if (!ReadDentalPlan(MFileName(file.Path().c_str()), 12.5f, implants)) std::abort();
  for (const PlannedImplant& implant : implants) {
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(implant.p1[i]) || !std::isfinite(implant.p2[i])) std::abort();
    if (!std::isfinite(implant.radius) || !std::isfinite(implant.length)) std::abort();
  }
  return 0;
}
