#pragma once
// MLabelFile: the label section as the 3DD volume file uses it. The volume file keeps one
// label set; it reserves room for the section in its header, writes it there, reads it back
// at LABEL_POS and widens its box by the label boxes. These calls are that narrow interface;
// the format itself is MLabelSet's.
#include <cstdint>

#include "foundation/MString.h"
#include "surface/labels/MLabelSet.h"

class MBinaryFile;

class MLabelFile {
 public:
  // The byte length of the whole section WriteHeader writes.
  static uint32_t WriteHeaderText(const MLabelSet& labels) { return labels.GetSectionSize(); }
  // Writes the whole section at the file's position → false when a write falls short.
  static bool WriteHeader(const MLabelSet& labels, MBinaryFile& file) {
    return labels.WriteSection(file);
  }
  // Reads the section at the file's position into the set, with the text contours built and
  // placed → false with `error` for a section that cannot be trusted.
  static bool Read(MLabelSet& labels, MBinaryFile& file, MString& error) {
    return labels.ReadSection(file, true, error);
  }
  // Copies the labels of the mask `maskBit` (1 << n) from `source` into the volume's set.
  static bool WriteLabels(MLabelSet& volumeLabels, const MLabelSet& source, uint32_t maskBit) {
    return volumeLabels.SelectByMask(maskBit, source);
  }
  // The lowest and highest slice position the labels cover; FLT_MAX and −FLT_MAX without any.
  static void ComputeLayerRange(const MLabelSet& labels, float& zMin, float& zMax) {
    labels.GetHeightRange(zMin, zMax);
  }
  // A used label's placement box in pixels (MLabelFont::GetLabelBox with the pixel size).
  static void ComputeLabelBox(const MLabelFont& label, uint16_t& xFrom, uint16_t& yFrom,
                              uint16_t& xTo, uint16_t& yTo, float pixelSize) {
    label.GetLabelBox(xFrom, yFrom, xTo, yTo, pixelSize);
  }
};
