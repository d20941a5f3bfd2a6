#pragma once
// The built-in catalogue of dental implant systems: for each of the eight systems its types in
// list order (a diameter text, some with a variant suffix), the type a system opens on when the
// current type is not among its own, and per type the lengths that exist (mm, as the texts the
// lists show), the diameter (mm) and the variant code an implant stores and exports.
//
// Variant codes: 0 Standard and 1 MKII (system 0), 2 Self-Tapping and 3 ICE (system 2), 4 solid
// two-part, 5 solid one-part and 6 hollow two-part (system 4), 7 Cyl, 8 Thread and 9 Replace
// (system 6), kNoVariant for a type without variant.
#include <cstdint>
#include <span>

namespace vx::implant {

inline constexpr uint32_t kSystemCount = 8;
inline constexpr int32_t kNoVariant = -1;

struct ImplantType {
  const char* text;
  std::span<const char* const> lengths;
  int32_t variant;
  float diameter;
};

// System 0 has no name of its own in the catalogue; its radio button reads "Classic".
struct ImplantSystem {
  const char* name;
  std::span<const ImplantType> types;
  uint32_t defaultType;  // index into types
};

// The system of index `system` (0 … kSystemCount − 1) → null outside that range.
const ImplantSystem* FindSystem(uint32_t system);

// The index of the type whose text equals `text` ignoring case → -1 when none does.
int32_t FindType(const ImplantSystem& system, const char* text);
// The index of the length whose text equals `text` exactly → -1 when none does.
int32_t FindLength(const ImplantType& type, const char* text);

}  // namespace vx::implant
