#pragma once
// MLabelFont: one text label of a volume, engraved or embossed into the slices and the 3D
// model: its font settings, its text, where it lies in the image plane (two placement points
// and an angle), the slab of the volume it covers, and three derived forms of the text: a
// temporary binary STL, the text's 2D contours in a slice layer and a frame rectangle around
// them.
//
// A label with an empty text carries no label. The record owns its layers, its text mesh and
// its temporary STL file, which is deleted from disk when the text is cleared or the record is
// destroyed.
//
// Stored form of one slot of a label section (little-endian): int32 text length L; for L > 0
// then the text with its NUL (L + 1 bytes), zBottom, zTop (float), startX, startY, endX, endY,
// angle, maskNumber (int32), mirrored (1 byte), height, widthFactor (float), fontFile
// (128 bytes), pixelSize (float), int32 0. A used slot takes 4 + L + 178 bytes.
#include <cstdint>
#include <memory>

#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "slices/MSliceLayer.h"
#include "surface/mesh/MTriangleMesh.h"

class MBinaryFile;

// Bytes of the text buffer; a text holds at most kLabelTextSize − 1 characters.
inline constexpr int32_t kLabelTextSize = 256;
inline constexpr int32_t kLabelFontFileSize = 128;
// Bytes of a used slot besides its text: the NUL and the fields after it.
inline constexpr int32_t kLabelSlotFieldBytes = 178;
// Units of the glyph geometry per millimetre.
inline constexpr int32_t kLabelUnitsPerMm = 10000;
// The margin of the frame around the text contours, in glyph units (2 mm).
inline constexpr int32_t kLabelFrameMargin = 20000;

class MLabelFont {
 public:
  float height = 10.0f;               // text height, mm
  float widthFactor = 0.2f;           // letter gap as a fraction of the height
  char fontFile[kLabelFontFileSize];  // glyph font file in the program's directory
  int32_t startX = 0;                 // first placement point (pixels); the text runs from it
  int32_t startY = 0;
  int32_t endX = 0;  // towards the second placement point
  int32_t endY = 0;
  float zBottom = 0.0f;  // slab covered by the label, mm (slice heights)
  float zTop = 0.0f;
  int32_t angle = 0;                        // rotation of the text, degrees
  MSliceLayer textLayer;                    // the text's contours, in pixel coordinates once placed
  MSliceLayer frameLayer;                   // one closed 4-point polyline around the text
  char text[kLabelTextSize];                // NUL-terminated; empty: the slot carries no label
  int32_t maskNumber = 0;                   // the mask the label belongs to, 1-based
  uint8_t mirrored = 0;                     // 1: the 3D text is mirrored
  std::unique_ptr<MTriangleMesh> textMesh;  // the placed 3D text; null until loaded
  float pixelSize = 0.0f;                   // mm per pixel of the placement points
  MFileName textStlFile;                    // temporary binary STL of the text; empty until made

  // Height 10 mm, gap 0.2, font "fnt_stl.fnx", everything else zero or empty.
  MLabelFont();
  // Removes the temporary STL file from disk.
  ~MLabelFont();
  MLabelFont(const MLabelFont&) = delete;
  MLabelFont& operator=(const MLabelFont&) = delete;

  bool HasText() const { return text[0] != '\0'; }
  // Characters of the text before its NUL, at most kLabelTextSize − 1.
  int32_t TextLength() const;
  // Copies up to kLabelTextSize − 1 characters of `value` (null: empty).
  void SetText(const char* value);

  // Zeroes the placement points, heights, angle, maskNumber, mirrored and pixelSize, empties
  // the text and both layers (their boxes too), deletes the text mesh and removes the
  // temporary STL. Height, widthFactor and fontFile stay.
  void Clear();
  // Deletes the temporary STL file and empties its name, when the name is set.
  void RemoveTextFile();

  // --- Stored form -----------------------------------------------------------------------

  // Bytes of this slot in a label section: 4 for an empty text, else 4 + L + 178.
  uint32_t GetSlotSize() const;
  // Writes the slot at the file's position → false when a write falls short.
  bool Write(MBinaryFile& file) const;
  // Reads one slot: Clear first; L = 0 is an empty slot → true. False, with the record cleared
  // again and `error` saying why, when the slot is cut short, its length is negative or longer
  // than the text buffer holds, the text does not end at its NUL, or the font file name is not
  // NUL-terminated or not a plain file name (GlyphFont.h).
  bool Read(MBinaryFile& file, MString& error);

  // --- Placement ---------------------------------------------------------------------------

  // The label's box in image units: the placement points divided by 120 (truncated toward
  // zero) and ordered so that min ≤ max, then widened by h = height / scale (truncated) on the
  // side the text grows to: angle 0 maxY + h, 90 minX − h, 180 minY − h, 270 maxX + h, any
  // other angle all four sides. Every value is kept within 0 … 65535; a scale that is not
  // positive and finite widens nothing.
  void GetLabelBox(uint16_t& minX, uint16_t& minY, uint16_t& maxX, uint16_t& maxY,
                   float scale) const;
  // With the effective flag (mirrored, inverted when toggle is set) at 1 and a text mesh:
  // mirrors the mesh in x about its box centre, or in y for the angles 90 and 270 (centre
  // (min + max) / 2 truncated toward zero). Otherwise nothing happens.
  void Mirror(bool toggle);

  // --- Text geometry ----------------------------------------------------------------------------

  // Builds the temporary text STL: the glyph of every character of `text` from the font
  // file, side by side from x = 0, each advance the letter gap (10000 × height × widthFactor
  // units) plus the width of the last glyph read; characters without glyph are laid out as
  // spaces. → true once the file is complete. False for an empty text (no message); with
  // "No font file found : %s, No labels available !" when the font file cannot be opened;
  // with "Cannot Create STL Text file : %s" when the STL cannot be created or written; with a
  // warning naming the font file when it is damaged. A failure leaves no STL behind.
  bool CreateTextStl(const char* value);
  // Makes the text STL when there is none, cuts it at height 1 (one unit above its base) and
  // appends each closed loop of the cut to the text layer as a closed polyline; the frame
  // layer becomes one closed polyline around the text layer's box, 2 mm larger on every side.
  // → true. False when the STL cannot be made, or cannot be read ("Cannot Open STL Text : %s");
  // the layers are then as they were.
  bool BuildTextContours(const char* value);
  // Makes the text STL when there is none and reads it into a new text mesh, which is scaled
  // so that its length runs from the first placement point to the second (mm through
  // pixelSize) and its height fills the slab, turned by the angle about z and moved with its
  // lowest corner onto the first placement point at zBottom. A mesh without extent in x or z
  // (a text without glyphs) is kept as read. → true. False when the STL cannot be made or read
  // ("Cannot Open STL Text : %s"); the text mesh is then null.
  bool LoadTextMesh(const char* value);
  // Places the text contours built by BuildTextContours: with L the distance between the
  // placement points (truncated) and W the width of the text layer, the layer is moved by the
  // first placement point, scaled by L / W about it and turned by the angle about it; then the
  // frame layer becomes the 4 corners of the placed layer's box. A text layer without
  // polylines is not moved. False when memory ran out for the frame (the frame is then as it
  // was).
  bool PlaceTextContours();
  // Makes the frame layer one closed 4-point polyline around `box` with margin m:
  // (min − m, min − m), (max + m, min − m), (max + m, max + m), (min − m, max + m), each value
  // kept within the int32 range → false, the frame unchanged, when memory ran out.
  bool SetFrame(const MSliceBox& box, int32_t m);
};
