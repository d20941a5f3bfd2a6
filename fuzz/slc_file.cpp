// SLC layer files as the input layer store opens them (the class scans the file and reads every
// layer it recorded), and as the older stream functions read them: the type, the sampling table
// and the layers one after another.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerFileSeeds.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/SlcStream.h"

namespace {

std::string EngineSeed() {
  const std::string path = vx::fuzz::ScratchPath("seed-engine.slc");
  if (std::FILE* out = std::fopen(path.c_str(), "wb+")) {
    WriteSlcHeader(out, 100000, 0, 100000, 0, 5000, 0, 0, 2500, 10000);
    MSliceLayer layer;
    for (int i = 0; i < 3; ++i) {
      MSliceLayer next;
      vx::fuzz::FillSeedLayer(next, 2500 * i, 5000 + 100 * i, {24, 23});
      WriteSlcLayer(out, next, MSliceParams());
      layer.z = next.z;
    }
    WriteSlcEndRecord(layer, out, MSliceParams());
    std::fclose(out);
  }
  return vx::fuzz::TakeFileBytes(path);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("class.slc", vx::fuzz::ClassSeed(MSliceFile::kSlc, "seed.slc", 200, 4, {24, 36}));
  seeds.Add("class-one.slc", vx::fuzz::ClassSeed(MSliceFile::kSlc, "seed.slc", 200, 1, {}));
  seeds.Add("class-empty.slc", vx::fuzz::ClassSeed(MSliceFile::kSlc, "seed.slc", 200, 0, {}));
  seeds.Add("engine.slc", EngineSeed());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t sum = vx::fuzz::WalkClassFile(MSliceFile::kSlc, data, size, ".slc");
  if (std::FILE* stream = vx::fuzz::StreamOf(data, size)) {
    sum += ReadSlcType(stream);
    int32_t heights[kSlcMaxSamplingEntries], thicknesses[kSlcMaxSamplingEntries], count = 0;
    if (ReadSlcSamplingTable(heights, thicknesses, count, stream)) {
      if (count < 0 || count > kSlcMaxSamplingEntries) std::abort();
      for (int32_t i = 0; i < count; ++i) sum += int64_t(heights[i]) + thicknesses[i];
      for (int layers = 0; layers < 100000; ++layers) {
        MSliceLayer layer;
        const long before = std::ftell(stream);
        const bool read = ReadSlcLayer(layer, stream, MSliceParams());
        sum += vx::fuzz::WalkLayer(layer);
        if (!read || std::ftell(stream) == before) break;
      }
    }
    std::fclose(stream);
  }
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
