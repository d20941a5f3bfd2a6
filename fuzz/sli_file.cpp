// SLI layer files as the input layer store opens them (the class scans the file and reads every
// layer it recorded), and as the older stream functions read them (the header, then the scan
// of layer offsets).
#include <cstdio>
#include <string>

#include "foundation/MIntList.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerFileSeeds.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/SliStream.h"
#include "slices/formats/SliTableStream.h"

namespace {

std::string EngineSeed(uint16_t resolution) {
  const std::string path = vx::fuzz::ScratchPath("seed-engine.sli");
  MSliceParams params;
  params.resolution = resolution;
  if (std::FILE* out = std::fopen(path.c_str(), "wb+")) {
    WriteSliHeader(params, out);
    for (int i = 0; i < 3; ++i) {
      MSliceLayer layer;
      vx::fuzz::FillSeedLayer(layer, 2500 * i, 5000 + 100 * i, {1, 2, 7, 11, 21});
      WriteSliLayerStart(layer, out, params);
      MSortedIntList x, y;
      vx::fuzz::FillSeedCrossings(&x, &y, 5);
      WriteSliLayer(&x, &y, out, params);
    }
    std::fclose(out);
  }
  return vx::fuzz::TakeFileBytes(path);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("class-200.sli",
            vx::fuzz::ClassSeed(MSliceFile::kSli, "seed.sli", 200, 4, {1, 2, 9, 23}));
  seeds.Add("class-300.sli", vx::fuzz::ClassSeed(MSliceFile::kSli, "seed.sli", 300, 2, {3, 14}));
  seeds.Add("class-empty.sli", vx::fuzz::ClassSeed(MSliceFile::kSli, "seed.sli", 200, 0, {}));
  seeds.Add("engine-200.sli", EngineSeed(200));
  seeds.Add("engine-400.sli", EngineSeed(400));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t sum = vx::fuzz::WalkClassFile(MSliceFile::kSli, data, size, ".sli");
  if (std::FILE* stream = vx::fuzz::StreamOf(data, size)) {
    MSliceParams params;
    if (ReadSliHeader(params, stream)) sum += params.resolution + params.hatchSpacingX;
    MIntList offsets;
    std::rewind(stream);
    ScanSliFile(&offsets, stream, 1000);
    uint32_t listed = 0;
    for (const MIntNode* n = offsets.head; n != nullptr; n = n->next, ++listed) sum += n->value;
    if (listed != offsets.count) std::abort();
    MIntList::Clear(&offsets);
    std::fclose(stream);
  }
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
