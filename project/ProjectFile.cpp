// The project file and its companion files: reading and writing of MProjectData.
//
// Project file: the chunk file's marker, then the sections "VEXORA" (header), "MIMAFL",
// "MSEGFL", "MIVOFL", "MEXTFL", "MPOLFL" and "MSTLFL", each version 2.1 holding one "DATA"
// chunk (major version 1) with the section's fields; chunks of the previous file that were
// not written again (other ids, other major versions) are carried over by the chunk file.
// Integers little-endian; a string is a u16 length and its characters.
//
// A project file is outside input: every section reader stays inside its DATA chunk, checks
// each count against the bytes left before it sizes anything, and every listed name is checked
// as one plain file-name component naming a regular file (ProjectFileNames.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MDynClass.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrientationCode.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskStorage.h"
#include "platform/FileSystem.h"
#include "objects/IVDeferredMesh.h"
#include "project/MProjectData.h"
#include "project/ProjectFileNames.h"
#include "scene/MGreyWindow12.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr uint32_t kProjectFileMissing = 61454;
constexpr uint32_t kProjectFileNotWritten = 61452;
constexpr uint32_t kStop = MB_ICONHAND | MB_OK;
constexpr const char* kPolylineClass = MLayerdBaseGlobal::kClassName;
constexpr const char* kImageProfileClass = "IVImageProfile";
constexpr uint32_t kReservedBytes = 32;

// --- Reading inside one DATA chunk -----------------------------------------------------------

// The DATA chunk of a section, with the position its fields end at.
class SectionReader {
 public:
  explicit SectionReader(MChunkFile& file) : file_(file) {}

  // Finds the section `id` (major 2) and reads its DATA header (id "DATA", major 1) inside it
  // → kRead; kAtEnd when the file has no such section; kDamaged when its DATA chunk is missing,
  // of another major version or reaches past the section.
  MChunkHeader::ReadResult Open(const char* id) {
    MChunkHeader wanted(id, MChunkHeader::kDefaultMajor, 0);
    const MChunkHeader* section = file_.FindChunk(nullptr, wanted, MChunkFile::kFindAny, true);
    if (section == nullptr) return MChunkHeader::kAtEnd;
    if (data_.ReadHeaderWithin(file_, wanted.GetEndPosition()) != MChunkHeader::kRead ||
        !data_.HasId("DATA") || data_.GetMajor() != 1)
      return MChunkHeader::kDamaged;
    end_ = data_.GetEndPosition();
    return MChunkHeader::kRead;
  }

  uint8_t Minor() const { return data_.GetMinor(); }
  // Bytes of the DATA chunk not read yet; 0 when the position is unknown.
  uint32_t Left() {
    const int32_t at = file_.Tell();
    return at >= 0 && at <= end_ ? static_cast<uint32_t>(end_ - at) : 0;
  }
  bool Bytes(void* to, uint32_t count) {
    return count <= Left() && (count == 0 || file_.Read8(static_cast<uint8_t*>(to), count) ==
                                                 static_cast<int32_t>(count));
  }
  bool U16(uint16_t& value) { return Left() >= 2 && file_.Read16(&value, 1) == 1; }
  bool U32(uint32_t& value) { return Left() >= 4 && file_.Read32(&value, 1) == 1; }
  bool F32(float& value) { return Left() >= 4 && file_.Read32(&value, 1) == 1; }
  // A string whose characters lie inside the chunk → false otherwise.
  bool Text(std::string& text) {
    uint16_t length = 0;
    if (!U16(length) || length > Left()) return false;
    text.assign(length, '\0');
    return Bytes(text.data(), length);
  }
  bool Skip(uint32_t count) {
    return count <= Left() && file_.Seek(file_.Tell() + static_cast<int32_t>(count), 0);
  }

 private:
  MChunkFile& file_;
  MChunkHeader data_;
  int64_t end_ = 0;
};

// --- Writing --------------------------------------------------------------------------------

bool PutText(MBinaryFile& file, const char* text) {
  const size_t length = std::strlen(text);
  if (length > 0xFFFF) return false;
  const uint16_t stored = static_cast<uint16_t>(length);
  return file.Write(&stored, 1, 2) == 1 &&
         (length == 0 ||
          file.Write(text, static_cast<int32_t>(length), 1) == static_cast<int32_t>(length));
}
bool PutU16(MBinaryFile& file, uint16_t value) { return file.Write(&value, 1, 2) == 1; }
bool PutU32(MBinaryFile& file, uint32_t value) { return file.Write(&value, 1, 4) == 1; }
bool PutF32(MBinaryFile& file, float value) { return file.Write(&value, 1, 4) == 1; }

// A section chunk (2.1) with its DATA chunk (1.minor), begun and ended around the fields.
class SectionWriter {
 public:
  SectionWriter(MChunkFile& file, const char* id, uint8_t minor)
      : file_(file),
        section_(id, MChunkHeader::kDefaultMajor, MChunkHeader::kDefaultMinor),
        data_("DATA", 1, minor) {}
  bool Begin() { return file_.BeginChunk(section_) && data_.WriteHeader(file_); }
  bool End() { return data_.EndChunk(file_) && file_.EndChunk(section_); }

 private:
  MChunkFile& file_;
  MChunkHeader section_;
  MChunkHeader data_;
};

bool IsPolylineDatabase(const ObjectFileEntry& entry) {
  const MDynBase* object = entry.object.GetObject();
  return object != nullptr && object->IsKindOfName(kPolylineClass);
}

bool IsStoredInObjectList(const ObjectFileEntry& entry) {
  const MDynBase* object = entry.object.GetObject();
  return object != nullptr && !object->IsKindOfName(kPolylineClass) &&
         !object->IsKindOfName(kImageProfileClass) && entry.externalMark == 0;
}

// Makes the data written to `path` durable: the file is synced by its writer; its directory
// entry is synced here.
void SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// Companion files of one save: each is written complete under a reserved name beside its
// target, and all are put in place only when every one of them and the project file have been
// written. Destroying the set removes what was not put in place.
class StagedFiles {
 public:
  ~StagedFiles() {
    for (const Staged& file : files_) vx::platform::RemoveFile(file.temporary.c_str());
  }
  // Reserves a new file beside `target` → its path; empty when none can be made.
  std::string Reserve(const std::string& directory) {
    MFileName temporary;
    temporary.MakeTempName(directory.empty() ? "." : directory.c_str(), "~vxs", ".tmp",
                           MFileName::kSharedCounter);
    if (temporary.IsEmpty() || !IsRegularFile(temporary.GetPath())) return std::string();
    return temporary.GetPath();
  }
  void Add(const std::string& temporary, const std::string& target) {
    files_.push_back({temporary, target});
  }
  // Renames every staged file onto its target → false at the first that fails (the message
  // names it); the ones before it are in place.
  bool PutInPlace() {
    while (!files_.empty()) {
      const Staged& file = files_.front();
      if (!vx::platform::RenameFile(file.temporary.c_str(), file.target.c_str())) {
        MessageBoxF(kStop, "Could not save object to file '%s'", file.target.c_str());
        return false;
      }
      SyncDirectoryOf(file.target);
      files_.erase(files_.begin());
    }
    return true;
  }

 private:
  struct Staged {
    std::string temporary;
    std::string target;
  };
  std::vector<Staged> files_;
};

// Whether `text` from `at` on is one or more digits up to `end` (npos: the end of the text) →
// the number they make in `value`.
bool DigitsBetween(const std::string& text, size_t at, size_t end, long& value) {
  if (end == std::string::npos) end = text.size();
  if (end <= at || end - at > 9) return false;
  value = 0;
  for (size_t i = at; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// What a save that was stopped left behind: its reserved names "~vxs<n>.tmp" (StagedFiles) and
// the replacing files' new files beside them ("~vxs<n>.tmp.tmp-<pid>-<n>") → the reserved
// name's length, and in `writer` the process of a new file (0 for a reserved name); 0 when the
// name is no such file.
size_t SaveTemporaryName(const std::string& name, long& writer) {
  long number = 0;
  writer = 0;
  const size_t dot = name.find(".tmp");
  if (name.rfind("~vxs", 0) != 0 || dot == std::string::npos ||
      !DigitsBetween(name, 4, dot, number))
    return 0;
  const size_t reserved = dot + 4;
  if (name.size() == reserved) return reserved;
  const size_t dash = name.find('-', reserved + 5);
  if (name.compare(reserved, 5, ".tmp-") != 0 || dash == std::string::npos ||
      !DigitsBetween(name, reserved + 5, dash, writer) ||
      !DigitsBetween(name, dash + 1, std::string::npos, number))
    return 0;
  return reserved;
}

// Removes the temporaries of stopped saves in `directory`, but none of a save still running
// (a new file whose process lives, and the reserved name it belongs to).
void RemoveStaleSaveTemporaries(const std::string& directory) {
  std::error_code error;
  std::vector<std::string> stale, running;
  for (const auto& entry :
       std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
    const std::string name = entry.path().filename().string();
    long writer = 0;
    const size_t reserved = SaveTemporaryName(name, writer);
    if (reserved == 0 || !entry.is_regular_file(error)) continue;
    if (writer != 0 && (writer == ::getpid() || ::kill(pid_t(writer), 0) == 0 || errno == EPERM))
      running.push_back(name.substr(0, reserved));
    else
      stale.push_back(name);
  }
  for (const std::string& name : stale) {
    if (std::find(running.begin(), running.end(), name.substr(0, name.find(".tmp") + 4)) !=
        running.end())
      continue;
    vx::platform::RemoveFile(
        (std::filesystem::path(directory.empty() ? "." : directory) / name).string().c_str());
  }
}

// The chunk file writes a backup of the file it replaces; a staged copy needs none.
void RemoveBackupOf(const std::string& path) {
  MFileName backup(path.c_str());
  backup.SetExtension(".bak", 8);
  vx::platform::RemoveFile(backup.GetPath());
}

}  // namespace

// --- Read ---------------------------------------------------------------------------------

bool MProjectData::ReadHeaderSection(MChunkFile& file, const char* pathText) {
  SectionReader data(file);
  const MChunkHeader::ReadResult opened = data.Open("VEXORA");
  std::string patient, institute;
  uint16_t contrast[2] = {0, 0}, range[2] = {0, 0}, spareWord = 0;
  char orientation[4] = {0, 0, 0, 0};
  float pixel = 0, distance = 0, tilt = 0;
  uint32_t flags = 0;
  if (opened != MChunkHeader::kRead || !data.Text(patient) || !data.Text(institute) ||
      !data.U16(contrast[0]) || !data.U16(contrast[1]) || !data.Bytes(orientation, 3) ||
      !data.F32(pixel) || !data.F32(distance) || !data.F32(tilt) || !data.U16(spareWord) ||
      !data.U16(range[0]) || !data.U16(range[1]) || !data.U32(flags) ||
      !data.Skip(data.Minor() == 0 ? 1 : kReservedBytes))
    return false;
  patientName_ = patient.c_str();
  institute_ = institute.c_str();
  contrastLow = std::min<uint16_t>(contrast[0], 4095);
  contrastHigh = std::min<uint16_t>(contrast[1], 4095);
  for (char& c : orientation) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  orientation[3] = '\0';
  if (!OrientationIsUsable(orientation)) std::memcpy(orientation, "XXX", 4);
  if (!std::isfinite(pixel) || !(pixel > 0.0f)) {
    WarningBox("The pixel size of %s is not usable; 1.0 is taken.", pathText);
    pixel = 1.0f;
  }
  if (!std::isfinite(distance) || !(distance > 0.0f)) {
    WarningBox("The slice distance of %s is not usable; 1.0 is taken.", pathText);
    distance = 1.0f;
  }
  if (!std::isfinite(tilt) || std::fabs(tilt) >= 90.0f) {
    WarningBox("The gantry tilt of %s is not usable; 0 is taken.", pathText);
    tilt = 0.0f;
  }
  MGeometryRecord& geometry = Geometry();
  geometry.pixelSize = pixel;
  geometry.sliceSpacing = distance;
  geometry.gantryTilt = tilt;
  geometry.tiltedSliceDistance =
      static_cast<float>(distance * std::cos(tilt * 3.14159265359 / 180.0));
  std::memcpy(geometry.orientation, orientation, 4);
  spare = spareWord;
  tiltApplied = (flags & 1u) != 0 ? 1 : 0;
  if (range[0] > range[1]) std::swap(range[0], range[1]);
  if (range[1] == 0 || range[1] > 4095) range[1] = 4095;
  range[0] = std::min(range[0], range[1]);
  storedLow = range[0];
  storedHigh = range[1];
  if (MGreyWindow12* window = greyWindow_.Get()) window->SetRange(storedLow, storedHigh);
  return true;
}

bool MProjectData::ReadNameSection(MChunkFile& file, const char* id, std::vector<MString>& list,
                                   int32_t* current, bool withCurrent, bool reportMissing,
                                   bool& complete) {
  list.clear();
  if (current != nullptr) *current = kNone;
  SectionReader data(file);
  const MChunkHeader::ReadResult opened = data.Open(id);
  if (opened == MChunkHeader::kAtEnd) return true;
  uint32_t count = 0, stored = 0;
  if (opened != MChunkHeader::kRead || !data.U32(count)) return false;
  // A segment list of DATA version 1.0 stores no current index: it reads as entry 0.
  const bool storesCurrent = withCurrent && !(std::strcmp(id, "MSEGFL") == 0 && data.Minor() == 0);
  if (storesCurrent && !data.U32(stored)) return false;
  // Every name takes at least its 2-byte length.
  if (count > data.Left() / 2) return false;
  int32_t index = static_cast<int32_t>(stored);
  if (!withCurrent) index = 0;
  if (index < -1 || index >= static_cast<int32_t>(count)) index = kNone;
  const std::string directory = GetDirectory();
  for (uint32_t i = 0; i < count; ++i) {
    std::string name, found;
    if (!data.Text(name)) return false;
    const bool usable = std::strlen(name.c_str()) == name.size() &&
                        FindListedFile(directory, name.c_str(), found) &&
                        !IsListedName(found.c_str());
    if (usable) {
      MString kept;
      kept = found.c_str();
      list.push_back(kept);
      continue;
    }
    if (reportMissing) {
      MString missing;
      missing = name.c_str();
      missingFiles_.push_back(missing);
      complete = false;
    }
    if (index >= 0 && static_cast<int32_t>(i) <= static_cast<int32_t>(stored) &&
        static_cast<int32_t>(stored) < static_cast<int32_t>(count))
      --index;
  }
  if (index < kNone) index = kNone;
  if (current != nullptr) *current = withCurrent ? index : kNone;
  return true;
}

bool MProjectData::ReadObjectSection(MChunkFile& file, bool& complete) {
  SectionReader data(file);
  const MChunkHeader::ReadResult opened = data.Open("MIVOFL");
  if (opened == MChunkHeader::kAtEnd) return true;
  uint32_t count = 0;
  if (opened != MChunkHeader::kRead || !data.U32(count)) return false;
  const bool twoStrings = data.Minor() == 0;
  if (count > data.Left() / (twoStrings ? 4 : 2)) return false;
  const std::string directory = GetDirectory();
  ProgressBeginStep(0, count, "Reading Objects");
  bool ok = true;
  for (uint32_t i = 0; i < count && ok; ++i) {
    std::string discarded, name, found;
    ok = (!twoStrings || data.Text(discarded)) && data.Text(name);
    if (!ok) break;
    // The reads below move the file; the section's place is kept and restored.
    const int32_t resume = file.Tell();
    const bool usable = std::strlen(name.c_str()) == name.size() &&
                        FindListedFile(directory, name.c_str(), found) &&
                        !IsListedName(found.c_str());
    if (!usable) {
      MString missing;
      missing = name.c_str();
      missingFiles_.push_back(missing);
      complete = false;
    } else {
      ObjectFileEntry entry;
      entry.name = found.c_str();
      if (ReadObjectFile(entry))
        objects_.push_back(entry);
      else
        complete = false;
    }
    ok = file.Seek(resume, 0);
    ProgressAdvance(1);
  }
  ProgressEndStep();
  return ok;
}

namespace {

// Brings a project file of an older generation (its marker chunk of a lower major version) up
// to the current form in place (MChunkDirectory::UpgradeFile) → false when that fails or the
// marker's major version is higher than this program's. A file that does not begin with the
// marker is left alone for the reader to refuse: rewrapping what is no chunk file of ours would
// change a file that was never a project.
bool UpgradeOlderProject(const MFileName& path) {
  MBinaryFile file;
  if (!file.OpenRead(path)) return true;
  const int32_t size = file.GetLength();
  MChunkHeader first;
  const bool marker = size >= 0 && first.ReadHeaderWithin(file, size) == MChunkHeader::kRead &&
                      std::strcmp(first.GetId(), MChunkHeader::kMarkerId) == 0;
  file.Close();
  if (!marker || first.GetMajor() == MChunkHeader::kDefaultMajor) return true;
  return MChunkDirectory::UpgradeFile(path, 0, 0);
}

}  // namespace

bool MProjectData::Read(const MFileName& path) {
  ClearLists();
  if (&path != &path_) path_ = path;
  missingFiles_.clear();
  const std::string pathText = path_.GetPath();
  if (!IsRegularFile(pathText.c_str())) {
    WarningBoxRes(kProjectFileMissing, pathText.c_str());
    return false;
  }
  // A save that was stopped left its temporaries beside the project.
  RemoveStaleSaveTemporaries(GetDirectory());
  MChunkFile file;
  if (!UpgradeOlderProject(path_) || !file.Open(path_, MBinaryFile::ModeRead)) {
    MessageBoxF(kStop, "Could not open the '%s' project file.", pathText.c_str());
    return false;
  }
  SectionReader probe(file);
  if (probe.Open("VEXORA") == MChunkHeader::kAtEnd) {
    MessageBoxF(kStop, "The '%s' file does not appear to be a valid Vexora project file.",
                pathText.c_str());
    return false;
  }
  bool imagesComplete = true, complete = true;
  bool ok = ReadHeaderSection(file, pathText.c_str());
  if (ok) {
    // The image list is required.
    ok = probe.Open("MIMAFL") == MChunkHeader::kRead &&
         ReadNameSection(file, "MIMAFL", imageFiles_, nullptr, false, true, imagesComplete) &&
         imageFiles_.size() <= kMaxImages;
  }
  if (ok && imagesComplete)
    ok = ReadNameSection(file, "MSEGFL", segmentFiles_, &currentSegment_, true, true, complete);
  if (ok) ok = ReadObjectSection(file, complete);
  if (ok)
    ok = ReadNameSection(file, "MEXTFL", externalFiles_, &currentExternal_, true, true, complete);
  if (ok)
    ok = ReadNameSection(file, "MPOLFL", polylineFiles_, &currentPolyline_, true, true, complete);
  bool stlComplete = true;
  if (ok) ok = ReadNameSection(file, "MSTLFL", stlFiles_, nullptr, false, false, stlComplete);
  file.Close();
  if (!ok) MessageBoxF(kStop, "The project file %s is damaged.", pathText.c_str());
  if (ok && imageFiles_.empty()) {
    MessageBoxF(kStop, "The project %s holds no readable image.", pathText.c_str());
    ok = false;
  }
  if (ok && !missingFiles_.empty()) {
    ProjectQuestions* questions = CurrentProjectQuestions();
    ok = questions != nullptr && questions->ConfirmRemoveMissingFiles(missingFiles_);
  }
  missingFiles_.clear();
  if (!ok) ClearLists();
  return ok;
}

// --- Object files ------------------------------------------------------------------------

bool MProjectData::ReadObjectFile(ObjectFileEntry& entry) {
  const MFileName file = PathOf(entry.name.c_str());
  if (!IsPlainFileNameComponent(entry.name.c_str()) || !IsRegularFile(file.GetPath()) ||
      !entry.object.ReadFile(file)) {
    MessageBoxF(kStop, "Could not read object file '%s'", file.GetPath());
    return false;
  }
  return true;
}

bool MProjectData::WriteObjectFile(ObjectFileEntry& entry) {
  MDynBase* object = entry.object.GetObject();
  if (entry.notSavedMark != 0 || entry.externalMark != 0 || object == nullptr) return true;
  const MFileName file = PathOf(entry.name.c_str());
  LoadMeshForWrite(object);
  if (!IsPlainFileNameComponent(entry.name.c_str()) || !object->WriteFile(file)) {
    MessageBoxF(kStop, "Could not save object to file '%s'", file.GetPath());
    return false;
  }
  return true;
}

void MProjectData::LoadMeshForWrite(MDynBase* object) {
  // A mesh still in the object file is read first, so that the record written keeps it. It
  // stays loaded: should the save fail, the previous file comes back, and a mesh noted in the
  // new record would not be found in it.
  IVDeferredMesh* deferred = IVDeferredMesh::From(object);
  if (deferred != nullptr && !deferred->IsMeshLoaded()) LoadObjectMesh(object);
}

bool MProjectData::LoadObjectMesh(MDynBase* object) {
  IVDeferredMesh* deferred = IVDeferredMesh::From(object);
  const int32_t index = FindEntryByObject(object);
  if (deferred == nullptr || index < 0) return false;
  if (deferred->IsMeshLoaded()) return true;
  const ObjectFileEntry& entry = objects_[index];
  if (entry.externalMark != 0 || !IsPlainFileNameComponent(entry.name.c_str())) return false;
  MBinaryFile file;
  if (!file.Open(PathOf(entry.name.c_str()), MBinaryFile::ModeRead)) return false;
  const bool loaded = deferred->ReadMeshFromFile(file);
  file.Close();
  return loaded;
}

bool MProjectData::UnloadObjectMesh(MDynBase* object) {
  IVDeferredMesh* deferred = IVDeferredMesh::From(object);
  return deferred != nullptr && deferred->FreeMeshCache();
}

bool MProjectData::RegisterObject(MDynBase* object, const char* name, bool external) {
  if (object == nullptr) return false;
  if (FindEntryByObject(object) >= 0) return true;
  if (external &&
      (currentExternal_ < 0 || currentExternal_ >= static_cast<int32_t>(externalFiles_.size())))
    return false;
  ObjectFileEntry& entry = AppendEntry();
  entry.object.AssignObject(object);
  if (external) {
    entry.name = externalFiles_[currentExternal_];
    entry.externalMark = 1;
    return true;
  }
  if (name != nullptr) {
    entry.name = name;
    return true;
  }
  const MDynClass* type = object->GetDynClass();
  const char* tag = type != nullptr && type->GetTag() != nullptr ? type->GetTag() : "";
  const char* extension = object->IsKindOfName(kPolylineClass) ? ".dcp" : ".miv";
  const std::string directory = GetDirectory();
  MFileName reserved;
  if (!directory.empty())
    reserved.MakeTempName(directory.c_str(), tag, extension, MFileName::kSharedCounter);
  if (!reserved.IsEmpty() && IsRegularFile(reserved.GetPath())) {
    entry.name = reserved.GetNameWithExtension();
    reservedFiles_.push_back(entry.name);
  }
  return true;
}

// --- Write -------------------------------------------------------------------------------

bool MProjectData::WriteHeaderSection(MChunkFile& file) {
  if (loadedLow <= loadedHigh && (loadedLow != storedLow || loadedHigh != storedHigh)) {
    storedLow = loadedLow;
    storedHigh = loadedHigh;
  }
  const MGeometryRecord& geometry = Geometry();
  const uint8_t reserved[kReservedBytes] = {};
  SectionWriter section(file, "VEXORA", 1);
  return section.Begin() && PutText(file, patientName_.c_str()) &&
         PutText(file, institute_.c_str()) && PutU16(file, contrastLow) &&
         PutU16(file, contrastHigh) && file.Write(geometry.orientation, 3, 1) == 3 &&
         PutF32(file, geometry.pixelSize) && PutF32(file, geometry.sliceSpacing) &&
         PutF32(file, geometry.gantryTilt) && PutU16(file, spare) && PutU16(file, storedLow) &&
         PutU16(file, storedHigh) && PutU32(file, tiltApplied != 0 ? 1u : 0u) &&
         file.Write(reserved, kReservedBytes, 1) == static_cast<int32_t>(kReservedBytes) &&
         section.End();
}

bool MProjectData::WriteNameSection(MChunkFile& file, const char* id, uint8_t minor,
                                    const std::vector<MString>& list, const int32_t* current) {
  SectionWriter section(file, id, minor);
  if (!section.Begin() || !PutU32(file, static_cast<uint32_t>(list.size()))) return false;
  if (current != nullptr && !PutU32(file, static_cast<uint32_t>(*current))) return false;
  for (const MString& name : list)
    if (!PutText(file, name.c_str())) return false;
  return section.End();
}

bool MProjectData::WriteObjectSection(MChunkFile& file) {
  uint32_t count = 0;
  for (const ObjectFileEntry& entry : objects_) count += IsStoredInObjectList(entry) ? 1 : 0;
  SectionWriter section(file, "MIVOFL", 1);
  if (!section.Begin() || !PutU32(file, count)) return false;
  for (const ObjectFileEntry& entry : objects_)
    if (IsStoredInObjectList(entry) && !PutText(file, entry.name.c_str())) return false;
  return section.End();
}

bool MProjectData::Write() {
  const std::string pathText = path_.GetPath();
  if (pathText.empty() || !path_.CreateDirectories()) {
    MessageBoxRes(MB_ICONEXCLAMATION | MB_YESNO, kProjectFileNotWritten, pathText.c_str());
    return false;
  }
  const std::string directory = GetDirectory();
  StagedFiles staged;
  MSegmentation* segmentation = FindSegmentation();
  const bool segmentationModified = segmentation != nullptr && segmentation->IsModified();
  auto fail = [&]() {
    if (segmentation != nullptr) segmentation->SetModified(segmentationModified);
    return false;
  };

  // 1. The current segment file, when the masks changed: a copy of the present file (its
  // other chunks are carried over) rewritten with the masks.
  if (currentSegment_ >= 0 && currentSegment_ < static_cast<int32_t>(segmentFiles_.size()) &&
      segmentationModified && segmentation->HasSlices()) {
    const std::string target = PathOf(segmentFiles_[currentSegment_].c_str()).GetPath();
    const bool replaceable =
        !vx::platform::PathExists(target.c_str()) || IsRegularFile(target.c_str());
    const std::string temporary = replaceable ? staged.Reserve(directory) : std::string();
    MString error;
    const MFileName temporaryName(temporary.c_str());
    const bool copied = !temporary.empty() && (!IsRegularFile(target.c_str()) ||
                                               temporaryName.CopyFrom(MFileName(target.c_str())));
    if (!temporary.empty()) staged.Add(temporary, target);
    const bool written = copied && WriteMasks(*segmentation, temporaryName, error);
    if (!temporary.empty()) RemoveBackupOf(temporary);
    if (!written) {
      MessageBoxF(kStop, "Could not save the masks to file '%s'. %s", target.c_str(),
                  error.c_str());
      return fail();
    }
  }
  // 2. The polyline database, when one is loaded; a polyline file that was not loaded is left
  // as it is.
  // 3. The current external object file must still be a chunk file: its chunks stay as they
  // are.
  if (currentExternal_ >= 0 && currentExternal_ < static_cast<int32_t>(externalFiles_.size())) {
    MChunkFile external;
    if (!external.Open(PathOf(externalFiles_[currentExternal_].c_str()), MBinaryFile::ModeRead)) {
      MessageBoxF(kStop, "Could not open the external object file '%s'",
                  PathOf(externalFiles_[currentExternal_].c_str()).GetPath());
      return fail();
    }
    external.Close();
  }
  // 4. The object files, and the first polyline database while a polyline file is current.
  bool polylineWritten = false;
  for (ObjectFileEntry& entry : objects_) {
    MDynBase* object = entry.object.GetObject();
    if (object == nullptr || entry.notSavedMark != 0 || entry.externalMark != 0) continue;
    if (object->IsKindOfName(kImageProfileClass)) continue;
    if (IsPolylineDatabase(entry)) {
      if (polylineWritten || currentPolyline_ < 0 ||
          currentPolyline_ >= static_cast<int32_t>(polylineFiles_.size()))
        continue;
      polylineWritten = true;
    }
    if (entry.name.GetLength() == 0) {
      MFileName made;
      const MDynClass* type = object->GetDynClass();
      const char* tag = type != nullptr && type->GetTag() != nullptr ? type->GetTag() : "";
      made.MakeTempName(directory.empty() ? "." : directory.c_str(), tag,
                        IsPolylineDatabase(entry) ? ".dcp" : ".miv", MFileName::kSharedCounter);
      if (made.IsEmpty()) {
        MessageBoxF(kStop, "Could not save object to file '%s'", directory.c_str());
        return fail();
      }
      entry.name = made.GetNameWithExtension();
      reservedFiles_.push_back(entry.name);
    }
    const std::string target = PathOf(entry.name.c_str()).GetPath();
    // A mesh object whose mesh was not loaded since it was read is as its file holds it: the
    // file stays, and the mesh is not read only to be written back.
    IVDeferredMesh* deferred = IVDeferredMesh::From(object);
    if (deferred != nullptr && !deferred->IsMeshLoaded() && !entry.changed &&
        IsRegularFile(target.c_str()))
      continue;
    // A changed object of that kind is written whole, its mesh read first.
    LoadMeshForWrite(object);
    // A target that is not a regular file could not be replaced at the end.
    const bool replaceable =
        !vx::platform::PathExists(target.c_str()) || IsRegularFile(target.c_str());
    const std::string temporary = replaceable ? staged.Reserve(directory) : std::string();
    if (!temporary.empty()) staged.Add(temporary, target);
    if (temporary.empty() || !IsPlainFileNameComponent(entry.name.c_str()) ||
        !object->WriteFile(MFileName(temporary.c_str()))) {
      MessageBoxF(kStop, "Could not save object to file '%s'", target.c_str());
      return fail();
    }
  }

  // 5. The project file.
  MChunkFile file;
  if (!file.Open(path_, MBinaryFile::ModeWrite)) {
    MessageBoxRes(MB_ICONEXCLAMATION | MB_YESNO, kProjectFileNotWritten, pathText.c_str());
    return fail();
  }
  const bool sections = WriteHeaderSection(file) &&
                        WriteNameSection(file, "MIMAFL", 0, imageFiles_, nullptr) &&
                        WriteNameSection(file, "MSEGFL", 1, segmentFiles_, &currentSegment_) &&
                        WriteObjectSection(file) &&
                        WriteNameSection(file, "MEXTFL", 0, externalFiles_, &currentExternal_) &&
                        WriteNameSection(file, "MPOLFL", 0, polylineFiles_, &currentPolyline_) &&
                        WriteNameSection(file, "MSTLFL", 0, stlFiles_, nullptr);
  if (!sections) {
    file.Abandon();
    MessageBoxRes(MB_ICONEXCLAMATION | MB_YESNO, kProjectFileNotWritten, pathText.c_str());
    return fail();
  }
  // 6. Everything is written: the companion files go in place, then the project file.
  if (!staged.PutInPlace()) {
    file.Abandon();
    return fail();
  }
  if (!file.Close()) {
    MessageBoxRes(MB_ICONEXCLAMATION | MB_YESNO, kProjectFileNotWritten, pathText.c_str());
    return fail();
  }
  // The written entries' names are no longer reservations.
  reservedFiles_.clear();
  for (ObjectFileEntry& entry : objects_) entry.changed = false;
  RemoveObsoleteFiles();
  return true;
}

bool MProjectData::SaveAs(const MFileName& name) {
  if (&name != &path_) path_ = name;
  return Write();
}

bool MProjectData::WriteCopy(const MFileName& name) {
  if (name.Compare(path_, MFileName::kAllParts)) return false;
  const MFileName previous(path_);
  const bool saved = SaveAs(name);
  path_ = previous;
  return saved;
}

MString MProjectData::BackupName() const {
  MString name;
  name.Format("Backup of %s", path_.GetName());
  return name;
}

bool MProjectData::BackupPath(const char* typed, MFileName& copy) const {
  if (typed == nullptr) return false;
  copy = path_;
  copy.SetFileName(typed, MFileName::kMaxPath, MFileName::kMaxPath);
  copy.SetExtension(".vpj", MFileName::kMaxPath);
  const char* name = copy.GetName();
  // A name of blanks alone is what cleaning leaves of one made of separators.
  return name != nullptr && std::strspn(name, " ") != std::strlen(name);
}

bool MProjectData::WriteBackup(const char* typed) {
  MFileName copy;
  return BackupPath(typed, copy) && WriteCopy(copy);
}

bool MProjectData::RemoveObsoleteFiles() {
  const std::string own = path_.GetNameWithExtension();
  for (const MString& name : obsoleteFiles_) {
    if (!IsPlainFileNameComponent(name.c_str()) || IsListedName(name.c_str()) ||
        std::strcmp(name.c_str(), own.c_str()) == 0)
      continue;
    const std::string file = PathOf(name.c_str()).GetPath();
    if (IsRegularFile(file.c_str())) vx::platform::RemoveFile(file.c_str());
  }
  obsoleteFiles_.clear();
  return true;
}

// --- Segment files -----------------------------------------------------------------------

bool MProjectData::NewSegmentFile() {
  MImageVolume* volume = FindVolume();
  MSegmentation* segmentation = segmentation_.Get();
  if (volume == nullptr || segmentation == nullptr) return false;
  MString name;
  for (uint32_t n = 1; n <= 0xFFFF; ++n) {
    name.Format("Segment%u.sgd", n);
    if (!IsListedName(name.c_str()) && !vx::platform::PathExists(PathOf(name.c_str()).GetPath()))
      break;
  }
  if (!segmentation->Create(volume->GetSize(0), volume->GetSize(1), volume->GetSize(2), 0, 0, 0))
    return false;
  segmentation->AllocateMask();
  segmentation->SetSliceOrder(volume->GetSliceOrder());
  segmentation->SetModified(true);
  segmentFiles_.push_back(name);
  return true;
}

bool MProjectData::SelectSegmentFile(int32_t index) {
  if (index == currentSegment_ && index >= 0) return true;
  if (segmentFiles_.empty()) {
    if (!NewSegmentFile()) return false;
    currentSegment_ = static_cast<int32_t>(segmentFiles_.size()) - 1;
    return true;
  }
  if (index == kStoredCurrent) index = currentSegment_ >= 0 ? currentSegment_ : 0;
  if (index < 0 || index >= static_cast<int32_t>(segmentFiles_.size())) return false;
  const MFileName file = PathOf(segmentFiles_[index].c_str());
  MImageVolume* volume = FindVolume();
  MSegmentation* segmentation = segmentation_.Get();
  MString error;
  const bool read = volume != nullptr && segmentation != nullptr &&
                    ReadMasks(*segmentation, file, error) &&
                    segmentation->GetXSize() == volume->GetSize(0) &&
                    segmentation->GetYSize() == volume->GetSize(1) &&
                    segmentation->GetZSize() == volume->GetSize(2);
  if (!read) {
    if (segmentation != nullptr) segmentation_.Release();
    MessageBoxRes(kStop, kProjectFileMissing, file.GetPath());
    return false;
  }
  currentSegment_ = index;
  segmentation->SetSliceOrder(volume->GetSliceOrder());
  return true;
}

bool MProjectData::AddSegmentFile(const MFileName& file) {
  if (!IsRegularFile(file.GetPath())) return false;
  MString name;
  name = file.GetNameWithExtension();
  segmentFiles_.push_back(name);
  return true;
}

bool MProjectData::RemoveSegmentFile(uint32_t index, bool keep) {
  if (index >= segmentFiles_.size()) return false;
  if (static_cast<int32_t>(index) == currentSegment_) {
    segmentation_.Release();
    currentSegment_ = kNone;
  }
  // With keep the file is deleted at the next save, so its name leaves the list.
  if (keep) {
    obsoleteFiles_.push_back(segmentFiles_[index]);
    segmentFiles_.erase(segmentFiles_.begin() + index);
    if (static_cast<int32_t>(index) < currentSegment_) --currentSegment_;
  }
  return true;
}

void MProjectData::RemoveAllSegmentFiles(bool keep) {
  if (keep) obsoleteFiles_.insert(obsoleteFiles_.end(), segmentFiles_.begin(), segmentFiles_.end());
  segmentation_.Release();
  currentSegment_ = kNone;
  segmentFiles_.clear();
}

// --- Polyline and external files ---------------------------------------------------------

bool MProjectData::NewPolylineFile() {
  MString name;
  for (uint32_t n = 1; n <= 0xFFFF; ++n) {
    name.Format("Polyline%u.dcp", n);
    if (!IsListedName(name.c_str()) && !vx::platform::PathExists(PathOf(name.c_str()).GetPath()))
      break;
  }
  MObjectRef database(kPolylineClass);
  if (database.GetObject() == nullptr) return false;
  polylineFiles_.push_back(name);
  ObjectFileEntry& entry = AppendEntry();
  entry.name = name;
  entry.object = database;
  return true;
}

bool MProjectData::SelectPolylineFile(int32_t index) {
  if (index == currentPolyline_ && index >= 0) return true;
  // The polyline database is a visualisation object; a program without them (the batch worker,
  // scripts) carries the polyline files through as they are: none is made, replaced or dropped.
  const bool databaseKnown = MDynClass::FindClassByTag(MLayerdBaseGlobal::kTag) != nullptr;
  if (polylineFiles_.empty()) {
    if (!databaseKnown) return true;
    if (!NewPolylineFile()) return false;
    currentPolyline_ = static_cast<int32_t>(polylineFiles_.size()) - 1;
    return true;
  }
  if (index == kStoredCurrent) index = currentPolyline_ >= 0 ? currentPolyline_ : 0;
  if (index < 0 || index >= static_cast<int32_t>(polylineFiles_.size())) return false;
  const MString name = polylineFiles_[index];
  const MFileName file = PathOf(name.c_str());
  MObjectRef database;
  if (IsRegularFile(file.GetPath()) && database.ReadFile(file)) {
    ObjectFileEntry& entry = AppendEntry();
    entry.object = database;
    entry.name = name;
    currentPolyline_ = index;
    return true;
  }
  if (!databaseKnown) return true;
  MessageBoxF(kStop,
              "Could not load the '%s' polyline file.\nThe file will be removed from the project.",
              file.GetPath());
  RemovePolylineFile(index);
  if (!NewPolylineFile()) return false;
  currentPolyline_ = static_cast<int32_t>(polylineFiles_.size()) - 1;
  return true;
}

bool MProjectData::RemovePolylineFile(int32_t index) {
  if (index == kNone) return true;
  if (index == kStoredCurrent) index = currentPolyline_;
  if (index < 0 || index >= static_cast<int32_t>(polylineFiles_.size())) return false;
  const int32_t entry = FindEntryByName(polylineFiles_[index].c_str());
  if (entry >= 0) RemoveEntryAt(static_cast<uint32_t>(entry), true);
  polylineFiles_.erase(polylineFiles_.begin() + index);
  if (index == currentPolyline_)
    currentPolyline_ = currentPolyline_ > 0 ? currentPolyline_ - 1 : kNone;
  else if (index < currentPolyline_)
    --currentPolyline_;
  return true;
}

bool MProjectData::LoadExternalFile(int32_t index) {
  if (index == currentExternal_ && index >= 0) return true;
  if (index < 0 || index >= static_cast<int32_t>(externalFiles_.size())) return false;
  const MString name = externalFiles_[index];
  MChunkFile file;
  if (!IsRegularFile(PathOf(name.c_str()).GetPath()) ||
      !file.Open(PathOf(name.c_str()), MBinaryFile::ModeRead) || file.IsDamaged())
    return false;
  for (const MChunkHeader* chunk = file.NextChunk(nullptr, false); chunk != nullptr;
       chunk = file.NextChunk(chunk, false)) {
    MObjectRef object;
    if (!file.Seek(static_cast<int32_t>(chunk->GetHeaderPosition()), 0) || !object.ReadObject(file))
      return false;
    ObjectFileEntry& entry = AppendEntry();
    entry.object = object;
    entry.name = name;
    entry.externalMark = 1;
  }
  currentExternal_ = index;
  return true;
}

// --- Read-only files ---------------------------------------------------------------------

bool MProjectData::HasReadOnlyFile() const {
  const std::string project = path_.GetPath();
  if (!IsWritableDirectory(GetDirectory())) return true;
  if (IsRegularFile(project.c_str()) && ::access(project.c_str(), W_OK) != 0) return true;
  auto readOnly = [this](const MString& name) {
    const std::string file = PathOf(name.c_str()).GetPath();
    return IsRegularFile(file.c_str()) && ::access(file.c_str(), W_OK) != 0;
  };
  for (const ObjectFileEntry& entry : objects_)
    if (readOnly(entry.name)) return true;
  for (const auto* list : {&polylineFiles_, &segmentFiles_, &externalFiles_, &stlFiles_})
    for (const MString& name : *list)
      if (readOnly(name)) return true;
  return false;
}

bool MProjectData::ClearReadOnlyFlags() const {
  bool ok = true;
  auto writable = [&ok](const std::string& file) {
    struct stat status;
    if (!IsRegularFile(file.c_str()) || ::stat(file.c_str(), &status) != 0) return;
    if ((status.st_mode & S_IWUSR) == 0 && ::chmod(file.c_str(), status.st_mode | S_IWUSR) != 0)
      ok = false;
  };
  writable(path_.GetPath());
  for (const ObjectFileEntry& entry : objects_) writable(PathOf(entry.name.c_str()).GetPath());
  for (const auto* list : {&polylineFiles_, &segmentFiles_, &externalFiles_, &stlFiles_})
    for (const MString& name : *list) writable(PathOf(name.c_str()).GetPath());
  return ok;
}
