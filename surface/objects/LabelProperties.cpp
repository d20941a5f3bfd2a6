/*
 * Converts between a label's values and the dialog's texts and choices. Preset fills the fields
 * from a label, NearestEntry finds which list entry a text stands for, and ApplyTo reads the
 * fields back through GetMask and StepValue before it lays out, places and announces the label.
 * The mask list is two parallel vectors, so a list position leads back to a mask index.
 */
#include "surface/objects/LabelProperties.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "imaging/MMaskTable.h"
#include "objects/MUpdateInfo.h"
#include "surface/objects/IVLabel.h"

MString LabelProperties::SizeEntry(int index) {
  MString entry;
  entry.Format("%.1f", 1.0 + 0.5 * index);
  return entry;
}

MString LabelProperties::DepthEntry(int index) {
  MString entry;
  entry.Format("%.1f", 1.0 + index);
  return entry;
}

void LabelProperties::SetMask(const MMaskTable* table, uint16_t maskIndex) {
  // The index is kept even when the mask is not listed, because GetMask falls back on it. With
  // masks 0, 2 and 5 in use, positionToMask_ is {0, 2, 5} and maskIndex 5 selects position 2.
  maskIndex_ = maskIndex;
  maskNames_.clear();
  positionToMask_.clear();
  maskSelection_ = -1;
  if (table == nullptr) return;
  for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) {
    const MMask* mask = table->GetMask(i);
    if (mask == nullptr || !mask->IsUsed()) continue;
    // The mask's own place, not the first of its name: two masks may share a name.
    if (i == maskIndex) maskSelection_ = int(maskNames_.size());
    maskNames_.push_back(mask->GetName());
    positionToMask_.push_back(i);
  }
}

namespace {

// A number with nothing after it but spaces → false for anything else or one not finite.
bool ReadNumber(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  if (end == text || errno != 0 || !std::isfinite(value)) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

}  // namespace

int LabelProperties::NearestEntry(const std::vector<MString>& entries, const MString& value) {
  double wanted = 0.0;
  if (!ReadNumber(value.c_str(), wanted)) {
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k] == value) return int(k);
    return -1;
  }
  int nearest = -1;
  double distance = 0.0;
  for (size_t k = 0; k < entries.size(); ++k) {
    double entry = 0.0;
    if (!ReadNumber(entries[k].c_str(), entry)) continue;
    const double d = std::fabs(entry - wanted);
    // The strict comparison keeps the earlier entry on a tie: "3.25" lies 0.25 from both "3.0" and
    // "3.5" and selects "3.0".
    if (nearest < 0 || d < distance) {
      nearest = int(k);
      distance = d;
    }
  }
  return nearest;
}

void LabelProperties::SelectMask(int position) {
  maskSelection_ = position >= 0 && size_t(position) < positionToMask_.size() ? position : -1;
}

uint16_t LabelProperties::GetMask() const {
  return maskSelection_ < 0 ? maskIndex_ : positionToMask_[size_t(maskSelection_)];
}

void LabelProperties::Preset(const IVLabel& label, const MMaskTable* table) {
  text = label.GetText();
  size.Format("%3.1f", double(label.size) + 0.01);
  depth.Format("%3.1f", double(label.depth) + 0.01);
  direction = label.end[1] != label.start[1] ? 1 : 0;
  // The list position is the reverse of the flag: from the top is entry 0 but viewFromTop 1.
  view = label.viewFromTop != 0 ? 0 : 1;
  SetMask(table, uint16_t(label.GetMask()));
}

bool LabelProperties::StepValue(const char* text, float& value) {
  if (text == nullptr) return false;
  // The lists' texts are written in the C locale; the program keeps LC_NUMERIC "C".
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text, &end);
  if (end == text || errno != 0 || !std::isfinite(read)) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  // The added 0.1 lifts values just below a step: "3.45" gives trunc(7.1) / 2 = 3.5, while "3.3"
  // gives trunc(6.8) / 2 = 3.0. "0.3" ends at 0 and is refused.
  const double stepped = std::trunc((read + 0.1) * 2.0) * 0.5;
  if (!(stepped > 0.0) || stepped > 1e6) return false;
  value = float(stepped);
  return true;
}

bool LabelProperties::ApplyTo(IVLabel& label, const MUpdateBase& source, MString* error) const {
  // The length is tested before anything is assigned, so a refused text leaves the label as it
  // was.
  if (text.GetLength() > IVLabel::kMaxTextLength) {
    if (error != nullptr)
      error->Format("The label text is longer than %d characters", IVLabel::kMaxTextLength);
    return false;
  }
  const uint16_t mask = GetMask();
  // A mask above kMaxMask is passed over without an error and the label keeps its own.
  if (mask <= uint16_t(IVLabel::kMaxMask)) label.SetMask(int32_t(mask));
  float value = 0.0f;
  if (StepValue(size.c_str(), value)) label.size = value;
  if (StepValue(depth.c_str(), value)) label.depth = value;
  label.Relayout(direction == 1, view == 0);
  label.SetText(text.c_str());
  const bool placed = label.PlaceWithClassFont(error);
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, &label);
  hint.Send();
  return placed;
}
