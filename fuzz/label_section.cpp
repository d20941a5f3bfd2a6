// Label sections as a volume file holds them, read from a memory file: every label's text
// contours built from the font beside the program and placed.
#include <string>

#include "foundation/MMemFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GlyphFonts.h"
#include "fuzz/LabelSeeds.h"
#include "fuzz/LabelWalk.h"
#include "surface/files/MLabelFile.h"
#include "surface/labels/MLabelSet.h"

namespace {

void AddSection(vx::fuzz::SeedWriter& seeds, const std::string& name, const MLabelSet& labels) {
  MMemFile file;
  if (file.OpenWrite(0, nullptr) && MLabelFile::WriteHeader(labels, file))
    seeds.Add(name,
              std::string(reinterpret_cast<const char*>(file.GetBuffer()), size_t(file.Tell())));
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MLabelSet three;
  vx::fuzz::PutSeedLabels(three);
  AddSection(seeds, "three.sec", three);
  MLabelSet none;
  AddSection(seeds, "none.sec", none);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fontInstalled = vx::fuzz::InstallLabelFont();
  (void)fontInstalled;
  MMemFile file;
  if (!file.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  MLabelSet labels;
  MString error;
  if (MLabelFile::Read(labels, file, error)) {
    volatile int64_t keep = vx::fuzz::WalkLabels(labels);
    (void)keep;
  }
  return 0;
}
