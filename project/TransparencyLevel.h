#pragma once
// The four transparency levels that the 3D and STL pages show for a mesh object's surface
// colour, whose fourth byte is the renderer's transparency: by the byte divided by 8, below
// 15 "High" (image 7), below 23 "Medium" (8), below 31 "Low" (9), otherwise "Opaque" (10).
// A click on the level steps it Opaque → Low → Medium → High → Opaque, writing the bytes 184,
// 120, 0 and 248 (each of which shows the level it stands for).
#include <cstdint>

struct TransparencyLevel {
  const char* text;
  int32_t image;
};

// The level that the byte shows.
TransparencyLevel TransparencyOf(uint8_t byte);
// The byte of the level after the one named by `text` → false for a text that names no level.
bool NextTransparency(const char* text, uint8_t& byte);
