#pragma once
// What the vendor media share: the optical disks of the GE Advantage, GE YMS, Philips and
// Siemens consoles and the GE tapes each form a family of import-tree nodes (a volume, its
// directories, its image files). Every family reads its medium with the sector size of its
// table row, converts an image through one routine (MVendorFileEntry::Convert) and groups a
// directory into project groups through one routine (MVendorDirectory::GroupIntoImageSets);
// the rows of kVendorFamilies hold all their differences.
//
// Nothing here shows a message: a failed read, a missing signature or a failed conversion is a
// false result. A conversion that fails leaves no output file.
#include <cstdint>
#include <memory>
#include <vector>

#include "import/MMediumEntry.h"

class MBinaryFile;
class MImageReader;
class MImageSetKey;

namespace vx::import {

enum class VendorFamilyId : uint8_t { kGEAdvantage, kGEYms, kGETape, kPhilips, kSiemens };

// How a family's directory grouping reports progress.
enum class GroupProgress : uint8_t {
  kNone,            // no progress step
  kAdvanceEach,     // advanced by 1 for every work-list entry
  kPositionOnTake,  // set to the entry's index after each entry taken
};

struct VendorFamily {
  VendorFamilyId id;
  // The logical sector size every read of the family uses.
  uint32_t sectorSize;
  // The reader stays in the entry between conversions (given the new bytes each time).
  bool keepsReader;
  // ConvertImage reads the header itself (the reader is fresh).
  bool readsHeader;
  // ORIGINAL_INDEX and IMAGE_NAME are set before converting.
  bool setsNames;
  GroupProgress progress;
};

// In the order of VendorFamilyId.
extern const VendorFamily kVendorFamilies[5];
const VendorFamily& FamilyOf(VendorFamilyId id);
// Sets the device's logical sector size to the family's (nothing for a null device).
void UseFamilySectorSize(MScsiDevice* device, VendorFamilyId id);

}  // namespace vx::import

// A vendor image file. A constructor given a device sets the device's sector size from the
// family's row, and every vendor entry's byte order is file order 0 (big-endian).
class MVendorFileEntry : public MMediumFileEntry {
 public:
  MVendorFileEntry(MScsiDevice* device, vx::import::VendorFamilyId family);
  MVendorFileEntry(const MVendorFileEntry& other) = default;

  // The shared conversion into "<target>/<outputName>": failed, with nothing read from the
  // medium (a tape family reads its file first, see ReadsBeforeCheck), when the entry is not
  // checked; failed when the bytes cannot be read whole, the reader cannot convert them or the
  // write fails (a failed write leaves no file); converted once the image file is written
  // whole. The memory file that held the bytes is freed and a kept reader is detached from it.
  MConvertResult Convert(const char* targetDirectory) final;

  const vx::import::VendorFamily& Family() const { return vx::import::FamilyOf(family_); }

 protected:
  // The image's bytes from the medium → false when a read fails or delivers fewer bytes.
  virtual bool ReadImageBytes(std::vector<uint8_t>& bytes) = 0;
  // A new reader of the family bound to `source`.
  virtual std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const = 0;
  // True for a family whose tape must move on whether or not the image is wanted.
  virtual bool ReadsBeforeCheck() const { return false; }
  // A file still labelled "File" takes the label "<ID> (<slice position>)" from its header.
  void LabelFromHeader();

 private:
  vx::import::VendorFamilyId family_;
};

// A vendor directory: patients, studies or series of a medium, and the project groups that
// grouping makes below it.
class MVendorDirectory : public MMediumDirectory {
 public:
  MVendorDirectory(MScsiDevice* device, vx::import::VendorFamilyId family);
  MVendorDirectory(const MVendorDirectory& other) = default;

  // True at once when the directory was grouped already or is a project group. Otherwise
  // Expand; without children false. Every child moves to a work list; the entries the family
  // takes go, with the names of their image set, into the project group of their set (made in
  // order of first use, kind bit 16, named after the set's patient); the rest leave the tree.
  bool GroupIntoImageSets() final;

  const vx::import::VendorFamily& Family() const { return vx::import::FamilyOf(family_); }

 protected:
  // Whether the family takes `entry` into a group, and its key → false: dropped.
  virtual bool TakeEntry(MTreeNode& entry, MImageSetKey& key) = 0;
  // A new, empty directory of the family's group class.
  virtual std::unique_ptr<MVendorDirectory> MakeGroup() const = 0;

 private:
  vx::import::VendorFamilyId family_;
};
