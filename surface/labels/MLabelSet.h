#pragma once
// MLabelSet: the 16 label slots of a volume and the slot mask (bit i set: slot i holds a
// label), with the label section that stores them in a 3DD volume file or in a label file of
// its own.
//
// Label section (all numbers 32-bit little-endian):
//   "VERSION 1.20\n"
//   "FILE_TYPE QUORVANDEEL_LABEL_FILE\n"
//   int32 number of slots, written as 16
//   per slot the stored form of MLabelFont (MLabelFont.h)
// A standalone label file holds exactly one section.
//
// Readers trust nothing from the file: the header lines are bounded, the slot count must lie
// within the 16 slots, and each slot is checked as MLabelFont::Read says. A failed read gives
// false with `error` saying why; the slots read before the failure stay as read.
//
// A label belongs to mask n (0-based, bit 1 << n) when its maskNumber is n + 1.
#include <cstdint>

#include "foundation/MString.h"
#include "surface/labels/MLabelFont.h"

class MBinaryFile;

inline constexpr int32_t kLabelSlots = 16;
inline constexpr char kLabelSectionVersion[] = "1.20";
inline constexpr char kLabelFileType[] = "QUORVANDEEL_LABEL_FILE";

// A label box in image units; the empty box is (65535, 65535, 0, 0).
struct MLabelBox {
  uint16_t minX = 65535;
  uint16_t minY = 65535;
  uint16_t maxX = 0;
  uint16_t maxY = 0;
};

// What MLabelSet::CopySlot and MoveSlot report.
enum : int {
  kLabelCopied = 0,
  kLabelTargetInUse = 1,
  kLabelSourceFree = 2,
  kLabelContourCopyFailed = 3,
};

class MLabelSet {
 public:
  MLabelFont labels[kLabelSlots];
  uint32_t slotMask = 0;

  MLabelSet() = default;
  MLabelSet(const MLabelSet&) = delete;
  MLabelSet& operator=(const MLabelSet&) = delete;

  // --- Slots -------------------------------------------------------------------------------

  // 0 when slot 0 is free, else the first free slot; −1 when all 16 are used.
  int8_t FirstFreeSlot() const;
  // Bit i of the mask is clear. A slot number outside 0 … 15 counts as free, so that no loop
  // over the used slots reaches beyond the 16 records.
  bool IsSlotFree(int32_t i) const;
  // Sets bit i → that bit (0 for a slot number outside 0 … 15, nothing set).
  uint32_t MarkSlotUsed(int32_t i);
  // Clears bit i and the record.
  void FreeSlot(int32_t i);
  // Copy into free slot i from used slot j: the text, zBottom and zTop, the placement points,
  // maskNumber, mirrored and a deep copy of the text contours → kLabelCopied; kLabelTargetInUse,
  // kLabelSourceFree or kLabelContourCopyFailed (slot i then unchanged). Bit i is not set.
  int CopySlot(int32_t i, int32_t j);
  // The same, but slot i takes over slot j's text contours and also its pixelSize.
  int MoveSlot(int32_t i, int32_t j);
  // Copies into this set, compacted from slot 0, every used slot of `source` that belongs to
  // the lowest mask of `maskBits` (nothing when maskBits is 0): text, heights, placement
  // points, angle, both layers (deep copies), height, maskNumber, mirrored, widthFactor,
  // fontFile and pixelSize; the filled slots are marked used, the others left as they are.
  // False when a layer copy fails (the slot being filled is then freed) and for the set
  // itself as source.
  bool SelectByMask(uint32_t maskBits, const MLabelSet& source);
  // Over the used slots belonging to a mask of `maskBits`: the union of their label boxes
  // (MLabelFont::GetLabelBox with `scale`) and of their [zBottom, zTop]. Without such a slot:
  // the empty box, zMin the largest float and zMax its negative.
  void GetLayerRange(MLabelBox& box, float& zMin, float& zMax, float scale,
                     uint32_t maskBits) const;
  // The lowest zBottom and highest zTop over all used slots; the largest float and its
  // negative when there are none.
  void GetHeightRange(float& zMin, float& zMax) const;
  // MLabelFont::Mirror(toggle) on every slot that has a text mesh.
  void MirrorAll(bool toggle);

  // --- Label section ---------------------------------------------------------------------

  // Size of the section WriteSection writes: the two header lines, the count and every slot.
  uint32_t GetSectionSize() const;
  // Writes the section at the file's position → false when a write falls short.
  bool WriteSection(MBinaryFile& file) const;
  // Reads a section at the file's position. The version must begin with "1." and the file
  // type must be "QUORVANDEEL_LABEL_FILE"; a count below 1 is an empty section. Each slot i
  // below the count is read; a slot with text is marked used (an empty one free) and, with
  // buildText, gets its text contours (BuildTextContours) placed from the first placement
  // point towards the second: scaled to the length between them, turned by the angle about
  // the first point; its frame layer becomes the 4 corners of the placed contours' box.
  // Slots from the count on keep their state.
  bool ReadSection(MBinaryFile& file, bool buildText, MString& error);
  // Opens the file and reads one section with buildText set.
  bool ReadSectionFrom(const char* fileName, MString& error);
  // Writes the section as the label file `fileName`, which replaces a previous file only once
  // it is complete → false with `error` when the file cannot be created or written (a
  // previous file is then unchanged).
  bool SaveFile(const char* fileName, MString& error) const;
  // Reads a label file: the mask is cleared, the version must be exactly "1.20", and every
  // slot with text gets its 3D text mesh (MLabelFont::LoadTextMesh) and is marked used. False
  // when the file cannot be read or a text mesh cannot be made.
  bool LoadFile(const char* fileName, MString& error);
};

// Copies the placement points, zBottom and zTop, maskNumber and text of a's slot i into b's
// slot j.
void CopyLabelFields(const MLabelSet& a, MLabelSet& b, int32_t i, int32_t j);
