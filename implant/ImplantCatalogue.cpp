/*
 * Holds the implant catalogue as constant tables and finds entries in it by number or by text. The
 * tables are chained: a system points to its rows of types, and each row to a list of length texts
 * that several rows may share. Callers get a system from FindSystem and pass it, or one of its
 * types, to the text searches, which return positions in those lists. ImplantProperties keeps
 * these positions and falls back on list order when a text is not found, so the order of rows and
 * lengths is part of the behaviour. Everything has static storage, so pointers and spans into it
 * stay valid for the whole run.
 */
#include "implant/ImplantCatalogue.h"

#include <strings.h>

#include <array>
#include <cstring>

namespace vx::implant {
namespace {

using Lengths = std::span<const char* const>;

// Length lists shared by several types.
constexpr const char* kL_10_115_13_15[] = {"10", "11.5", "13", "15"};
// Lengths are written as LengthText writes them, whole numbers without a decimal and others with
// one, because FindLength compares characters. They must also be plain numbers, since
// ImplantProperties::Accept parses the chosen text.
constexpr const char* kL_7_85_10_13_15_18_20[] = {"7", "8.5", "10", "13", "15", "18", "20"};
constexpr const char* kL_10_115_13_15_18[] = {"10", "11.5", "13", "15", "18"};
constexpr const char* kL_7_85_10_13_15_18[] = {"7", "8.5", "10", "13", "15", "18"};
constexpr const char* kL_6_8_10_12[] = {"6", "8", "10", "12"};
constexpr const char* kL_7_85_10_115_13[] = {"7", "8.5", "10", "11.5", "13"};
constexpr const char* kL_8_10_13_15[] = {"8", "10", "13", "15"};
constexpr const char* kL_8_11_13_15[] = {"8", "11", "13", "15"};
// The lists run upwards, and the third entry is what SelectType chooses when the previous length
// does not exist for a new type; here that is "11.5".
constexpr const char* kL_85_10_115_13_15_18[] = {"8.5", "10", "11.5", "13", "15", "18"};
constexpr const char* kL_85_10_115_13_15[] = {"8.5", "10", "11.5", "13", "15"};
constexpr const char* kL_85_10_115_13_15_18_20[] = {"8.5", "10", "11.5", "13",
                                                    "15",  "18", "20"};
constexpr const char* kL_85_10_13_15_18_20[] = {"8.5", "10", "13", "15", "18", "20"};
constexpr const char* kL_7_85_10_115_13_15_18[] = {"7", "8.5", "10", "11.5", "13", "15", "18"};
constexpr const char* kL_11_13_15[] = {"11", "13", "15"};
constexpr const char* kL_10_13_15[] = {"10", "13", "15"};
// With only two entries there is no third to fall back on, so SelectType takes the last, "15".
constexpr const char* kL_13_15[] = {"13", "15"};
constexpr const char* kL_8_10_12_14[] = {"8", "10", "12", "14"};
constexpr const char* kL_8_10_12[] = {"8", "10", "12"};
constexpr const char* kL_6_8_10_12_14[] = {"6", "8", "10", "12", "14"};
constexpr const char* kL_6_8_10[] = {"6", "8", "10"};
constexpr const char* kL_8_10_13_16[] = {"8", "10", "13", "16"};
constexpr const char* kL_8_10_12_14_16_18[] = {"8", "10", "12", "14", "16", "18"};
constexpr const char* kL_10_13_16[] = {"10", "13", "16"};
constexpr const char* kL_35_40_45[] = {"35", "40", "45"};

constexpr ImplantType kSystem0[] = {
    {"3.30 (MKII)", Lengths(kL_10_115_13_15), 1, 3.3f},
    {"3.75 (Standard)", Lengths(kL_7_85_10_13_15_18_20), 0, 3.75f},
    {"3.75 (MKII)", Lengths(kL_10_115_13_15_18), 1, 3.75f},
    {"4 (Standard)", Lengths(kL_7_85_10_13_15_18), 0, 4.0f},
    {"4 (MKII)", Lengths(kL_10_115_13_15_18), 1, 4.0f},
    {"5 (Standard)", Lengths(kL_6_8_10_12), 0, 5.0f},
    {"5 (MKII)", Lengths(kL_7_85_10_115_13), 1, 5.0f},
    {"5.50 (MKII)", Lengths(kL_7_85_10_115_13), 1, 5.5f},
};
// The two lists differ in one length. Going from "3.3" with length "10" to "4" finds no "10" and
// lands on the third entry, "13".
constexpr ImplantType kImz[] = {
    {"3.3", Lengths(kL_8_10_13_15), kNoVariant, 3.3f},
    {"4", Lengths(kL_8_11_13_15), kNoVariant, 4.0f},
};
// Two diameters occur twice, so the suffix and the variant code tell those rows apart.
constexpr ImplantType k3i[] = {
    {"3.25", Lengths(kL_85_10_115_13_15_18), kNoVariant, 3.25f},
    {"3.25 (ICE)", Lengths(kL_85_10_115_13_15), 3, 3.25f},
    {"3.75", Lengths(kL_85_10_115_13_15_18_20), kNoVariant, 3.75f},
    {"3.75 (Self-Tapping)", Lengths(kL_85_10_13_15_18_20), 2, 3.75f},
    {"4", Lengths(kL_85_10_115_13_15_18_20), kNoVariant, 4.0f},
    {"5", Lengths(kL_7_85_10_115_13_15_18), kNoVariant, 5.0f},
    {"6", Lengths(kL_7_85_10_115_13_15_18), kNoVariant, 6.0f},
};
// Going from "5.5" with length "10" to "6.5" ends at "15", because the last row has neither a 10
// nor a third length.
constexpr ImplantType kFrialit2[] = {
    {"3.8", Lengths(kL_11_13_15), kNoVariant, 3.8f},
    {"4.5", Lengths(kL_10_13_15), kNoVariant, 4.5f},
    {"5.5", Lengths(kL_10_13_15), kNoVariant, 5.5f},
    {"6.5", Lengths(kL_13_15), kNoVariant, 6.5f},
};
// The suffixes must match those TypeText adds for codes 4, 5 and 6, down to the missing space
// between the brackets.
constexpr ImplantType kIti[] = {
    {"3.3 (solid)(two-part)", Lengths(kL_8_10_12_14), 4, 3.3f},
    {"3.3 (solid)(one-part)", Lengths(kL_8_10_12), 5, 3.3f},
    {"3.5 (hollow)(two-part)", Lengths(kL_8_10_12), 6, 3.5f},
    {"4.1 (solid)(two-part)", Lengths(kL_6_8_10_12_14), 4, 4.1f},
    {"4.1 (solid)(one-part)", Lengths(kL_8_10_12_14), 5, 4.1f},
    {"4.8 (solid)(two-part)", Lengths(kL_6_8_10), 4, 4.8f},
};
constexpr ImplantType kScrewVent[] = {
    {"3.3", Lengths(kL_8_10_13_16), kNoVariant, 3.3f},
    {"3.7", Lengths(kL_8_10_13_16), kNoVariant, 3.7f},
    {"4.7", Lengths(kL_8_10_13_16), kNoVariant, 4.7f},
};
// "6 (Thread)" is a Thread type: it gets the Thread code 8, with the lengths the catalogue
// lists beside it (those of the Replace types).
constexpr ImplantType kSteriOss[] = {
    {"3.25 (Cyl)", Lengths(kL_8_10_12_14_16_18), 7, 3.25f},
    {"3.8 (Cyl)", Lengths(kL_8_10_12_14_16_18), 7, 3.8f},
    {"5.0 (Cyl)", Lengths(kL_8_10_12_14_16_18), 7, 5.0f},
    {"3.25 (Thread)", Lengths(kL_8_10_12_14_16_18), 8, 3.25f},
    {"3.8 (Thread)", Lengths(kL_8_10_12_14_16_18), 8, 3.8f},
    {"4.5 (Thread)", Lengths(kL_8_10_12_14_16_18), 8, 4.5f},
    {"5 (Thread)", Lengths(kL_8_10_12_14), 8, 5.0f},
    {"6 (Thread)", Lengths(kL_10_13_16), 8, 6.0f},
    {"4.3 (Replace)", Lengths(kL_10_13_16), 9, 4.3f},
    {"5 (Replace)", Lengths(kL_10_13_16), 9, 5.0f},
    {"6 (Replace)", Lengths(kL_10_13_16), 9, 6.0f},
};
// TypeText uses two decimals for this system, hence "5.50" and "6.50", but "7" for the whole
// number.
constexpr ImplantType kAcromed[] = {
    {"5.50", Lengths(kL_35_40_45), kNoVariant, 5.5f},
    {"6.25", Lengths(kL_35_40_45), kNoVariant, 6.25f},
    {"6.50", Lengths(kL_35_40_45), kNoVariant, 6.5f},
    {"7", Lengths(kL_35_40_45), kNoVariant, 7.0f},
};

// The position in this array is the system number that implants store and TypeText switches on, so
// a row cannot move without changing the meaning of stored numbers. The last value counts from 0
// within the system's types: 3 for "3I" opens on "3.75 (Self-Tapping)". Inserting a type before
// that row means raising the value.
constexpr std::array<ImplantSystem, kSystemCount> kSystems = {{
    {"Classic", kSystem0, 1},
    {"IMZ", kImz, 0},
    {"3I", k3i, 3},
    {"Frialit-2", kFrialit2, 1},
    {"ITI", kIti, 0},
    {"ScrewVent", kScrewVent, 1},
    {"Steri-Oss", kSteriOss, 1},
    {"Acromed", kAcromed, 1},
}};

}  // namespace

const ImplantSystem* FindSystem(uint32_t system) {
  return system < kSystemCount ? &kSystems[system] : nullptr;
}

int32_t FindType(const ImplantSystem& system, const char* text) {
  if (text == nullptr) return -1;
  for (size_t i = 0; i < system.types.size(); ++i) {
    // The first match wins, so texts within one system must differ in more than case.
    if (::strcasecmp(system.types[i].text, text) == 0) return int32_t(i);
  }
  return -1;
}

// Compares text and not value: "10.0" does not find "10".
int32_t FindLength(const ImplantType& type, const char* text) {
  if (text == nullptr) return -1;
  for (size_t i = 0; i < type.lengths.size(); ++i) {
    if (std::strcmp(type.lengths[i], text) == 0) return int32_t(i);
  }
  return -1;
}

}  // namespace vx::implant
