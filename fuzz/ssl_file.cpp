// SSL layer files as the input layer store opens them: the class finds the header, scans the
// words of the file and reads every layer it recorded.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerFileSeeds.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/SslStream.h"

namespace {

std::string EngineSeed() {
  const std::string path = vx::fuzz::ScratchPath("seed-engine.ssl");
  if (std::FILE* out = std::fopen(path.c_str(), "wb+")) {
    WriteSslHeader(out, path.c_str());
    for (int i = 0; i < 3; ++i) {
      MSliceLayer layer;
      vx::fuzz::FillSeedLayer(layer, 2500 * i, 5000 + 100 * i, {24});
      WriteSslLayer(out, layer, MSliceParams());
    }
    std::fputs("END\n", out);
    std::fclose(out);
  }
  return vx::fuzz::TakeFileBytes(path);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("class.ssl", vx::fuzz::ClassSeed(MSliceFile::kSsl, "seed.ssl", 200, 4, {24, 36}));
  seeds.Add("class-empty.ssl", vx::fuzz::ClassSeed(MSliceFile::kSsl, "seed.ssl", 200, 0, {}));
  seeds.Add("engine-inch.ssl", EngineSeed());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile int64_t keep = vx::fuzz::WalkClassFile(MSliceFile::kSsl, data, size, ".ssl");
  (void)keep;
  return 0;
}
