// 3DD volume files, as the conversion opens them: the header with its label section, the box
// and the slice table, then every slice by its position and decoded into its distance image,
// and the labels placed on it.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GlyphFonts.h"
#include "fuzz/LabelWalk.h"
#include "fuzz/ThreeDdVolumes.h"
#include "imaging/MImage.h"
#include "surface/files/M3ddFile.h"

namespace {

// Gives the volume a label "aA1" in slot 2, in the font the targets keep beside the program.
void AddLabel(M3ddFile& file) {
  MLabelFont& label = file.GetLabel(2);
  label.SetText("aA1");
  label.startX = 240;
  label.startY = 360;
  label.endX = 1200;
  label.endY = 600;
  label.angle = 10;
  label.zBottom = 10.0f;
  label.zTop = 11.0f;
  label.maskNumber = 1;
  label.pixelSize = 0.5f;
  std::snprintf(label.fontFile, sizeof label.fontFile, "%s", vx::fuzz::kLabelFontName);
  file.GetLabels().MarkSlotUsed(2);
}

int64_t WalkImage(const MImage32& image) {
  int64_t sum = 0;
  const int32_t* pixels = image.GetPixels();
  const uint32_t count = uint32_t(image.GetRows()) * image.GetColumns();
  if (count > 0 && pixels == nullptr) std::abort();
  for (uint32_t p = 0; p < count; ++p) sum += pixels[p];
  return sum;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  vx::fuzz::InstallLabelFont();
  using vx::fuzz::VolumeShape;
  VolumeShape small;
  small.writtenSlices = 3;
  vx::fuzz::AddVolume(seeds, "ball.3dd", small, vx::fuzz::Ball(8, 6, 1.5, 4, 1));
  VolumeShape labelled;
  labelled.columns = 24;
  labelled.rows = 20;
  labelled.slices = 3;
  vx::fuzz::AddVolume(seeds, "labelled.3dd", labelled, vx::fuzz::Ball(12, 10, 1, 6, 2), AddLabel);
  VolumeShape positions;
  positions.withoutImage = true;
  positions.slices = 2;
  vx::fuzz::AddVolume(seeds, "positions.3dd", positions, [](int, int, int) { return true; });
  VolumeShape tilted;
  tilted.tilt = 12.5f;
  tilted.rightHanded = 0;
  tilted.columns = 40;
  tilted.rows = 6;
  tilted.slices = 2;
  vx::fuzz::AddVolume(seeds, "stripes.3dd", tilted,
                      [](int c, int, int k) { return (c + k) % 3 == 0; });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fontInstalled = vx::fuzz::InstallLabelFont();
  (void)fontInstalled;
  const vx::fuzz::InputFile input(data, size, ".3dd");
  if (!input.IsReady()) return 0;
  M3ddFile file;
  if (!file.OpenRead(MFileName(input.Path().c_str()))) return 0;
  uint16_t sizes[3] = {};
  file.GetUShort(M3ddFile::kXSize, sizes[0]);
  file.GetUShort(M3ddFile::kYSize, sizes[1]);
  file.GetUShort(M3ddFile::kZSize, sizes[2]);
  const uint16_t* box = file.GetBox();
  for (int axis = 0; axis < 3; ++axis)
    if (box[2 * axis] > box[2 * axis + 1] || box[2 * axis + 1] > sizes[axis]) std::abort();
  int64_t sum = vx::fuzz::WalkLabels(file.GetLabels());
  MImage32 image;
  for (uint32_t i = 0; i < sizes[2]; ++i) {
    const float position = file.GetSlicePosition(i);
    const float read = file.ReadSlice(i, image);
    if (read == M3ddFile::kNoSlice) continue;
    if (read != position && !(std::isnan(read) && std::isnan(position))) std::abort();
    if (image.GetRows() != sizes[1] || image.GetColumns() != sizes[0]) std::abort();
    sum += WalkImage(image);
    bool changed = false;
    if (file.GetLabelPlacement().PlaceLabels(file.GetLabels(), read, changed)) {
      const MImage16* labels = file.GetLabelPlacement().GetLabelImage();
      if (labels == nullptr) std::abort();
      for (const MLabelPlacement::Box& frame : file.GetLabelPlacement().GetBoxes())
        sum += int64_t(frame[0]) + frame[1] + frame[2] + frame[3];
    }
  }
  file.CloseFile();
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
