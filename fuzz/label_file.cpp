// Label files, as the label dialog loads them: one label section read by name, every label's
// 3D text mesh made from the font beside the program.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/GlyphFonts.h"
#include "fuzz/LabelSeeds.h"
#include "fuzz/LabelWalk.h"
#include "surface/labels/MLabelSet.h"

namespace {

void AddLabelFile(vx::fuzz::SeedWriter& seeds, const std::string& name, const MLabelSet& labels) {
  const std::string path = vx::fuzz::ScratchPath(name.c_str());
  MString error;
  if (labels.SaveFile(path.c_str(), error)) seeds.AddFile(name, path);
  std::remove(path.c_str());
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MLabelSet three;
  vx::fuzz::PutSeedLabels(three);
  AddLabelFile(seeds, "three.lbl", three);
  MLabelSet none;
  AddLabelFile(seeds, "none.lbl", none);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fontInstalled = vx::fuzz::InstallLabelFont();
  (void)fontInstalled;
  const vx::fuzz::InputFile input(data, size, ".lbl");
  if (!input.IsReady()) return 0;
  MLabelSet labels;
  MString error;
  if (labels.LoadFile(input.Path().c_str(), error)) {
    volatile int64_t keep = vx::fuzz::WalkLabels(labels);
    (void)keep;
  }
  return 0;
}
