#pragma once
// The state of the implant properties dialog over the catalogue (ImplantCatalogue.h): the
// chosen system, its type list with the selected type, that type's length list with the
// selected length, and the diameter and variant code of the selected type. The window moves
// these into its radio group and lists and reports the user's choices back; everything else is
// here.
//
// The caller sets system, variantCode, typeText and lengthText, then Open. Choosing a system
// (SelectSystem) refills the types and selects the one whose text equals typeText ignoring
// case, else the system's default; choosing a type (SelectType) refills the lengths, takes the
// type's diameter and variant code, and selects the length whose text equals lengthText, else
// the third (the last when the list has fewer). So a length chosen before survives a change of
// type or system whenever the new list has the same text.
#include <cstdint>
#include <span>
#include <string>

#include "implant/ImplantCatalogue.h"

class IVCylImplant;

namespace vx::implant {

class ImplantProperties {
 public:
  uint32_t system = 0;
  int32_t variantCode = kNoVariant;
  float diameter = 0.0f;
  std::string typeText;
  std::string lengthText;

  // The values an implant opens the dialog with: its system, its type as the variant code, and
  // the type and length texts below (from its system, type, 2 × radius and length).
  void PresetFrom(const IVCylImplant& implant);
  // OK's values into the implant: its system, type (the variant code), diameter, radius (half
  // the diameter) and `length`, then its mesh rebuilt. No hint is sent.
  void ApplyTo(IVCylImplant& implant, float length) const;

  // SelectSystem(system).
  void Open() { SelectSystem(system); }
  // A system outside the catalogue empties both lists and selects nothing.
  void SelectSystem(uint32_t index);
  // The type of index `index` of the current list; an index outside it changes nothing.
  void SelectType(uint32_t index);
  // The length of index `index` of the current list; an index outside it changes nothing.
  void SelectLength(uint32_t index);

  // The lists as the window shows them, and the selections (-1: none).
  std::span<const ImplantType> Types() const;
  std::span<const char* const> Lengths() const;
  int32_t SelectedType() const { return type_; }
  int32_t SelectedLength() const { return length_; }

  // OK: the length the selected text gives, in mm → false (OK refused, nothing changes) while
  // no type or no length is selected or the text is no positive number.
  bool Accept(float& length) const;

 private:
  int32_t type_ = -1;
  int32_t length_ = -1;
};

// The texts an implant opens the dialog with: its length ("%d" when whole, else "%.1f"), and
// its type from the system, the variant code and the diameter, matching the catalogue's entry
// of that type (empty for system 0 with a code other than 0 and 1).
std::string LengthText(float length);
std::string TypeText(uint32_t system, int32_t variantCode, float diameter);

}  // namespace vx::implant
