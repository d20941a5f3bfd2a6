// F&S layer files as the input layer store opens them: the class indexes the blocks and reads
// every layer it recorded.
#include <cstdio>
#include <string>

#include "foundation/MIntList.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerFileSeeds.h"
#include "slices/formats/FsStream.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"

namespace {

std::string EngineSeed() {
  const std::string path = vx::fuzz::ScratchPath("seed-engine.fs");
  MSliceParams params;
  params.flag6 = 1;
  if (std::FILE* out = std::fopen(path.c_str(), "wb+")) {
    FsBlockCounters counters;
    for (int i = 0; i < 3; ++i) {
      MSliceLayer layer;
      vx::fuzz::FillSeedLayer(layer, 2500 * i, 5000 + 100 * i, {});
      WriteFsHeader(counters, out, layer, params);
      MSortedIntList x, y;
      vx::fuzz::FillSeedCrossings(&x, &y, 4);
      WriteFsLayer(counters, &x, &y, out, params);
      WriteFsEnd(counters, out);
    }
    std::fclose(out);
  }
  return vx::fuzz::TakeFileBytes(path);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("class.fs",
            vx::fuzz::ClassSeed(MSliceFile::kFs, "seed.fs", 40, 4, {36, 37, 38, 39, 40, 41}));
  seeds.Add("class-one.fs", vx::fuzz::ClassSeed(MSliceFile::kFs, "seed.fs", 40, 1, {}));
  seeds.Add("engine.fs", EngineSeed());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile int64_t keep = vx::fuzz::WalkClassFile(MSliceFile::kFs, data, size, ".fs");
  (void)keep;
  return 0;
}
