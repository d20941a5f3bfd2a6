/*
 * Keeps a project's data in memory: its image files in slice order, the geometry and patient
 * texts, the grey volume with its masks, and the entries of its object files. AddImageFile sorts
 * files in by slice position and takes the series values from the first one. ReadImages then
 * checks the headers again, fills the volume and builds its tilt tables, while SetGantryTilt and
 * ReloadImages move the pixels into the tilted layout. imageFiles_ and slicePositions_ run in
 * parallel, index for index. File names are stored without a directory and resolved through path_,
 * so path_ has to be set before files are read or lists cleared.
 */
#include "project/MProjectData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskThreshold.h"
#include "foundation/OrientationCode.h"
#include "project/ProjectFileNames.h"
#include "scene/MGreyWindow12.h"
#include "surface/files/MaskExport.h"

namespace {

// One pointer for the whole process, null until a caller installs something; without it
// VerifyImageFiles leaves out duplicates without showing them.
ProjectQuestions* installedQuestions = nullptr;

// Columns whose row length (rounded up to a multiple of 4) still fits 16 bits.
constexpr uint16_t kMaxColumns = 65532;

}  // namespace

// Six decimals are written, so 12.5 gives "12.500000".
MString DuplicatePositionText(float position) {
  // to_chars writes no locale's separator; a value that does not fit is shown as nothing.
  char text[64];
  // to_chars writes no terminator, so one byte of the buffer is held back for it.
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text - 1, double(position), std::chars_format::fixed, 6);
  *(end.ec == std::errc() ? end.ptr : text) = '\0';
  MString shown;
  shown = text;
  return shown;
}

// Hands back the former pointer so that a caller can restore it afterwards; null uninstalls.
ProjectQuestions* SetProjectQuestions(ProjectQuestions* questions) {
  ProjectQuestions* previous = installedQuestions;
  installedQuestions = questions;
  return previous;
}

ProjectQuestions* CurrentProjectQuestions() { return installedQuestions; }

// The values read from one image file's header. The has flags tell a missing field from a stored
// 0, and a missing size leaves columns or rows at 0, which VerifyImageFiles rejects.
struct MProjectData::ImageHeader {
  float position = 0.0f;
  uint16_t columns = 0;
  uint16_t rows = 0;
  float tilt = 0.0f;
  float sliceDistance = 0.0f;
  float pixelSize = 0.0f;
  bool hasTilt = false, hasSliceDistance = false, hasPixelSize = false;
  char orientation[128] = {};
  char patientName[MHeaderFile::kTypeSize * 8] = {};
  char institute[MHeaderFile::kTypeSize * 8] = {};
};

MProjectData::MProjectData() {
  // Covers the full 12-bit grey range, 0 to 4095.
  if (MGreyWindow12* window = greyWindow_.Get()) window->SetRange(0, 4095);
}

// Runs while path_ is still alive, which the removal of empty reserved files in ClearLists depends
// on.
MProjectData::~MProjectData() { Clear(); }

// Leaves obsoleteFiles_ alone; Clear empties that list as well.
void MProjectData::ClearLists() {
  stlFiles_.clear();
  segmentFiles_.clear();
  externalFiles_.clear();
  polylineFiles_.clear();
  objects_.clear();
  imageFiles_.clear();
  slicePositions_.clear();
  currentSegment_ = currentExternal_ = currentPolyline_ = kNone;
  // A reserved file is still empty when its entry was never written.
  for (const MString& name : reservedFiles_) {
    // Resolved against the present path_, so the lists must be cleared before the project gets
    // another path.
    const MFileName file = PathOf(name.c_str());
    if (file.GetFileSize() == 0) file.Remove();
  }
  reservedFiles_.clear();
}

void MProjectData::Clear() {
  ClearLists();
  obsoleteFiles_.clear();
}

// Copies the descriptive data but no pixels or masks: both handles are released, and the images
// have to be read again. Without withImages the image lists of this project stay as they were.
void MProjectData::CopyFrom(MProjectData& other, bool withImages) {
  // Released first so that the values go into a new record and not into one that a volume or an
  // export series may still hold.
  geometry_.Release();
  if (MGeometryRecord* mine = geometry_.Get()) *mine = other.Geometry();
  greyWindow_ = other.greyWindow_;
  contrastLow = other.contrastLow;
  contrastHigh = other.contrastHigh;
  storedLow = other.storedLow;
  storedHigh = other.storedHigh;
  tiltApplied = other.tiltApplied;
  spare = other.spare;
  institute_ = other.institute_;
  patientName_ = other.patientName_;
  path_ = other.path_;
  volume_.Release();
  segmentation_.Release();
  if (withImages) {
    slicePositions_ = other.slicePositions_;
    imageFiles_ = other.imageFiles_;
  }
}

// Passes on the handles and the bare image names, which the receiver has to combine with the
// directory; the directory already ends in '/', or is empty without a project path.
bool MProjectData::GetSeriesInfo(MMaskExportSeries& series) {
  series.geometry = geometry_;
  series.patientName = patientName_;
  series.institute = institute_;
  series.volume = volume_;
  series.directory = GetDirectory().c_str();
  series.imageNames = imageFiles_;
  return true;
}

// Gives a reference in every case, so callers need no null check; the fallback is one static
// record for the process and belongs to no project.
MGeometryRecord& MProjectData::Geometry() {
  static MGeometryRecord fallback;
  MGeometryRecord* record = geometry_.Get();
  return record != nullptr ? *record : fallback;
}

// Looks without creating: the result is null until ReadImages has made the volume through
// volume_.Get(), so each caller has to test it.
MImageVolume* MProjectData::FindVolume() const {
  const MShared<MImageVolume>* body = volume_.GetPtr();
  return body != nullptr ? const_cast<MImageVolume*>(&body->GetPayload()) : nullptr;
}

// The same lookup for the masks, null when the project has none.
MSegmentation* MProjectData::FindSegmentation() const {
  const MShared<MSegmentation>* body = segmentation_.GetPtr();
  return body != nullptr ? const_cast<MSegmentation*>(&body->GetPayload()) : nullptr;
}

std::string MProjectData::GetDirectory() const {
  // Without this an unset path would end up as "/", and names would resolve against the root.
  if (path_.IsEmpty()) return std::string();
  std::string directory = path_.GetDirectoryPath(true);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// A null name gives the directory itself; without a project path the name stays relative to the
// working directory.
MFileName MProjectData::PathOf(const char* name) const {
  return MFileName((GetDirectory() + (name != nullptr ? name : "")).c_str());
}

bool MProjectData::SetGantryTilt(float angle) {
  // At 90 degrees the cosine used for the tilted slice distance reaches 0, so the angle must stay
  // strictly below that on both sides.
  if (!std::isfinite(angle) || std::fabs(angle) >= 90.0f) return false;
  // The sign of the angle selects the layout: 15 gives 1, -15 gives -1, and 0 counts as 1.
  const int32_t direction = angle >= 0.0f ? 1 : -1;
  MImageVolume* volume = FindVolume();
  MSegmentation* segmentation = FindSegmentation();
  // Both go back to the untilted layout with the tables they were corrected with, the tables
  // are rebuilt for the new angle, and both move into the new layout.
  if (segmentation != nullptr && segmentation->GetTiltState() != 0 &&
      !segmentation->ApplyTiltCorrection(segmentation->GetTiltTables(), 0))
    return false;
  if (volume != nullptr && volume->GetTiltState() != 0 && !volume->ApplyTiltCorrection(0))
    return false;
  // Kept for the failure paths below, since CorrectGantryTilt takes no angle and the new one must
  // be in the geometry before it runs.
  const float previous = Geometry().gantryTilt;
  Geometry().gantryTilt = angle;
  // Without loaded pixels there is nothing to move; the angle is only recorded and marked as
  // applied.
  if (volume != nullptr && volume->HasRuns()) {
    if (!volume->CorrectGantryTilt() || !volume->ApplyTiltCorrection(direction)) {
      Geometry().gantryTilt = previous;
      volume->ApplyTiltCorrection(0);
      return false;
    }
    // The masks use the volume's own tables, so that mask and image pixels shift by the same
    // amounts and stay aligned.
    if (segmentation != nullptr && segmentation->HasSlices() &&
        !segmentation->ApplyTiltCorrection(volume->GetTiltTables(), direction)) {
      // A volume in the tilted layout beside masks that could not follow would no longer match
      // them, so the volume goes back too.
      volume->ApplyTiltCorrection(0);
      Geometry().gantryTilt = previous;
      return false;
    }
  }
  tiltApplied = 1;
  return true;
}

// --- Image files ------------------------------------------------------------------------

bool MProjectData::ReadImageHeaderOf(const MFileName& file, ImageHeader& header) const {
  if (!IsRegularFile(file.GetPath())) return false;
  MImageFile image;
  if (!image.Open(file, MBinaryFile::ModeRead)) return false;
  // The slice position is the one field a file cannot do without: it is the sorting key, and a NaN
  // would break the comparisons that order the slices.
  const bool read = image.ReadImageHeader() != MHeaderFile::kReadFailed &&
                    image.GetFloat(MImageFile::kSlicePos, header.position) &&
                    std::isfinite(header.position);
  if (read) {
    image.GetUShort(MImageFile::kXSize, header.columns);
    image.GetUShort(MImageFile::kYSize, header.rows);
    header.hasTilt = image.GetFloat(MImageFile::kGantryTilt, header.tilt);
    header.hasSliceDistance = image.GetFloat(MImageFile::kSliceDistance, header.sliceDistance);
    header.hasPixelSize = image.GetFloat(MImageFile::kPixelSize, header.pixelSize);
    image.GetString(MImageFile::kPatientOrientation, header.orientation);
    image.GetString(MImageFile::kPatientName, header.patientName);
    image.GetString(MImageFile::kInstitute, header.institute);
  }
  image.Close();
  return read;
}

// Called for the first file of a series only; later files do not change the geometry or the texts.
// A missing field takes its default silently, whereas an unusable value also brings a warning.
void MProjectData::TakeSeriesValues(const ImageHeader& header, const char* fileName) {
  MGeometryRecord& geometry = Geometry();
  float tilt = header.hasTilt ? header.tilt : 0.0f;
  if (!std::isfinite(tilt) || std::fabs(tilt) >= 90.0f) {
    WarningBox("The gantry tilt of %s is not usable; 0 is taken.", fileName);
    tilt = 0.0f;
  }
  float distance = header.hasSliceDistance ? header.sliceDistance : 1.0f;
  if (!std::isfinite(distance) || !(distance > 0.0f)) {
    WarningBox("The slice distance of %s is not usable; 1.0 is taken.", fileName);
    distance = 1.0f;
  }
  float pixel = header.hasPixelSize ? header.pixelSize : 1.0f;
  if (!std::isfinite(pixel) || !(pixel > 0.0f)) {
    WarningBox("The pixel size of %s is not usable; 1.0 is taken.", fileName);
    pixel = 1.0f;
  }
  geometry.gantryTilt = tilt;
  geometry.sliceSpacing = distance;
  geometry.pixelSize = pixel;
  // The slice distance times the cosine of the tilt: a distance of 2.0 at 60 degrees gives 1.0.
  geometry.tiltedSliceDistance =
      static_cast<float>(distance * std::cos(tilt * 3.14159265359 / 180.0));
  // XXX stays in place when the header's code is not exactly three characters long or is not
  // usable after conversion to upper case.
  char code[4] = {'X', 'X', 'X', '\0'};
  if (std::strlen(header.orientation) == 3) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (int i = 0; i < 3; ++i)
      code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(header.orientation[i])));
    if (!OrientationIsUsable(code)) std::memcpy(code, "XXX", 4);
  }
  std::memcpy(geometry.orientation, code, 4);
  patientName_ = header.patientName;
  patientName_.Truncate(kMaxHeaderText);
  institute_ = header.institute;
  institute_.Truncate(kMaxHeaderText);
}

// Sets name to the bare name of the copy, as imageFiles_ expects; name is left unchanged on
// failure.
bool MProjectData::CopyIntoProject(const MFileName& file, MString& name) {
  MFileName copy;
  const std::string directory = GetDirectory();
  copy.MakeTempName(directory.empty() ? "." : directory.c_str(), "Image", ".img",
                    MFileName::kSharedCounter);
  if (copy.IsEmpty()) return false;
  if (!copy.CopyFrom(file)) {
    // Removes whatever a failed copy left under the new name.
    copy.Remove();
    return false;
  }
  name = copy.GetNameWithExtension();
  return true;
}

// Keeps the list in ascending slice position. Returns false when the list is full, the header has
// no usable position or the file cannot be copied into the project directory.
bool MProjectData::AddImageFile(const MFileName& file, int32_t* index, bool replace) {
  ImageHeader header;
  if (imageFiles_.size() >= kMaxImages || !ReadImageHeaderOf(file, header)) return false;
  if (slicePositions_.size() != imageFiles_.size()) slicePositions_.resize(imageFiles_.size());
  uint32_t at = 0;
  // Finds the insertion index. With positions 0, 5, 10 and a new file at 5, replace removes the
  // old 5 and the new file takes index 1; without replace it also goes to index 1, ahead of the
  // old one. Positions are compared exactly, with no tolerance.
  while (at < slicePositions_.size()) {
    if (header.position == slicePositions_[at]) {
      if (!replace) break;
      RemoveImageAt(at);
      // The index is not advanced, because the next image has just moved into this place.
      continue;
    }
    if (header.position < slicePositions_[at]) break;
    ++at;
  }
  MString name;
  // A file already in the project directory is listed under its own name; others are copied in
  // first.
  const bool inside = file.Compare(path_, MFileName::kDrive | MFileName::kDirectory);
  if (inside) {
    name = file.GetNameWithExtension();
  } else if (!CopyIntoProject(file, name)) {
    return false;
  }
  // Must come before the insertion, as the empty list marks the first image. Replacing the only
  // image therefore takes the series values anew.
  if (imageFiles_.empty()) TakeSeriesValues(header, file.GetPath());
  imageFiles_.insert(imageFiles_.begin() + at, name);
  slicePositions_.insert(slicePositions_.begin() + at, header.position);
  if (index != nullptr) *index = static_cast<int32_t>(at);
  return true;
}

// Compares names without their directories and removes the first match only.
bool MProjectData::RemoveImageFile(const MFileName& file) {
  const std::string wanted = file.GetNameWithExtension();
  for (uint32_t i = 0; i < imageFiles_.size(); ++i)
    if (MFileName::ComparePart(imageFiles_[i].c_str(), wanted.c_str(), 0)) return RemoveImageAt(i);
  return false;
}

// Drops the list entry; the file itself stays on disk. The second check allows for a position list
// that is shorter than the name list.
bool MProjectData::RemoveImageAt(uint32_t index) {
  if (index >= imageFiles_.size()) return false;
  imageFiles_.erase(imageFiles_.begin() + index);
  if (index < slicePositions_.size()) slicePositions_.erase(slicePositions_.begin() + index);
  return true;
}

// Rebuilds both lists from the headers on disk. The first usable file fixes the size, and files of
// another size are recorded as missing just like unreadable ones. Returns true even when nothing
// is left, so the caller has to look at the list.
bool MProjectData::VerifyImageFiles() {
  if (imageFiles_.empty()) return true;
  // Ties a name to its position so that one sort orders both lists.
  struct Kept {
    MString name;
    float position;
  };
  std::vector<Kept> kept;
  std::vector<DuplicateImage> duplicates;
  uint16_t columns = 0, rows = 0;
  ProgressBeginStep(0, static_cast<double>(imageFiles_.size()), "Verifying image files");
  for (uint32_t i = 0; i < imageFiles_.size(); ++i) {
    ImageHeader header;
    const MString& name = imageFiles_[i];
    // Rows are padded to a multiple of 4, and 65533 columns or more would round up to 65536, which
    // becomes 0 in 16 bits.
    const bool readable = ReadImageHeaderOf(PathOf(name.c_str()), header) && header.columns != 0 &&
                          header.columns <= kMaxColumns && header.rows != 0 &&
                          (kept.empty() || (header.columns == columns && header.rows == rows));
    if (!readable) {
      missingFiles_.push_back(name);
    } else if (std::any_of(kept.begin(), kept.end(),
                           [&](const Kept& k) { return k.position == header.position; })) {
      // Of several files at one position, the first in the list is kept.
      duplicates.push_back({name, header.position});
    } else {
      if (kept.empty()) {
        columns = header.columns;
        rows = header.rows;
      }
      kept.push_back({name, header.position});
    }
    ProgressSetPosition(i + 1);
  }
  ProgressEndStep();
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Kept& a, const Kept& b) { return a.position < b.position; });
  imageFiles_.clear();
  slicePositions_.clear();
  for (const Kept& k : kept) {
    imageFiles_.push_back(k.name);
    slicePositions_.push_back(k.position);
  }
  if (!duplicates.empty() && installedQuestions != nullptr)
    installedQuestions->ShowDuplicateImages(duplicates);
  return true;
}

// Loads one file into slice `slice` of the volume. It may fail after setting position or some of
// the rows; ReadImages then frees the volume and starts over.
bool MProjectData::ReadImagePixels(uint16_t slice, const MFileName& file, uint16_t rows,
                                   float& position) {
  MImageVolume* volume = FindVolume();
  MGreyWindow12* window = greyWindow_.Get();
  if (volume == nullptr || window == nullptr || !IsRegularFile(file.GetPath())) return false;
  MImageFile image;
  MCompressedImage pixels;
  if (!image.Open(file, MBinaryFile::ModeRead) ||
      image.ReadImageHeader() == MHeaderFile::kReadFailed ||
      !image.GetFloat(MImageFile::kSlicePos, position) || !std::isfinite(position) ||
      !image.ReadImage(pixels))
    return false;
  image.Close();
  // The volume's row length is padded, so an image may be narrower than it but not wider.
  if (pixels.GetRows() != rows || pixels.GetColumns() > volume->GetSize(0)) return false;
  for (uint16_t r = 0; r < rows; ++r) {
    // first above last denotes an empty run, which is what a row without values passes on.
    uint16_t first = 1, last = 0;
    const uint16_t* values = nullptr;
    // A compressed image supplies just its stored run of each row; a plain one supplies the whole
    // row, from 0 to columns - 1.
    if (pixels.GetCompression() == 1) {
      values = pixels.GetRowValues(r, first, last);
    } else if (MImage16* plain = pixels.GetPlain(); plain != nullptr && plain->GetPixels()) {
      values = plain->GetPixels() + static_cast<uint32_t>(r) * plain->GetColumns();
      first = 0;
      last = static_cast<uint16_t>(plain->GetColumns() - 1);
    }
    // Moves from the start of the row to the first value of the run.
    if (values != nullptr) values += first;
    // Rows are stored in reverse order: with 512 rows, file row 0 goes to volume row 511.
    if (volume->SetRun(static_cast<uint16_t>(rows - 1 - r), slice, values, first, last, *window,
                       loadedLow, loadedHigh) < 0)
      return false;
  }
  return true;
}

// Repeats verification and reading until a pass succeeds for every file. Each pass with failed
// reads removes those names, so the list shrinks. The tilt tables are built here, but the pixels
// stay in the untilted layout.
bool MProjectData::ReadImages() {
  // Separates a project that lists no images, which succeeds, from one whose listed images all
  // proved unusable, which fails.
  const bool hadImages = !imageFiles_.empty();
  for (;;) {
    if (!VerifyImageFiles()) return false;
    if (imageFiles_.empty()) {
      if (!hadImages) return true;
      WarningBox("The project %s holds no readable image.", path_.GetPath());
      return false;
    }
    ImageHeader first;
    // The file changed after its verification; the next pass checks it again.
    if (!ReadImageHeaderOf(PathOf(imageFiles_[0].c_str()), first)) continue;
    // Rounds up to a multiple of 4: 510 columns give 512, and 512 stay 512. columns_ keeps the
    // unpadded number.
    const uint16_t rowLength = static_cast<uint16_t>((first.columns + 3u) & ~3u);
    columns_ = first.columns;
    MImageVolume* volume = volume_.Get();
    if (volume == nullptr) return false;
    const uint16_t count = static_cast<uint16_t>(imageFiles_.size());
    if (!volume->Create(rowLength, first.rows, count)) return false;
    slicePositions_.clear();
    // The limits start inverted, low above high, so that no real grey value is mistaken for a
    // limit already found.
    loadedLow = 4096;
    loadedHigh = 0;
    std::vector<uint32_t> failed;
    // A single image would give a range from 0 to 0, so 1 is used as its end.
    ProgressBeginStep(0, count > 1 ? count - 1 : 1, "Reading image files");
    for (uint16_t s = 0; s < count; ++s) {
      float position = 0.0f;
      if (!ReadImagePixels(s, PathOf(imageFiles_[s].c_str()), first.rows, position)) {
        failed.push_back(s);
        position = 0.0f;
      }
      volume->SetSlicePosition(s, position);
      slicePositions_.push_back(position);
      ProgressSetPosition(s);
    }
    ProgressEndStep();
    if (!failed.empty()) {
      // Files that changed since they were verified: drop them and read the rest again.
      for (auto it = failed.rbegin(); it != failed.rend(); ++it) {
        // Goes from the last failure to the first: with 2 and 5 failed, removing 5 first leaves
        // index 2 valid.
        missingFiles_.push_back(imageFiles_[*it]);
        RemoveImageAt(*it);
      }
      volume->FreeAll();
      continue;
    }
    // The volume needs the project's geometry, with its angle and distances, before the grid and
    // the tilt tables are built.
    volume->GetGeometry() = geometry_;
    if (!volume->BuildSliceGrid() || !volume->CorrectGantryTilt()) {
      volume->FreeAll();
      return false;
    }
    return true;
  }
}

// The masks stay loaded, and the volume object remains so that ReloadImages can ask it for its
// tilt state.
void MProjectData::UnloadImages() {
  if (imagesUnloaded_ != 0) return;
  if (MImageVolume* volume = FindVolume()) volume->Unload();
  imagesUnloaded_ = 1;
}

bool MProjectData::ReloadImages() {
  if (imagesUnloaded_ == 0) return true;
  MImageVolume* volume = FindVolume();
  if (volume == nullptr) return false;
  // Read before ReadImages creates the volume anew in the untilted layout; the masks are still in
  // this one.
  const int32_t state = volume->GetTiltState();
  if (!ReadImages()) return false;
  MSegmentation* segmentation = FindSegmentation();
  // A file dropped while re-reading changes the slice count: masks of 100 slices do not fit 99
  // images. The pixels are unloaded again, and imagesUnloaded_ stays set so that a later call
  // retries.
  if (segmentation != nullptr && segmentation->HasSlices() &&
      (segmentation->GetXSize() != volume->GetSize(0) ||
       segmentation->GetYSize() != volume->GetSize(1) ||
       segmentation->GetZSize() != volume->GetSize(2))) {
    volume->Unload();
    return false;
  }
  if (state != 0 && !volume->ApplyTiltCorrection(state)) {
    volume->Unload();
    return false;
  }
  imagesUnloaded_ = 0;
  return true;
}

// Returns false when volume, masks or grey window are absent; it does not reload unloaded images
// itself.
bool MProjectData::CalculateThresholds(uint16_t maskIndex, const uint8_t* skip,
                                       uint32_t skipCount) {
  MSegmentation* segmentation = FindSegmentation();
  MImageVolume* volume = FindVolume();
  MGreyWindow12* window = greyWindow_.Get();
  if (segmentation == nullptr || volume == nullptr || window == nullptr) return false;
  return ThresholdMask(*segmentation, maskIndex, *volume, *window, nullptr, skip, skipCount);
}

// --- Object-file entries ------------------------------------------------------------------

ObjectFileEntry& MProjectData::AppendEntry() {
  objects_.emplace_back();
  return objects_.back();
}

ObjectFileEntry& MProjectData::AppendEntryCopy(const ObjectFileEntry& entry) {
  objects_.push_back(entry);
  return objects_.back();
}

// Compares exactly, including case, and gives the first match or -1.
int32_t MProjectData::FindEntryByName(const char* name) const {
  if (name == nullptr) return -1;
  for (uint32_t i = 0; i < objects_.size(); ++i)
    if (std::strcmp(objects_[i].name.c_str(), name) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Compares object identity, not contents. Null gives -1 instead of matching the first entry
// without an object.
int32_t MProjectData::FindEntryByObject(const MDynBase* object) const {
  if (object == nullptr) return -1;
  for (uint32_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].object.GetObject() == object) return static_cast<int32_t>(i);
  return -1;
}

// With keep the name goes to obsoleteFiles_ before the entry is erased; an entry without a name
// has nothing to remember. The file on disk is not touched here.
bool MProjectData::RemoveEntryAt(uint32_t index, bool keep) {
  if (index >= objects_.size()) return false;
  if (keep && objects_[index].name.GetLength() != 0) obsoleteFiles_.push_back(objects_[index].name);
  objects_.erase(objects_.begin() + index);
  return true;
}

// Returns false for an object that has no entry, and adds none.
bool MProjectData::MarkObjectChanged(const MDynBase* object) {
  const int32_t index = FindEntryByObject(object);
  if (index < 0) return false;
  objects_[static_cast<uint32_t>(index)].changed = true;
  return true;
}

bool MProjectData::RemoveObject(const MDynBase* object, bool keep) {
  const int32_t index = FindEntryByObject(object);
  return index >= 0 && RemoveEntryAt(static_cast<uint32_t>(index), keep);
}

// Entries whose object is null stay, since their class cannot be asked.
bool MProjectData::RemoveObjectsOfClass(const char* className, bool keep) {
  bool removed = false;
  for (uint32_t i = 0; i < objects_.size();) {
    const MDynBase* object = objects_[i].object.GetObject();
    if (object != nullptr && object->IsKindOfName(className)) {
      // The index stays put after a removal, as the next entry has moved into it.
      RemoveEntryAt(i, keep);
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

// Searches the five file lists and the object entries, case-sensitively; reserved and obsolete
// names are not looked at. The name must not be null.
bool MProjectData::IsListedName(const char* name) const {
  auto in = [name](const std::vector<MString>& list) {
    return std::any_of(list.begin(), list.end(), [name](const MString& listed) {
      return std::strcmp(listed.c_str(), name) == 0;
    });
  };
  if (in(imageFiles_) || in(segmentFiles_) || in(externalFiles_) || in(polylineFiles_) ||
      in(stlFiles_))
    return true;
  return std::any_of(objects_.begin(), objects_.end(), [name](const ObjectFileEntry& entry) {
    return std::strcmp(entry.name.c_str(), name) == 0;
  });
}
