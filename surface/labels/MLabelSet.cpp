/*
 * Keeps the label records in step with a bit mask of used slots and stores them as a section of a
 * larger file or as a file of their own. Reading runs through ReadSectionHead and then slot by
 * slot through MLabelFont::Read; ReadSection can go on to flat text contours, LoadFile goes on to
 * 3D meshes. The copying methods share CopyCommonFields and CopyLayer and differ in what they
 * carry beyond these. CopySlot and MoveSlot leave the mask alone, so their caller has to mark the
 * target with MarkSlotUsed.
 */
#include "surface/labels/MLabelSet.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/MBinaryFile.h"
#include "platform/SaveFile.h"

namespace {

constexpr char kVersionTag[] = "VERSION";
constexpr char kFileTypeTag[] = "FILE_TYPE";
// Longest word a header line may carry (longer ones are refused, not cut).
constexpr int32_t kHeaderWordSize = 64;

bool IsValidSlot(int32_t i) { return i >= 0 && i < kLabelSlots; }

// The mask of the labels that `maskBits` selects: maskNumber n + 1 for bit n.
bool BelongsToMasks(int32_t maskNumber, uint32_t maskBits) {
  // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined. Mask number 3 tests bit 2, so it belongs to maskBits 0b0110.
  return maskNumber >= 1 && maskNumber <= 32 && ((maskBits >> (maskNumber - 1)) & 1u) != 0;
}

// The 1-based number of the lowest set bit; 0 for no bit.
int32_t LowestMaskNumber(uint32_t maskBits) {
  for (int32_t n = 0; n < 32; ++n)
    if ((maskBits >> n) & 1u) return n + 1;
  return 0;
}

// The two header lines as written.
int HeaderText(char* buffer, size_t size) {
  // With a null buffer and size 0, snprintf writes nothing and returns the length, so
  // GetSectionSize and WriteSection take it from the same format: 13 + 33 = 46 characters.
  return std::snprintf(buffer, size, "%s %s\n%s %s\n", kVersionTag, kLabelSectionVersion,
                       kFileTypeTag, kLabelFileType);
}

bool ReadByte(MBinaryFile& file, char& c) { return file.Read8(&c, 1) == 1; }

// Reads one header line: the tag, blanks, one word of at most kHeaderWordSize − 1 characters,
// blanks and the line end ("\n" or "\r\n") → false when the line is not of that form.
bool ReadHeaderLine(MBinaryFile& file, const char* tag, char (&word)[kHeaderWordSize]) {
  const int32_t tagLength = static_cast<int32_t>(std::strlen(tag));
  char read[16] = {};
  if (file.Read8(read, tagLength) != tagLength || std::memcmp(read, tag, size_t(tagLength)) != 0)
    return false;
  char c = 0;
  do {
    if (!ReadByte(file, c)) return false;
  } while (c == ' ' || c == '\t');
  int32_t length = 0;
  while (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
    // Leaves the last element for the terminator: 63 characters pass, a 64th is refused.
    if (length == kHeaderWordSize - 1) return false;
    word[length++] = c;
    if (!ReadByte(file, c)) return false;
  }
  word[length] = '\0';
  while (c == ' ' || c == '\t')
    if (!ReadByte(file, c)) return false;
  // A carriage return counts only as the first half of "\r\n"; alone it fails the test below, as
  // does an empty word.
  if (c == '\r' && !ReadByte(file, c)) return false;
  return length > 0 && c == '\n';
}

// Reads both header lines and the slot count; the file type must be the label file's →
// false with `error`. The version is left to the caller to judge.
bool ReadSectionHead(MBinaryFile& file, char (&version)[kHeaderWordSize], int32_t& count,
                     MString& error) {
  char type[kHeaderWordSize];
  if (!ReadHeaderLine(file, kVersionTag, version)) {
    error = "The label section does not begin with a VERSION line";
    return false;
  }
  if (!ReadHeaderLine(file, kFileTypeTag, type)) {
    error = "The label section has no FILE_TYPE line";
    return false;
  }
  if (std::strcmp(type, kLabelFileType) != 0) {
    error.Format("The label section's file type %s is not %s", type, kLabelFileType);
    return false;
  }
  if (file.Read32(&count, 1) != 1) {
    error = "The label section ends before its label count";
    return false;
  }
  // Only the upper bound is tested, because the callers' loops run zero times for a negative
  // count.
  if (count > kLabelSlots) {
    error.Format("The label section announces %d labels; it holds at most %d", count, kLabelSlots);
    return false;
  }
  return true;
}

// Copies the fields CopySlot and MoveSlot share.
void CopyCommonFields(const MLabelFont& from, MLabelFont& to) {
  to.SetText(from.text);
  to.zBottom = from.zBottom;
  to.zTop = from.zTop;
  to.startX = from.startX;
  to.startY = from.startY;
  to.endX = from.endX;
  to.endY = from.endY;
  to.maskNumber = from.maskNumber;
  to.mirrored = from.mirrored;
}

// A deep copy of the layer's polylines, box and height → false, target unchanged, when memory
// ran out.
bool CopyLayer(const MSliceLayer& from, MSliceLayer& to) {
  // The polylines go first, being the one step that can fail; box and height then never describe
  // contours that were not copied.
  if (!to.polylines.Copy(from.polylines)) return false;
  to.box = from.box;
  to.z = from.z;
  return true;
}

}  // namespace

// --- Slots -------------------------------------------------------------------------------------

int8_t MLabelSet::FirstFreeSlot() const {
  for (int8_t i = 0; i < kLabelSlots; ++i)
    if (IsSlotFree(i)) return i;
  return -1;
}

bool MLabelSet::IsSlotFree(int32_t i) const {
  return !IsValidSlot(i) || ((slotMask >> i) & 1u) == 0;
}

uint32_t MLabelSet::MarkSlotUsed(int32_t i) {
  if (!IsValidSlot(i)) return 0;
  const uint32_t bit = 1u << i;
  slotMask |= bit;
  return bit;
}

void MLabelSet::FreeSlot(int32_t i) {
  if (!IsValidSlot(i)) return;
  slotMask &= ~(1u << i);
  labels[i].Clear();
}

int MLabelSet::CopySlot(int32_t i, int32_t j) {
  // IsSlotFree answers true for a number out of range, hence the second test; for j the same
  // answer leads to kLabelSourceFree.
  if (!IsSlotFree(i) || !IsValidSlot(i)) return kLabelTargetInUse;
  if (IsSlotFree(j)) return kLabelSourceFree;
  if (!CopyLayer(labels[j].textLayer, labels[i].textLayer)) return kLabelContourCopyFailed;
  CopyCommonFields(labels[j], labels[i]);
  return kLabelCopied;
}

int MLabelSet::MoveSlot(int32_t i, int32_t j) {
  if (!IsSlotFree(i) || !IsValidSlot(i)) return kLabelTargetInUse;
  if (IsSlotFree(j)) return kLabelSourceFree;
  MSliceLayer& from = labels[j].textLayer;
  MSliceLayer& to = labels[i].textLayer;
  // The contours change owner without a deep copy, so no step here reports failure. Slot j keeps
  // its bit and its other fields until the caller frees it.
  to.polylines = std::move(from.polylines);
  to.box = from.box;
  to.z = from.z;
  CopyCommonFields(labels[j], labels[i]);
  labels[i].pixelSize = labels[j].pixelSize;
  return kLabelCopied;
}

bool MLabelSet::SelectByMask(uint32_t maskBits, const MLabelSet& source) {
  // FreeSlot below would clear records still to be read if source and target were the same set.
  if (&source == this) return false;
  const int32_t wanted = LowestMaskNumber(maskBits);
  if (wanted == 0) return true;
  int32_t next = 0;
  for (int32_t j = 0; j < kLabelSlots; ++j) {
    const MLabelFont& from = source.labels[j];
    if (source.IsSlotFree(j) || from.maskNumber != wanted) continue;
    // `next` never runs ahead of j, so it stays below 16. Used source slots 3 and 7 with the
    // wanted number land in 0 and 1, and whatever those held is dropped first.
    FreeSlot(next);
    MLabelFont& to = labels[next];
    if (!CopyLayer(from.textLayer, to.textLayer) || !CopyLayer(from.frameLayer, to.frameLayer)) {
      FreeSlot(next);
      return false;
    }
    CopyCommonFields(from, to);
    to.angle = from.angle;
    to.height = from.height;
    to.widthFactor = from.widthFactor;
    std::memcpy(to.fontFile, from.fontFile, sizeof to.fontFile);
    to.pixelSize = from.pixelSize;
    MarkSlotUsed(next);
    ++next;
  }
  return true;
}

void MLabelSet::GetLayerRange(MLabelBox& box, float& zMin, float& zMax, float scale,
                              uint32_t maskBits) const {
  box = MLabelBox();
  // Starting from reversed extremes lets the first matching label set both limits; without a match
  // zMin stays above zMax.
  zMin = FLT_MAX;
  zMax = -FLT_MAX;
  for (int32_t i = 0; i < kLabelSlots; ++i) {
    const MLabelFont& label = labels[i];
    if (IsSlotFree(i) || !BelongsToMasks(label.maskNumber, maskBits)) continue;
    MLabelBox own;
    label.GetLabelBox(own.minX, own.minY, own.maxX, own.maxY, scale);
    box.minX = std::min(box.minX, own.minX);
    box.minY = std::min(box.minY, own.minY);
    box.maxX = std::max(box.maxX, own.maxX);
    box.maxY = std::max(box.maxY, own.maxY);
    zMin = std::min(zMin, label.zBottom);
    zMax = std::max(zMax, label.zTop);
  }
}

void MLabelSet::GetHeightRange(float& zMin, float& zMax) const {
  zMin = FLT_MAX;
  zMax = -FLT_MAX;
  for (int32_t i = 0; i < kLabelSlots; ++i) {
    if (IsSlotFree(i)) continue;
    zMin = std::min(zMin, labels[i].zBottom);
    zMax = std::max(zMax, labels[i].zTop);
  }
}

void MLabelSet::MirrorAll(bool toggle) {
  // Goes by the mesh and not by the mask, so a slot marked free that has a mesh is mirrored as
  // well.
  for (MLabelFont& label : labels)
    if (label.textMesh) label.Mirror(toggle);
}

// --- Label section -------------------------------------------------------------------------

uint32_t MLabelSet::GetSectionSize() const {
  uint32_t size = static_cast<uint32_t>(HeaderText(nullptr, 0)) + 4u;
  // Free slots count too, since WriteSection writes all 16 records and a reader finds a slot by
  // its position alone.
  for (const MLabelFont& label : labels) size += label.GetSlotSize();
  return size;
}

bool MLabelSet::WriteSection(MBinaryFile& file) const {
  char header[128];
  const int length = HeaderText(header, sizeof header);
  int32_t count = kLabelSlots;
  if (file.Write8(header, length) != length || file.Write32(&count, 1) != 1) return false;
  for (const MLabelFont& label : labels)
    if (!label.Write(file)) return false;
  return true;
}

bool MLabelSet::ReadSection(MBinaryFile& file, bool buildText, MString& error) {
  char version[kHeaderWordSize];
  int32_t count = 0;
  if (!ReadSectionHead(file, version, count, error)) return false;
  // Any 1.x will do here, "1.0" as well as "1.20", whereas LoadFile insists on the exact version.
  if (std::strncmp(version, "1.", 2) != 0) {
    error.Format("The label section's version %s is not 1.x", version);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    MLabelFont& label = labels[i];
    MString why;
    const bool read = label.Read(file, why);
    // The bit is cleared whether or not the read succeeded, so a slot that failed counts as free.
    slotMask &= ~(1u << i);
    if (!read) {
      error.Format("Label %d of the label section: %s", i + 1, why.c_str());
      return false;
    }
    if (!label.HasText()) continue;
    // Marked before placing, so a slot whose contours cannot be placed still counts as used.
    MarkSlotUsed(i);
    if (buildText) {
      label.BuildTextContours(label.text);
      if (!label.PlaceTextContours()) {
        error.Format("Label %d of the label section cannot be placed: memory ran out", i + 1);
        return false;
      }
    }
  }
  return true;
}

bool MLabelSet::ReadSectionFrom(const char* fileName, MString& error) {
  MBinaryFile file;
  if (!file.OpenRead(MFileName(fileName))) {
    error.Format("The label file %s cannot be opened", fileName);
    return false;
  }
  return ReadSection(file, true, error);
}

bool MLabelSet::SaveFile(const char* fileName, MString& error) const {
  std::string why;
  const bool saved = vx::platform::SaveFile(
                         fileName, true,
                         [this](FILE* stream) {
                           MBinaryFile file;
                           file.Attach(stream);
                           return WriteSection(file);
                         },
                         why) == vx::platform::SaveResult::kSaved;
  // `error` is overwritten on success as well.
  error = why.c_str();
  return saved;
}

bool MLabelSet::LoadFile(const char* fileName, MString& error) {
  MBinaryFile file;
  if (!file.OpenRead(MFileName(fileName))) {
    error.Format("The label file %s cannot be opened", fileName);
    return false;
  }
  // Cleared once the file is open and before the header is judged: a wrong header leaves no used
  // slot, a file that cannot be opened leaves the mask as it was.
  slotMask = 0;
  char version[kHeaderWordSize];
  int32_t count = 0;
  if (!ReadSectionHead(file, version, count, error)) return false;
  if (std::strcmp(version, kLabelSectionVersion) != 0) {
    error.Format("The label file's version %s is not %s", version, kLabelSectionVersion);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    FreeSlot(i);
    MLabelFont& label = labels[i];
    MString why;
    if (!label.Read(file, why)) {
      error.Format("Label %d of the label file %s: %s", i + 1, fileName, why.c_str());
      return false;
    }
    if (!label.HasText()) continue;
    if (!label.LoadTextMesh(label.text)) {
      error.Format("The text of label %d of the label file %s cannot be made", i + 1, fileName);
      return false;
    }
    // Marked only when the mesh exists, unlike in ReadSection; a failed mesh leaves this slot
    // free.
    MarkSlotUsed(i);
  }
  return true;
}

void CopyLabelFields(const MLabelSet& a, MLabelSet& b, int32_t i, int32_t j) {
  // The same slot of the same set is skipped, which keeps SetText from being given its own buffer.
  // Neither mask nor contours are touched, so those of slot j may still belong to its earlier
  // text.
  if (!IsValidSlot(i) || !IsValidSlot(j) || (&a == &b && i == j)) return;
  const MLabelFont& from = a.labels[i];
  MLabelFont& to = b.labels[j];
  to.startX = from.startX;
  to.startY = from.startY;
  to.endX = from.endX;
  to.endY = from.endY;
  to.zBottom = from.zBottom;
  to.zTop = from.zTop;
  to.maskNumber = from.maskNumber;
  to.SetText(from.text);
}
