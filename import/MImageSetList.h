#pragma once
// Image sets: the images of an import that belong together (same patient, matrix, pixel size,
// orientation and gantry tilt) form one set, which becomes one series of image files named
// after the patient plus one patient file.
//
// MImageSetKey is what two images must share; MImageSetList collects the sets while the import
// walks its images and hands out each image's set index and number inside its set; the naming
// operations turn a set's patient name into file names that are safe on the disk: only ASCII
// letters, digits and a few marks stay, everything else becomes a blank, white space is trimmed
// at both ends, and a name that cleans to nothing becomes "Patient" (never a hidden ".000").
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class MImageFile;

class MImageSetKey {
 public:
  static constexpr uint16_t kMaxOrientation = 3;
  static constexpr uint16_t kMaxPatient = 79;

  // Zero numbers, empty texts.
  MImageSetKey() = default;
  explicit MImageSetKey(const MImageFile& header) { SetFromHeader(header); }

  // X_SIZE, Y_SIZE, PIXEL_SIZE, PATIENT_ORIENTATION, PATIENT_NAME, GANTRY_TILT and SLICE_POS of
  // the header; an unset field gives 0 or an empty text.
  void SetFromHeader(const MImageFile& header);
  // Both sizes, pixel size, orientation, patient and gantry tilt equal (numbers exactly, texts
  // character by character); the slice position is not compared.
  bool Equal(const MImageSetKey& other) const;
  bool Differs(const MImageSetKey& other) const { return !Equal(other); }

  uint16_t horizontalSize = 0;
  uint16_t verticalSize = 0;
  float pixelSize = 0.0f;
  MString orientation;
  MString patient;
  float gantryTilt = 0.0f;
  float slicePosition = 0.0f;
};

// True when the texts differ in any character.
bool StringsDiffer(const char* a, const char* b);

struct MImageSet {
  MImageSetKey key;
  std::vector<float> slicePositions;
  uint32_t imageCount = 0;

  // False when an equal position is listed already; otherwise appends it.
  bool AddSlicePosition(float position);
};

class MImageSetList {
 public:
  // The first set whose key equals `key` gives its index and its image count as the image
  // number, and counts one more image; without one a new set (count 1) is appended with index
  // = the former number of sets and image number 0.
  void FindOrAdd(const MImageSetKey& key, uint32_t& setIndex, uint32_t& imageNumber);

  uint32_t GetCount() const { return static_cast<uint32_t>(sets_.size()); }
  // Set i, null outside the list.
  const MImageSet* GetAt(uint32_t i) const { return i < sets_.size() ? &sets_[i] : nullptr; }

  // "<cleaned name>.<number, at least 3 digits>", marks "$%'-_@~!()" → false, name unchanged,
  // for an index outside the list.
  bool MakeImageFileName(uint32_t setIndex, uint32_t imageNumber, MString& name) const;
  // "<cleaned name>.pat" for set 0, "<cleaned name><index, at least 2 digits>.pat" for later
  // sets; marks "&$%'-_@~!()".
  bool MakePatientFileName(uint32_t setIndex, MString& name) const;
  // The set's patient text, "Patient" when it is empty, trimmed of white space at both ends.
  bool GetPatientLabel(uint32_t setIndex, MString& name) const;

  // The same names from a given patient text (a renamed group keeps its numbers).
  static MString ImageFileNameOf(const char* patient, uint32_t imageNumber);
  static MString PatientFileNameOf(const char* patient, uint32_t setIndex);
  // The patient text cleaned as for the patient file name, without a suffix.
  static MString PatientFileBase(const char* patient);

  // The cleaning of the file names: each character outside ASCII letters, digits and `marks`
  // becomes a blank, ASCII white space is trimmed at both ends; empty gives "Patient".
  static MString CleanPatientName(const char* patient, const char* marks);

 private:
  std::vector<MImageSet> sets_;
};
