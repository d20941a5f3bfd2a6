#pragma once
// The GE tape: one tape file per image, listed by three index files of exams, series and images
// (big-endian 16-bit words; -1 means none). A tape can only be read in order, so the family
// lists series from the index and converts a series in one pass over its image files.
//
// Tape layout. A labelled tape begins with a label file whose first block begins with
// "MTAPEC"; its index lies one filemark after the start and its images seven filemarks after
// the start. An unlabelled tape has its index at block 0 of partition 1 and its images at block
// 0 of partition 0. The first block at the index (exactly 512 bytes) holds the medium text
// "Advantage" or "GENESIS"; two filemarks further come the exam, series and image files, each
// ended by a filemark. Image number n is the tape file n filemarks after the images' position.
//
// MGETapeVolume lists one MGETapeSeriesDirectory per series, each with one MGETapeFile per image
// in ascending image number; images convert through MReaderGEDat.
//
// What the tape claims is checked before use: a tape file is read whole in blocks of 8192
// bytes up to kMaxFileBytes (a longer file, or a read that fails, fails it and leaves the tape
// inside the file); a link that is -1, negative or at or past the end of its array is none, and
// a record that a chain reaches a second time ends that chain, so every record is listed once.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/MByteOrder.h"
#include "import/MVendorMedium.h"

// An exam record (index file 1, 256 bytes).
struct MGeTapeIndexC {
  static constexpr uint32_t kBytes = 256;
  static constexpr uint32_t kTextLength = 25;

  // All bits set: none, or not yet decoded.
  int16_t kind = -1;
  int16_t relatedWord[2] = {-1, -1};  // offsets 6 and 8
  int16_t firstSeriesWord = -1;       // offset 10
  char examText[kTextLength + 1] = {};
  char modality[4] = {};
  // The links resolved to indices of their arrays (-1: none).
  int32_t related[2] = {-1, -1};
  int32_t firstSeries = -1;

  // Takes the fields of `raw` (kBytes bytes), words through `order`.
  void Decode(const uint8_t* raw, const MByteOrder& order);
};

// A series record (index file 2, 256 bytes).
struct MGeTapeIndexB {
  static constexpr uint32_t kBytes = 256;

  int16_t kind = -1;
  int16_t relatedWord = -1;     // offset 6
  int16_t nextWord = -1;        // offset 8: the exam's next series
  int16_t firstImageWord = -1;  // offset 10
  uint16_t seriesNumber = 0xFFFF;
  uint32_t value18 = 0xFFFFFFFF;
  uint16_t value22 = 0xFFFF;
  char modality[4] = {};
  int32_t related = -1;
  int32_t next = -1;
  int32_t firstImage = -1;

  void Decode(const uint8_t* raw, const MByteOrder& order);
};

// An image record (index file 3, 34 bytes).
struct MGeTapeIndexA {
  static constexpr uint32_t kBytes = 34;

  // Also the number of filemarks from the images' position to the image's tape file.
  int16_t imageNumber = -1;  // offset 2
  int16_t relatedWord = -1;  // offset 4
  int16_t nextWord = -1;     // offset 6: the series' next image
  int16_t value12 = -1;
  char modality[4] = {};
  int32_t related = -1;
  int32_t next = -1;

  void Decode(const uint8_t* raw, const MByteOrder& order);
};

// The decoded index of one tape, shared by the volume and the entries made from it (copies of
// the tree stay valid when the volume goes).
struct MGeTapeIndex {
  std::vector<MGeTapeIndexC> exams;
  std::vector<MGeTapeIndexB> series;
  std::vector<MGeTapeIndexA> images;
  bool labelled = false;

  // The records of one index file's bytes: exams and series while their kind is 1 and 2, images
  // while the image number and the word at 12 are not negative.
  void AddExams(const std::vector<uint8_t>& file);
  void AddSeries(const std::vector<uint8_t>& file);
  void AddImages(const std::vector<uint8_t>& file);
  // Resolves the links of every exam in order along its series chain and each series' image
  // chain, and copies the exam's modality text down both chains. A record that was reached
  // before is not linked again.
  void ResolveLinks();
};

// Reads the tape file at the current position: blocks of 8192 bytes up to a filemark, the end
// of the data or an empty read → false when a read fails or the file exceeds kMaxFileBytes (the
// tape then stands inside the file).
bool ReadGETapeFile(MScsiDevice& device, std::vector<uint8_t>& bytes);

class MGETapeVolume final : public MMediumVolume {
 public:
  enum class Place : uint8_t { kIndex, kImages };
  static constexpr uint32_t kIdentifyBytes = 512;

  // Sets the device's sector size to 8192.
  explicit MGETapeVolume(MScsiDevice* device);
  MGETapeVolume(const MGETapeVolume& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // The volume's Identify; the 512-byte block at the current position decides the labelled
  // flag; at the index a 512-byte block must hold "Advantage" (label "<vendor>: GE Advantage",
  // output name "GE_ADVA") or "GENESIS" ("<vendor>: GE HiLight Advantage", "GE_GENE"). A block
  // of another length fails its read.
  bool Identify() override;
  // True when it has children; otherwise ReadIndex (false: false), then one series directory
  // per series of each exam's chain, in exam order → whether it has children.
  bool Expand() override;

  // Moves the tape to its index or its images → whether the tape commands succeeded.
  bool Position(Place place);
  static bool Position(MScsiDevice& device, bool labelled, Place place);
  // Positions at the index, skips two filemarks, reads the three index files whole, resolves
  // the links and positions at the images → false when a command or a read fails. The index
  // is replaced once all three files are read.
  bool ReadIndex();

  uint8_t labelled = 0;
  std::shared_ptr<const MGeTapeIndex> index;
};

class MGETapeSeriesDirectory final : public MVendorDirectory {
 public:
  // A series whose chain begins at image record `firstImage` of `index`.
  MGETapeSeriesDirectory(MScsiDevice* device, std::shared_ptr<const MGeTapeIndex> index,
                         int32_t firstImage);
  MGETapeSeriesDirectory(const MGETapeSeriesDirectory& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // True when it has children; otherwise one file per image of the chain (false when none),
  // sorted by image number.
  bool Expand() override;
  // Puts the children in ascending signed image number, of equal numbers the earlier first.
  void SortByImageNumber();

  std::shared_ptr<const MGeTapeIndex> index;
  int32_t firstImage = -1;

 protected:
  // Every image of the series, keyed by the series label: one project group.
  bool TakeEntry(MTreeNode& entry, MImageSetKey& key) override;
  std::unique_ptr<MVendorDirectory> MakeGroup() const override;
  // Images: positions the tape at the images, spaces to the first checked image's file and
  // reads every file from there to the last checked one, converting the checked; a number
  // already read is passed over. A failed tape command or a file the tape did not leave at its
  // end ends it failed and removes the image files written by this call. Other children:
  // as every entry converts them.
  MConvertResult ConvertChildren(const char* directory, MProjectData& project) override;
};

class MGETapeFile final : public MVendorFileEntry {
 public:
  MGETapeFile(MScsiDevice* device, std::shared_ptr<const MGeTapeIndex> index, int32_t record);
  MGETapeFile(const MGETapeFile& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // Reads the tape file at the current position and its header with a fresh MReaderGEDat; a
  // label still "File" becomes "<ID> (<SLICE_POS %+04.2f>)" → the header read's result.
  bool Identify() override;

  // The signed image number of the file's record (-1 without one).
  int16_t ImageNumber() const;
  // False after a read that did not end at the end of the tape file.
  bool TapeInStep() const { return inStep_; }

  std::shared_ptr<const MGeTapeIndex> index;
  int32_t record = -1;

 protected:
  // The whole tape file at the current position.
  bool ReadImageBytes(std::vector<uint8_t>& bytes) override;
  std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const override;
  bool ReadsBeforeCheck() const override { return true; }

 private:
  bool inStep_ = true;
};
