/*
 * Maps a transparency byte to its level, and a level's text to the byte of the next one.
 */
#include "project/TransparencyLevel.h"

#include <cstring>

namespace {

struct Step {
  const char* text;
  uint8_t next;
};
// From "Opaque" the byte becomes 184; 184 >> 3 is 23, which TransparencyOf shows as "Low".
constexpr Step kSteps[] = {{"Opaque", 184}, {"Low", 120}, {"Medium", 0}, {"High", 248}};

}  // namespace

TransparencyLevel TransparencyOf(uint8_t byte) {
  const int t = byte >> 3;
  if (t < 15) return {"High", 7};
  if (t < 23) return {"Medium", 8};
  if (t < 31) return {"Low", 9};
  return {"Opaque", 10};
}

bool NextTransparency(const char* text, uint8_t& byte) {
  for (const Step& step : kSteps)
    if (text != nullptr && std::strcmp(text, step.text) == 0) {
      byte = step.next;
      return true;
    }
  return false;
}
