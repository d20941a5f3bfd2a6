/*
 * Turns a mesh's integer box and triangle count into display strings, borrowing the shared float
 * format while the six box values are converted.
 */
#include "surface/mesh/StlPropertiesTexts.h"

#include <cstring>

#include "surface/mesh/MTriangleMesh.h"

StlPropertiesTexts StlPropertiesTexts::Of(const MTriangleMesh& mesh) {
  StlPropertiesTexts texts;
  // The table entry is overwritten by the next SetDefaultFormat: keep a copy to restore.
  char saved[MString::kMaxFormatLength + 1] = {};
  // The copy stops at kMaxFormatLength, and the zeroed extra byte keeps `saved` terminated.
  std::strncpy(saved, MString::GetDefaultFormat(MString::kFloatFormat), MString::kMaxFormatLength);
  MString::SetDefaultFormat(MString::kFloatFormat, "%.2f");
  const MMeshBox& box = mesh.Box();
  const int32_t values[6] = {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ};
  // 123456 units become 12.3456 and the text "12.35".
  for (int k = 0; k < 6; ++k) texts.box[k] = MString(float(double(values[k]) / 10000.0));
  MString::SetDefaultFormat(MString::kFloatFormat, saved);
  texts.triangles = MString(long(mesh.TriangleCount()));
  return texts;
}
