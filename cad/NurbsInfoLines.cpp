#include "cad/NurbsInfoLines.h"

#include <cinttypes>

#include "cad/NurbsDefinition.h"

namespace {

MString Line(const char* label, int32_t value) {
  MString text;
  return text.Format("%s%" PRId32, label, value);
}

MString Text(const char* text) {
  MString line;
  line = text;
  return line;
}

// The knots of a direction: order + count values when both are positive and the array is there.
void AddKnots(std::vector<MString>& lines, const double* knots, int32_t order, int32_t count) {
  if (knots == nullptr || order <= 0 || count <= 0) return;
  const int64_t total = int64_t(order) + count;
  for (int64_t i = 0; i < total; ++i) lines.push_back(MString(knots[i]));
}

}  // namespace

std::vector<MString> NurbsCurveInfoLines(const MNurbsCurve& curve, uint8_t level) {
  std::vector<MString> lines;
  lines.push_back(Line("Order: ", curve.order));
  lines.push_back(Line("Number of control points: ", curve.count));
  lines.push_back(Text(curve.closure == 1 ? "Closed" : "Open"));
  if (level != 1) return lines;
  lines.push_back(Text(""));
  lines.push_back(Text("knots"));
  lines.push_back(Text("-----"));
  AddKnots(lines, curve.knots, curve.order, curve.count);
  return lines;
}

std::vector<MString> NurbsSurfaceInfoLines(const MNurbsSurface& surface, uint8_t level) {
  std::vector<MString> lines;
  lines.push_back(Line("Order u: ", surface.uOrder));
  lines.push_back(Line("Number of control points u: ", surface.uCount));
  lines.push_back(Text(surface.uClosure == 1 ? "Closed in u direction" : "Open in u direction"));
  lines.push_back(Text(""));
  lines.push_back(Line("Order v: ", surface.vOrder));
  lines.push_back(Line("Number of control points v: ", surface.vCount));
  lines.push_back(Text(surface.vClosure == 1 ? "Closed in v direction" : "Open in v direction"));
  if (level != 1) return lines;
  lines.push_back(Text(""));
  lines.push_back(Text("u knots"));
  lines.push_back(Text("-------"));
  AddKnots(lines, surface.uKnots, surface.uOrder, surface.uCount);
  lines.push_back(Text(""));
  lines.push_back(Text("v knots"));
  lines.push_back(Text("-------"));
  AddKnots(lines, surface.vKnots, surface.vOrder, surface.vCount);
  return lines;
}
