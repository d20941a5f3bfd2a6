/*
 * Keeps the choice of system, type and length consistent and carries it to and from an implant.
 * Choices cascade: SelectSystem picks a type, SelectType a length, and each step tries to keep the
 * previous text before it falls back. PresetFrom fills only the system, the variant code and the
 * texts, so SelectSystem has to follow to turn them into list positions. On the way out, Accept
 * turns the length text into the number that ApplyTo expects.
 */
#include "implant/ImplantProperties.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "implant/IVCylImplant.h"

namespace vx::implant {

void ImplantProperties::SelectSystem(uint32_t index) {
  system = index;
  // Cleared first, so that an unknown system leaves no position from the old one; the texts stay
  // and can match again later.
  type_ = -1;
  length_ = -1;
  const ImplantSystem* entry = FindSystem(index);
  if (entry == nullptr) return;
  const int32_t found = FindType(*entry, typeText.c_str());
  SelectType(found >= 0 ? uint32_t(found) : entry->defaultType);
}

void ImplantProperties::SelectType(uint32_t index) {
  const std::span<const ImplantType> types = Types();
  if (index >= types.size()) return;
  const ImplantType& type = types[index];
  // Set before the length is chosen, because SelectLength reads its list through Lengths(), which
  // depends on type_.
  type_ = int32_t(index);
  typeText = type.text;
  variantCode = type.variant;
  diameter = type.diameter;
  length_ = -1;
  const int32_t found = FindLength(type, lengthText.c_str());
  const size_t count = type.lengths.size();
  if (found >= 0) {
    SelectLength(uint32_t(found));
  } else if (count > 0) {
    // Third entry, or the last of a shorter list: six lengths give index 2, two give index 1.
    SelectLength(uint32_t(count > 2 ? 2 : count - 1));
  }
}

void ImplantProperties::SelectLength(uint32_t index) {
  const std::span<const char* const> lengths = Lengths();
  if (index >= lengths.size()) return;
  length_ = int32_t(index);
  lengthText = lengths[index];
}

std::span<const ImplantType> ImplantProperties::Types() const {
  const ImplantSystem* entry = FindSystem(system);
  return entry != nullptr ? entry->types : std::span<const ImplantType>();
}

std::span<const char* const> ImplantProperties::Lengths() const {
  const std::span<const ImplantType> types = Types();
  if (type_ < 0 || size_t(type_) >= types.size()) return {};
  return types[size_t(type_)].lengths;
}

void ImplantProperties::PresetFrom(const IVCylImplant& implant) {
  system = implant.system;
  variantCode = implant.type;
  // The diameter comes from the radius, the reverse of the halving in ApplyTo.
  typeText = TypeText(implant.system, implant.type, 2.0f * implant.radius);
  lengthText = LengthText(implant.length);
}

void ImplantProperties::ApplyTo(IVCylImplant& implant, float length) const {
  implant.system = system;
  implant.type = variantCode;
  implant.diameter = diameter;
  implant.radius = 0.5f * diameter;
  implant.length = length;
  // Comes last, after the new radius and length are in place.
  implant.RebuildMesh();
}

bool ImplantProperties::Accept(float& length) const {
  if (type_ < 0 || length_ < 0) return false;
  // strtod sets errno only on failure, so an old value has to be cleared first.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(lengthText.c_str(), &end);
  // The whole text must be a number: "11.5" passes, "12 mm" fails at the space. The caller's
  // length is untouched on failure.
  if (errno != 0 || end == lengthText.c_str() || *end != '\0' || !(value > 0.0) ||
      !std::isfinite(value)) {
    return false;
  }
  length = float(value);
  return true;
}

namespace {

std::string FormatFraction(int decimals, double value) {
  // Large enough for any float: the greatest has 39 digits before the point.
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FormatWhole(int value, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%d%s", value, suffix);
  return text;
}

// "%d<suffix>" when the value is whole, else the value with `decimals` decimals followed by the
// suffix.
std::string Choose(float value, int decimals, const char* suffix) {
  // Finiteness and size are tested first because converting a value outside the range of int is
  // undefined.
  if (std::isfinite(value) && std::fabs(value) < 1e9f && value == std::trunc(value)) {
    return FormatWhole(int(value), suffix);
  }
  return FormatFraction(decimals, value) + suffix;
}

}  // namespace

std::string LengthText(float length) { return Choose(length, 1, ""); }

// The decimals follow the catalogue's spelling: 5.5 becomes "5.50" for system 7 but "5.5" for
// system 3.
std::string TypeText(uint32_t system, int32_t variantCode, float diameter) {
  switch (system) {
    case 0:
      if (variantCode == 0) return Choose(diameter, 2, " (Standard)");
      if (variantCode == 1) return Choose(diameter, 2, " (MKII)");
      return {};
    case 2:
      if (variantCode == 2) return Choose(diameter, 2, " (Self-Tapping)");
      if (variantCode == 3) return Choose(diameter, 2, " (ICE)");
      return Choose(diameter, 2, "");
    case 4:
      if (variantCode == 4) return Choose(diameter, 1, " (solid)(two-part)");
      if (variantCode == 5) return Choose(diameter, 1, " (solid)(one-part)");
      if (variantCode == 6) return Choose(diameter, 1, " (hollow)(two-part)");
      return Choose(diameter, 2, "");
    case 7:
      return Choose(diameter, 2, "");
    default:
      return Choose(diameter, 1, "");
  }
}

}  // namespace vx::implant
