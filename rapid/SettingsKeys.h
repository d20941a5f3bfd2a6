#pragma once
// Keys of the program's settings file as the parameter sets read and write them. A read leaves
// the field as it was when the key is missing, is not a number of the field's kind, or lies
// outside the given range; numbers are read and written without regard to the locale. The
// writes give whether the settings file took the value.
#include <cfloat>
#include <cstdint>
#include <string>

#include "slices/formats/LayerFileText.h"

namespace settings_keys {

// The value of a key, empty when it is missing.
std::string ReadValue(const char* file, const char* section, const char* key);

// "TRUE" is 1 (true), any other value 0 (false).
void ReadBool(const char* file, const char* section, const char* key, uint8_t& field);
void ReadBool(const char* file, const char* section, const char* key, bool& field);

// The value's leading integer (2500.7 reads as 2500).
template <class Field>
void ReadInteger(const char* file, const char* section, const char* key, Field& field,
                 int64_t minimum, int64_t maximum) {
  const std::string value = ReadValue(file, section, key);
  int64_t read = 0;
  if (value.empty() || !ParseLeadingInteger(value.data(), value.data() + value.size(), read)) {
    return;
  }
  if (read >= minimum && read <= maximum) field = static_cast<Field>(read);
}

// A whole decimal number; values that are not finite are never taken.
void ReadFloat(const char* file, const char* section, const char* key, float& field,
               double minimum = -FLT_MAX, double maximum = FLT_MAX);

bool WriteText(const char* file, const char* section, const char* key, const std::string& text);
bool WriteBool(const char* file, const char* section, const char* key, bool value);
bool WriteInteger(const char* file, const char* section, const char* key, int64_t value);
// Six decimals.
bool WriteFloat(const char* file, const char* section, const char* key, float value);

}  // namespace settings_keys
