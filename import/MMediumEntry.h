#pragma once
// MMediumEntry: a node of the import tree that stands for something on a medium: a volume (one
// SCSI device), a directory, or one image file; the disk entries and the vendor media derive
// from these kinds. Beside the tree state it carries what a conversion needs: the source name,
// the output name relative to the parent's output directory, the conversion mode and the device.
//
// Output names come from the image sets: "<name>.pat" / "<name><set>.pat" for a project group,
// "<name>.<number>" for an image; every entry keeps the set index and image number it got, so a
// renamed group rebuilds its names with the same rules.
#include <cstdint>
#include <memory>

#include "foundation/MByteOrder.h"
#include "foundation/MString.h"
#include "imaging/MImageFile.h"
#include "import/MTreeNode.h"

class MDumpParams;
class MImageReader;
class MImageSetList;
class MProjectData;
class MScsiDevice;

class MMediumEntry : public MTreeNode {
 public:
  // Conversion modes, ordered by their value range.
  static constexpr uint32_t kModeCT = 0;
  static constexpr uint32_t kModeMR = 1;
  static constexpr uint32_t kModeMinimal = 2;
  // No set index or image number given yet.
  static constexpr uint32_t kNoNumber = 0xFFFFFFFF;

  // Kind "Medium Entry"; the name becomes the source name.
  explicit MMediumEntry(const char* name);
  explicit MMediumEntry(MScsiDevice* device);
  // The tree part, byte order, names, device, kind, sectors, numbers; the conversion mode
  // through PropagateConversionMode.
  MMediumEntry(const MMediumEntry& other);
  ~MMediumEntry() override;

  std::unique_ptr<MTreeNode> Clone() const override;

  // --- Virtual operations after the tree's ------------------------------------------------

  // Decides what the entry is and sets its label → base: true when it has a device.
  virtual bool Identify();
  // Converts the checked part of the subtree into files below `targetDirectory` → false when
  // nothing was converted. A project group writes its images, then its project and
  // "lyrdat.inf" in its own directory; an earlier project there is replaced only when the user
  // says so ("A project %s exists already. Replace it?"), and nothing is written otherwise.
  virtual bool Convert(const char* targetDirectory);
  // Copies raw sectors of the entry's medium into a file of `targetDirectory` → base: false.
  virtual bool Dump(const char* targetDirectory, const MDumpParams& parameters);
  // Initialises the entry from one directory record of its medium → base: false.
  virtual bool InitFromRecord(const void* record);
  // Regroups the image files below into project groups → base: false.
  virtual bool GroupIntoImageSets();

  // --- Conversion mode --------------------------------------------------------------------

  // Sets the mode on the entry and every descendant.
  void SetConversionMode(uint32_t mode);
  // Within one directory the widest range asked for wins: when the entry has a parent and is
  // not a volume, a parent with a lower mode gets `mode` for its whole subtree and the entry
  // takes the parent's mode; otherwise the entry takes `mode`. Then every child likewise.
  void PropagateConversionMode(uint32_t mode);
  uint32_t GetConversionMode() const { return conversionMode; }

  // Renames a project group: the label becomes `name`, the output names of the group and of
  // its images are rebuilt from it with the patient file-name rules, numbers unchanged → false,
  // nothing changed, for an entry that is not a project group or a name another group under the
  // same parent has already.
  bool Rename(const char* name);

  MByteOrder byteOrder;
  MString sourceName;
  MString outputName;
  uint32_t conversionMode = kModeCT;
  MScsiDevice* device = nullptr;  // not owned
  uint32_t firstSector = 0;
  uint32_t sectorCount = 0;
  // The image set and the number inside it (images), the set (project groups).
  uint32_t setIndex = kNoNumber;
  uint32_t imageNumber = kNoNumber;
  // The name the output names are made from (project groups).
  MString fileNameBase;

 protected:
  // The children's part of Convert: converts them into `directory`, lists the image files that
  // converted in `project` (a project group reports progress per image) → whether anything
  // converted. Convert writes nothing more after false and removes the directory levels it made
  // when they are empty.
  virtual bool ConvertChildren(const char* directory, MProjectData& project);
  // Whether the output name is one plain name ("" joins nothing): no '/', not "." or "..", so
  // that every joined path stays below the import target → false, after a stop box naming the
  // entry ("The name of %s leads out of the import folder. It is not converted."), for a name
  // that would leave it.
  bool OutputNameStaysBelow() const;
};

class MMediumVolume : public MMediumEntry {
 public:
  explicit MMediumVolume(const char* name);
  explicit MMediumVolume(MScsiDevice* device);
  MMediumVolume(const MMediumVolume& other);

  std::unique_ptr<MTreeNode> Clone() const override;
  // Without a device false. Otherwise "<vendor> : Unknown medium" and true when a unit is
  // ready, "<vendor> : No medium" and false when not.
  bool Identify() override;
  // Expand, then the grouping of every container child → false at the first that fails.
  bool GroupIntoImageSets() override;
  // Writes every second sector of the range (start, start + 2, ... up to the end) of an
  // optical memory drive to "<label>.dmp" in `targetDirectory` (the label cleaned to a short
  // plain name), a cleared sector for each one that cannot be read, under a progress step. An
  // existing file is replaced only when the user agrees; the new file takes its place only once
  // it is complete. → true only when every sector asked for was read and written: without a
  // device, with parameters out of range, when the user keeps the existing file, when the file
  // cannot be written (nothing replaced then), when a sector could not be read, and for a
  // drive that is not an optical memory (the file is then empty) a box says why and the result
  // is false. A start above the end writes an empty file.
  bool Dump(const char* targetDirectory, const MDumpParams& parameters) override;
  // The path of the dump file of this volume in `targetDirectory`.
  MString DumpPath(const char* targetDirectory) const;

  void* vendorData = nullptr;  // the vendor volume's own data; not owned, shared by copies
  uint8_t hasMedium = 0;
};

class MMediumDirectory : public MMediumEntry {
 public:
  explicit MMediumDirectory(const char* name);
  explicit MMediumDirectory(MScsiDevice* device);
  MMediumDirectory(const MMediumDirectory& other);
  ~MMediumDirectory() override;

  std::unique_ptr<MTreeNode> Clone() const override;
  // Deletes the children and the image sets.
  void DeleteChildren() override;

  // The directory's image sets, made on its first grouping.
  std::unique_ptr<MImageSetList> imageSets;
  uint32_t reserved = 0;
};

class MMediumFileEntry : public MMediumEntry {
 public:
  explicit MMediumFileEntry(const char* name);
  explicit MMediumFileEntry(MScsiDevice* device);
  // Copies the entry without its reader and with an empty header.
  MMediumFileEntry(const MMediumFileEntry& other);
  ~MMediumFileEntry() override;

  std::unique_ptr<MTreeNode> Clone() const override;

  std::unique_ptr<MImageReader> reader;
  uint16_t originalIndex = 0;
  uint32_t dataSize = 0;  // the two words of the vendor file entries
  uint32_t vendorWord = 0;
  MImageFile header;
};
