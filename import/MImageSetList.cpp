/*
 * Groups imported images into sets and derives file names and labels from each set's patient text.
 * A key is filled from an image header, FindOrAdd matches it against the known sets and hands out
 * a set index and an image number, and the naming methods later look the set up by that index.
 * Sets are only ever appended, so an index stays valid for the life of the list.
 */
#include "import/MImageSetList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/MImageFile.h"

namespace {

constexpr const char* kNoPatient = "Patient";
constexpr const char* kImageMarks = "$%'-_@~!()";
// Differs from the image marks only by the ampersand. Neither list has a dot, slash or backslash,
// so a cleaned name adds no path separator and the only dot in a file name is that of the suffix.
constexpr const char* kPatientMarks = "&$%'-_@~!()";

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsKept(char c, const char* marks) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // strchr also finds the terminator of the marks, so a zero character has to be excluded first.
  return c != '\0' && std::strchr(marks, c) != nullptr;
}

std::string TrimmedAscii(std::string text) {
  size_t first = 0;
  while (first < text.size() && IsAsciiSpace(text[first])) ++first;
  // The end stops at the start, so a text of nothing but white space yields an empty string.
  size_t last = text.size();
  while (last > first && IsAsciiSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

void AssignCut(MString& target, const char* text, uint16_t maximum) {
  // The text is passed as an argument with a precision, so percent signs in it stay literal.
  target.Format("%.*s", int(maximum), text);
}

}  // namespace

void MImageSetKey::SetFromHeader(const MImageFile& header) {
  // Reset first because the results of the gets are ignored and the key may hold values of an
  // earlier image.
  horizontalSize = 0;
  verticalSize = 0;
  pixelSize = 0.0f;
  gantryTilt = 0.0f;
  slicePosition = 0.0f;
  header.GetUShort(MImageFile::kXSize, horizontalSize);
  header.GetUShort(MImageFile::kYSize, verticalSize);
  header.GetFloat(MImageFile::kPixelSize, pixelSize);
  header.GetFloat(MImageFile::kGantryTilt, gantryTilt);
  header.GetFloat(MImageFile::kSlicePos, slicePosition);
  char text[MFieldValue::kTextSize];
  header.GetString(MImageFile::kPatientOrientation, text);
  AssignCut(orientation, text, kMaxOrientation);
  header.GetString(MImageFile::kPatientName, text);
  AssignCut(patient, text, kMaxPatient);
}

// Floats are compared without tolerance, so pixel sizes 0.5 and 0.5000001 make two sets. Patient
// names were cut to 79 characters, so names that differ only beyond that count as equal.
bool MImageSetKey::Equal(const MImageSetKey& other) const {
  return horizontalSize == other.horizontalSize && verticalSize == other.verticalSize &&
         pixelSize == other.pixelSize && !StringsDiffer(orientation, other.orientation) &&
         !StringsDiffer(patient, other.patient) && gantryTilt == other.gantryTilt;
}

bool StringsDiffer(const char* a, const char* b) { return std::strcmp(a, b) != 0; }

// FindOrAdd does not fill this list; the caller records positions itself.
bool MImageSet::AddSlicePosition(float position) {
  if (std::find(slicePositions.begin(), slicePositions.end(), position) != slicePositions.end())
    return false;
  slicePositions.push_back(position);
  return true;
}

void MImageSetList::FindOrAdd(const MImageSetKey& key, uint32_t& setIndex, uint32_t& imageNumber) {
  for (size_t i = 0; i < sets_.size(); ++i) {
    if (!sets_[i].key.Equal(key)) continue;
    setIndex = static_cast<uint32_t>(i);
    // The count before the increment is the number: a set with 3 images, numbered 0 to 2, gives 3
    // and then counts 4.
    imageNumber = sets_[i].imageCount++;
    return;
  }
  MImageSet set;
  set.key = key;
  set.imageCount = 1;
  // Appending may move the sets in memory, so a pointer from GetAt must not be kept across this
  // call.
  sets_.push_back(std::move(set));
  setIndex = static_cast<uint32_t>(sets_.size() - 1);
  imageNumber = 0;
}

MString MImageSetList::CleanPatientName(const char* patient, const char* marks) {
  std::string text = patient == nullptr ? "" : patient;
  for (char& c : text) {
    if (!IsKept(c, marks)) c = ' ';
  }
  // Trimming follows the replacement so that blanks made from dropped characters go too:
  // "^Doe^John" becomes " Doe John" and then "Doe John".
  text = TrimmedAscii(std::move(text));
  MString name;
  name = text.empty() ? kNoPatient : text.c_str();
  return name;
}

MString MImageSetList::ImageFileNameOf(const char* patient, uint32_t imageNumber) {
  MString name;
  // Patient "Doe^John" with number 7 gives "Doe John.007"; number 1000 simply takes four digits.
  name.Format("%s.%03u", CleanPatientName(patient, kImageMarks).c_str(), imageNumber);
  return name;
}

MString MImageSetList::PatientFileNameOf(const char* patient, uint32_t setIndex) {
  const MString clean = CleanPatientName(patient, kPatientMarks);
  MString name;
  // The index counts over the whole list, not per patient: "Doe" as set 0 gives "Doe.pat", and
  // "Smith" as set 2 gives "Smith02.pat".
  if (setIndex == 0)
    name.Format("%s.pat", clean.c_str());
  else
    name.Format("%s%02u.pat", clean.c_str(), setIndex);
  return name;
}

MString MImageSetList::PatientFileBase(const char* patient) {
  return CleanPatientName(patient, kPatientMarks);
}

bool MImageSetList::MakeImageFileName(uint32_t setIndex, uint32_t imageNumber,
                                      MString& name) const {
  if (setIndex >= sets_.size()) return false;
  name = ImageFileNameOf(sets_[setIndex].key.patient, imageNumber);
  return true;
}

bool MImageSetList::MakePatientFileName(uint32_t setIndex, MString& name) const {
  if (setIndex >= sets_.size()) return false;
  name = PatientFileNameOf(sets_[setIndex].key.patient, setIndex);
  return true;
}

bool MImageSetList::GetPatientLabel(uint32_t setIndex, MString& name) const {
  if (setIndex >= sets_.size()) return false;
  const char* patient = sets_[setIndex].key.patient;
  // The label is trimmed but not cleaned, so "Doe^John" keeps its caret here, unlike in the file
  // names.
  const std::string label = TrimmedAscii(*patient == '\0' ? kNoPatient : patient);
  name = label.c_str();
  return true;
}
