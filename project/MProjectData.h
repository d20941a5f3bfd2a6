#pragma once
// MProjectData: the data record of an open project. It keeps the project file's path, the
// patient and series header values, the grey-value ranges, the image files with their slice
// positions, the lists of companion files (segment, polyline, external and STL files), the
// object-file entries, and shared handles to the image geometry, the grey window, the image
// volume and the segmentation.
//
// Names in the lists are file names relative to the project directory (the directory of the
// project file). The record reads and writes the project file and its companion files itself
// (ProjectFile.cpp); the document and the dialogs call it and show what it reports.
//
// Image files. AddImageFile keeps the list sorted by slice position; ReadImages checks the
// listed files (duplicate positions, unreadable files and files of another size are dropped and
// reported) and reads the rest into the image volume through the grey window.
//
// Failures are results: false, with a message box naming the file where the user has to know,
// and the record in a defined state as each operation's comment says.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MGeometryRecord.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "scene/MGreyWindowTable.h"

class MChunkFile;
class MImageVolume;
class MSegmentation;
struct MMaskExportSeries;

// One object of the project and its companion file.
struct ObjectFileEntry {
  uint8_t reservedMark = 0;
  // Set: the entry is never written.
  uint8_t notSavedMark = 0;
  // Set: the object is stored in the current external object file and has no file of its own.
  uint8_t externalMark = 0;
  MString name;
  MObjectRef object;
  // Set by MarkObjectChanged: the object's file is written at the next save even when the
  // object is a mesh object whose mesh stayed in its file. Not stored.
  bool changed = false;
};

// An image dropped by VerifyImageFiles because an earlier image has the same slice position.
struct DuplicateImage {
  MString name;
  float position = 0.0f;
};

// The Duplicate Images list's position column: the position in the default float format
// ("%f", six decimals), in the C locale whatever the desktop's locale (12.5 gives "12.500000").
MString DuplicatePositionText(float position);

// What the record asks of the user while it reads a project. The window layer installs its
// dialogs (SetProjectQuestions); without them no list is shown and missing files are not
// accepted, so a project with missing files does not open unattended.
class ProjectQuestions {
 public:
  virtual ~ProjectQuestions() = default;
  // The Duplicate Images list (information only).
  virtual void ShowDuplicateImages(const std::vector<DuplicateImage>& duplicates) = 0;
  // The Remove Files From Project question → true for Yes (open without them).
  virtual bool ConfirmRemoveMissingFiles(const std::vector<MString>& missing) = 0;
};
// Installs `questions` (not owned; null restores the unattended answers) → the previous one.
ProjectQuestions* SetProjectQuestions(ProjectQuestions* questions);
// The questions installed now; null for the unattended answers.
ProjectQuestions* CurrentProjectQuestions();

class MProjectData {
 public:
  // Current index of a list without a current entry; -2 asks for the stored current entry.
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kStoredCurrent = -2;
  // At most this many image files: slices are counted in 16 bits.
  static constexpr uint32_t kMaxImages = 65535;
  // Header strings taken from image files are cut to this many characters.
  static constexpr int32_t kMaxHeaderText = 79;

  // Empty path and lists, current indices -1, flags 0, all ranges (0, 4095), spare word 10,
  // empty strings, a grey window (0, 4095); no geometry, volume or segmentation yet.
  MProjectData();
  // Clear, then the members go.
  ~MProjectData();
  MProjectData(const MProjectData&) = delete;
  MProjectData& operator=(const MProjectData&) = delete;

  // Empties the STL, segment, external, polyline, object-file and image-file lists and the slice
  // positions; the three current indices become -1. Reserved files of object entries that were
  // never written (empty files this record created) are removed. The obsolete and missing lists,
  // header values and handles stay.
  void ClearLists();
  // ClearLists, then empties the obsolete-file list.
  void Clear();
  // Takes over from `other` a new geometry record with a copy of its values, the grey window
  // handle, the contrast, the stored range, the tilt-applied flag, the spare word, the
  // institute, the patient name and the path; drops its own volume and segmentation. With
  // `withImages` also a copy of the image list and the slice positions.
  void CopyFrom(MProjectData& other, bool withImages);
  // The image-series description the mask export needs → true.
  bool GetSeriesInfo(MMaskExportSeries& series);
  // Sets the gantry tilt (degrees) and applies the tilt correction to the volume and the
  // segmentation in the direction of its sign (+1 for angle >= 0) → false, with the tilt
  // unchanged, for an angle that is not finite or |angle| >= 90, or when the volume or the
  // segmentation cannot take the correction (both are then back in their untilted layout).
  bool SetGantryTilt(float angle);

  // --- Image files ------------------------------------------------------------------------

  // Adds the image file `file` at the index its SLICE_POS gives in the ascending positions
  // (`index` receives it when not null). An equal position goes before the equal ones, or
  // replaces every one of them with `replace`. The first image sets the series values (tilt,
  // slice distance, pixel size, orientation, patient name and institute). A file outside the
  // project directory is copied into it as "Image<n>.img" first.
  // → false, nothing listed, when the file is not a regular file, its header cannot be read or
  // lacks SLICE_POS, the list is full, or the copy fails (the copy is then removed).
  bool AddImageFile(const MFileName& file, int32_t* index, bool replace);
  bool AddImageFile(const MFileName& file) { return AddImageFile(file, nullptr, false); }
  // Removes the first image whose name and extension equal the file's, letter case aside →
  // false when none matches.
  bool RemoveImageFile(const MFileName& file);
  // Removes the image (name and position) at `index` → false for an index out of range.
  bool RemoveImageAt(uint32_t index);
  // Reads every listed image's header: an image whose position equals an earlier one's is
  // dropped (Duplicate Images list); one that cannot be read, or whose columns or rows differ
  // from the first readable image's, is dropped onto the missing-file list. The kept images are
  // ordered by position (stable). → true.
  bool VerifyImageFiles();
  // VerifyImageFiles, then reads the images into the image volume (rows bottom-up, through the
  // grey window, tracking the loaded range), gives it the geometry, builds its slice grid and
  // its tilt tables. → true, doing nothing else, for an empty list; false when no listed image
  // can be read ("... holds no readable image"), X_SIZE is 0 or above 65532, or the volume
  // cannot be built (then holds no runs). An image whose pixels cannot be read is dropped onto
  // the missing list and the others are read again.
  bool ReadImages();
  // Frees the volume's image data once; the flag records it.
  void UnloadImages();
  // After UnloadImages: reads the images again and restores the tilt state → false, the
  // images staying unloaded, when ReadImages fails or the volume's sizes differ from the
  // segmentation's. True at once when the images are loaded.
  bool ReloadImages();
  // Thresholds mask `maskIndex` over all slices with its pair 0 through the grey window
  // (ThresholdMask); slices with skip[z] == 1 keep their contents → ThresholdMask's result.
  bool CalculateThresholds(uint16_t maskIndex, const uint8_t* skip, uint32_t skipCount);

  // --- Object-file entries ----------------------------------------------------------------

  // Appends an empty entry → it (valid until the list changes).
  ObjectFileEntry& AppendEntry();
  ObjectFileEntry& AppendEntryCopy(const ObjectFileEntry& entry);
  // Index of the first entry with exactly this name; -1 when none.
  int32_t FindEntryByName(const char* name) const;
  // Index of the entry holding `object` (same body); -1 when none.
  int32_t FindEntryByObject(const MDynBase* object) const;
  // Removes the entry; with `keep` its name goes onto the obsolete list → false for an index
  // out of range.
  bool RemoveEntryAt(uint32_t index, bool keep);
  // Notes that the object of its entry changed since it was read or saved (hint 16) → false
  // when no entry holds it.
  bool MarkObjectChanged(const MDynBase* object);
  // Removes the first entry holding the object → false when none or the object is null.
  bool RemoveObject(const MDynBase* object, bool keep);
  // Removes every entry whose object is of the class or derives from it → true when any went.
  bool RemoveObjectsOfClass(const char* className, bool keep);

  // --- Project file and companion files (ProjectFile.cpp) ---------------------------------

  // Reads the project file `path` into the record: header values and the file lists; missing
  // files are offered to the user for removal. → false with a message (the lists cleared) when
  // the file is missing, not a project file, a section is damaged, no listed image is present,
  // or the user keeps the missing files. Before it reads, it removes what a stopped save left in
  // the project's directory ("~vxs<n>.tmp" and "~vxs<n>.tmp.tmp-<pid>-<n>"), except the files of
  // a save whose process still runs.
  bool Read(const MFileName& path);
  // Saves the project: the companion files first (current segment file when modified, the
  // polyline database, the external file, every object file; a mesh an object left in its file
  // is read first and stays loaded), each replacing its file only
  // when complete, then the project file (the previous one kept as ".bak"), then the obsolete
  // files are removed. → false with the first failure's message; the project file, its
  // backup and the companion files are then as they were before the save.
  bool Write();
  // Takes the name as the path (unless it is the record's own path object) and runs Write.
  bool SaveAs(const MFileName& name);
  // SaveAs under the name, then the previous path is restored → SaveAs's result; false when
  // the name is the project file itself (letter case aside).
  bool WriteCopy(const MFileName& name);
  // The name the Backup Project question offers: "Backup of " and the project file's name
  // without its extension.
  MString BackupName() const;
  // The backup's path for the name as the user typed it: the project's directory, the name
  // split at its first '.', the part before cleaned as file names are (MFileName::SetFileName),
  // and the extension ".vpj" → false when no name is left.
  bool BackupPath(const char* typed, MFileName& copy) const;
  // WriteCopy under BackupPath → false, nothing written, when no name is left or it names the
  // project file itself; else WriteCopy's result.
  bool WriteBackup(const char* typed);
  // Files a new object: nothing when it is listed already; else an entry holding it, named
  // `name` when given; without a name one is made from its class tag in the project directory
  // ("<tag><n>.miv"). External: the entry takes the current external file's name and its
  // external mark (false without a current external file). → false when the object is null.
  bool RegisterObject(MDynBase* object, const char* name, bool external);
  // Reads or writes the object file of one entry → false with a message naming the file.
  bool ReadObjectFile(ObjectFileEntry& entry);
  // A mesh the object left in its file (IVDeferredMesh) is read before the write and stays loaded.
  bool WriteObjectFile(ObjectFileEntry& entry);
  // Reads the mesh of a listed object whose mesh stayed in its object file → true when it is
  // loaded; false for an object that is not listed, keeps no deferred mesh, lives in an external
  // file, or whose file cannot be read.
  bool LoadObjectMesh(MDynBase* object);
  // Drops the loaded mesh of such an object (a later LoadObjectMesh brings it back) → false for
  // an object without a deferred mesh.
  bool UnloadObjectMesh(MDynBase* object);
  // Segment files: the current one is read with the mask reader (-2: the stored current one,
  // the first entry when none is stored; an empty list makes a new one) → false with a
  // message naming the file when it cannot be read.
  bool SelectSegmentFile(int32_t index);
  bool NewSegmentFile();
  bool AddSegmentFile(const MFileName& file);
  bool RemoveSegmentFile(uint32_t index, bool keep);
  void RemoveAllSegmentFiles(bool keep);
  // Polyline files: the current one is read as an object file and gets an entry (-2: the
  // stored current one, the first entry when none is stored; an empty list makes a new one).
  // A file that cannot be read is reported and replaced by a new polyline database; the file
  // stays where it is. A program without the polyline database class (no visualisation
  // objects linked in) keeps the list and the current index as they are and makes nothing: the
  // files then pass through a save unchanged. → false for an index outside the list, or when no
  // new polyline database can be made.
  bool SelectPolylineFile(int32_t index);
  // Appends "Polyline<n>.dcp" (the first number free in the project) and an entry holding a
  // new polyline database → false, nothing changed, when the database cannot be made.
  bool NewPolylineFile();
  // Removes the polyline file at `index` (-2: the current one, -1: none) from the list and its
  // entry, whose name goes onto the obsolete list; the current index keeps naming the same file,
  // or the one before it when it was the removed one → false for an index out of range.
  bool RemovePolylineFile(int32_t index);
  // Reads every top-level chunk of the external object file at `index` as an object into an
  // entry of that file's name marked external; the index becomes current → false when the
  // file cannot be opened, is not a whole chunk file or a record cannot be read (the entries
  // read so far stay).
  bool LoadExternalFile(int32_t index);
  // Deletes every obsolete file that no list of the record names and that is not the project
  // file itself; the list is emptied → true.
  bool RemoveObsoleteFiles();
  // True when the project file or a companion file (object, polyline, segment, external or STL
  // list) is not writable, or the project directory cannot be written (a save renames files in
  // it).
  bool HasReadOnlyFile() const;
  // Makes the project file and the listed companion files writable by their owner → false
  // when any change fails (all are tried).
  bool ClearReadOnlyFlags() const;

  // --- Fields ----------------------------------------------------------------------------

  MFileName& GetPath() { return path_; }
  const MFileName& GetPath() const { return path_; }
  // The project directory with a trailing '/', empty for a record without path.
  std::string GetDirectory() const;
  // The full path of a list name in the project directory.
  MFileName PathOf(const char* name) const;

  std::vector<MString>& ImageFiles() { return imageFiles_; }
  std::vector<float>& SlicePositions() { return slicePositions_; }
  std::vector<MString>& SegmentFiles() { return segmentFiles_; }
  std::vector<MString>& ExternalFiles() { return externalFiles_; }
  std::vector<MString>& PolylineFiles() { return polylineFiles_; }
  std::vector<MString>& StlFiles() { return stlFiles_; }
  std::vector<MString>& ObsoleteFiles() { return obsoleteFiles_; }
  std::vector<MString>& MissingFiles() { return missingFiles_; }
  std::vector<ObjectFileEntry>& Objects() { return objects_; }
  int32_t& CurrentSegment() { return currentSegment_; }
  int32_t& CurrentExternal() { return currentExternal_; }
  int32_t& CurrentPolyline() { return currentPolyline_; }

  MGeometryRecord& Geometry();
  MHandle<MGeometryRecord>& GeometryHandle() { return geometry_; }
  MHandle<MGreyWindowTable>& GreyWindow() { return greyWindow_; }
  MHandle<MImageVolume>& Volume() { return volume_; }
  MHandle<MSegmentation>& Segmentation() { return segmentation_; }
  // The volume and the segmentation, null while the record holds none.
  MImageVolume* FindVolume() const;
  MSegmentation* FindSegmentation() const;

  MString& PatientName() { return patientName_; }
  MString& Institute() { return institute_; }
  uint16_t loadedLow = 0, loadedHigh = 4095;
  uint16_t storedLow = 0, storedHigh = 4095;
  uint16_t contrastLow = 0, contrastHigh = 4095;
  uint16_t spare = 10;
  uint8_t tiltApplied = 0;
  bool ImagesUnloaded() const { return imagesUnloaded_ != 0; }
  // The columns of the images read last (the volume's rows are rounded up to 4 bytes); 0 before
  // ReadImages.
  uint16_t GetColumns() const { return columns_; }

 private:
  // Image header values → false when the file cannot be read as an image file.
  struct ImageHeader;
  bool ReadImageHeaderOf(const MFileName& file, ImageHeader& header) const;
  void TakeSeriesValues(const ImageHeader& header, const char* fileName);
  bool CopyIntoProject(const MFileName& file, MString& name);
  // Reads the image file's header (its finite slice position into `position`) and its pixels
  // into slice `slice` of the volume, in one pass over the file.
  bool ReadImagePixels(uint16_t slice, const MFileName& file, uint16_t rows, float& position);
  bool IsListedName(const char* name) const;
  // An object whose mesh stayed in its file (IVDeferredMesh) reads it, to be written whole.
  void LoadMeshForWrite(MDynBase* object);

  // ProjectFile.cpp.
  bool ReadHeaderSection(MChunkFile& file, const char* pathText);
  bool ReadNameSection(MChunkFile& file, const char* id, std::vector<MString>& list,
                       int32_t* current, bool withCurrent, bool reportMissing, bool& complete);
  bool ReadObjectSection(MChunkFile& file, bool& complete);
  bool WriteHeaderSection(MChunkFile& file);
  bool WriteNameSection(MChunkFile& file, const char* id, uint8_t minor,
                        const std::vector<MString>& list, const int32_t* current);
  bool WriteObjectSection(MChunkFile& file);
  bool WriteCompanionFiles();

  MFileName path_;
  uint8_t imagesUnloaded_ = 0;
  uint16_t columns_ = 0;
  std::vector<MString> obsoleteFiles_;
  std::vector<MString> stlFiles_;
  std::vector<MString> segmentFiles_;
  int32_t currentSegment_ = kNone;
  std::vector<MString> externalFiles_;
  int32_t currentExternal_ = kNone;
  std::vector<MString> polylineFiles_;
  int32_t currentPolyline_ = kNone;
  std::vector<ObjectFileEntry> objects_;
  std::vector<MString> missingFiles_;
  // Files this record reserved (created empty) for entries; removed again unless written.
  std::vector<MString> reservedFiles_;
  MHandle<MGeometryRecord> geometry_;
  MString institute_;
  MString patientName_;
  MHandle<MGreyWindowTable> greyWindow_;
  MHandle<MImageVolume> volume_;
  MHandle<MSegmentation> segmentation_;
  std::vector<MString> imageFiles_;
  std::vector<float> slicePositions_;
};
