#pragma once
// Label sets for the seeds of the label targets, in the font the targets keep beside the
// program.
#include <cstdio>

#include "fuzz/GlyphFonts.h"
#include "surface/labels/MLabelSet.h"

namespace vx::fuzz {

// Puts a label with `text` into slot i of `labels`.
inline void PutLabel(MLabelSet& labels, int32_t i, const char* text, int32_t angle,
                     uint8_t mirrored) {
  MLabelFont& label = labels.labels[i];
  label.SetText(text);
  label.startX = 1200 * i;
  label.startY = 600;
  label.endX = 1200 * i + 4800;
  label.endY = 1800;
  label.angle = angle;
  label.zBottom = 1.0f;
  label.zTop = 3.5f;
  label.maskNumber = i + 1;
  label.mirrored = mirrored;
  label.height = 5.0f;
  label.pixelSize = 0.25f;
  std::snprintf(label.fontFile, sizeof label.fontFile, "%s", kLabelFontName);
  labels.MarkSlotUsed(i);
}

// Three labels in slots 0, 3 and 15, turned by 0, 90 and 45 degrees, the second mirrored.
inline void PutSeedLabels(MLabelSet& labels) {
  PutLabel(labels, 0, "aA1", 0, 0);
  PutLabel(labels, 3, "A-%", 90, 1);
  PutLabel(labels, 15, "1 a", 45, 0);
}

}  // namespace vx::fuzz
