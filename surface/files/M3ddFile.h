#pragma once
// M3ddFile: the 3DD volume file, one segmented object as a stack of slices, each slice a narrow
// band of signed distances around the object's outline (imaging/ThreeDdSegmentCoding.h), with
// the text labels that the conversion engraves into the slices.
//
// Layout:
//   0            typed header (MHeaderFile): FILE_TYPE "QUORVANDEEL_3D", VERSION 1.32,
//                HEADER_SIZE, the own fields (Field), "HEADER_END"; zero bytes up to
//                T = (header text length + 272) & ~0xFF
//   LABEL_POS=T  label section (MLabelSet), always written, then zero bytes up to HEADER_SIZE
//                = T + ((section length + 256) & ~0xFF)
//   HEADER_SIZE  the box: six u16 big-endian, x from, x to, y from, y to, z from, z to
//                (files from version 1.09 on)
//   after it     the slice table: Z_SIZE u32 little-endian, the offset of slice i's record or
//                0 when slice i was never written
//   records      in writing order: i32 position in mm x 100000 (truncated toward zero), then,
//                unless the slice was written without image, its coded distance image
//
// Writing (the mask export): set the fields, the box and the label set, OpenWrite, WriteSlice
// per slice in order, CloseFile. The file goes to a temporary beside the target that replaces
// it only when CloseFile finds every write complete; any failure is reported in a warning box
// and leaves a previous file as it was.
//
// Reading (conversion, surface calculation, label placement): OpenRead, then ReadSlice or
// GetSlicePosition in any order, CloseFile. Every offset, count and column of the file is
// checked against the file's length, the slice table, Z_SIZE and X_SIZE before use; problems
// are reported in warning boxes and a slice that cannot be read whole is not returned. Slice
// operations on a file that is not open change nothing and answer failure.
#include <cfloat>
#include <cstdint>
#include <cstdio>

#include "foundation/MBuffer.h"
#include "foundation/MHeaderFile.h"
#include "foundation/MString.h"
#include "imaging/MImage.h"
#include "surface/labels/MLabelPlacement.h"
#include "surface/labels/MLabelSet.h"

class MFileName;
class MImageFile;

class M3ddFile : public MHeaderFile {
 public:
  // The own fields, by index.
  enum Field : uint16_t {
    kXSize = 0,        // ushort: columns of each slice (1 .. 4096)
    kYSize = 1,        // ushort: rows of each slice
    kZSize = 2,        // ushort: number of slices, the entries of the slice table
    kPixelSize = 3,    // float: millimetres per pixel
    kGantryTilt = 4,   // float: degrees
    kOrientation = 5,  // string: three-letter orientation code (OrientationIsUsable first)
    kRightHanded = 6,  // ubyte: 1 when the axes form a right-handed system
    kPatientName = 7,  // string
    kInstitute = 8,    // string
    kLabelPos = 9,     // ulong: offset of the label section
    kGtZBase = 10,     // float: untilted position (mm) of the slice the tilt correction keeps
    kGtYSize = 11,     // float: rows per slice after the gantry-tilt correction
  };
  static constexpr int32_t kFieldCount = 12;
  // The six values of the box.
  enum BoxValue : int32_t { kXFrom = 0, kXTo, kYFrom, kYTo, kZFrom, kZTo, kBoxValues };

  static constexpr float kVersion = 1.32f;
  static constexpr const char* kFileType = "QUORVANDEEL_3D";
  static constexpr const char* kEndMarker = "HEADER_END";
  // What ReadSlice and GetSlicePosition answer for a slice they cannot give.
  static constexpr float kNoSlice = FLT_MAX;
  // WriteHeader's answer when the header text ran into the label section.
  static constexpr uint16_t kHeaderSizeFailed = 0xFFFF;

  // A closed file: fields unset, empty label set, no distance image, slice counter 0.
  M3ddFile();
  // The same, with X_SIZE, Y_SIZE, PIXEL_SIZE, GANTRY_TILT, PATIENT_NAME and INSTITUTE copied
  // from the image file (value and set state) and Z_SIZE = sliceCount.
  M3ddFile(const MImageFile& image, uint16_t sliceCount);
  // Closes the file as CloseFile does.
  ~M3ddFile() override;

  // Empties a label set: 16 new empty label records, slot mask 0. The file's own set starts so;
  // the mask export also uses it for the sets it builds.
  static void InitLabels(MLabelSet& labels);

  // --- Writing -------------------------------------------------------------------------------

  // Creates the file: header and label section (WriteHeader), the box big-endian, the slice
  // table with Z_SIZE zero entries → true, ready for WriteSlice. False, nothing written, when
  // X_SIZE (1 .. 4096), Y_SIZE (at least 1) or Z_SIZE is missing or out of range, or the
  // label section does not fit a header ("Unable to write the 3D File %s : %s"); when the
  // file cannot be created ("Unable to open 3D File. (<path>: <reason>)"); when the header, box or
  // table cannot be written (reported; a previous file stays).
  bool OpenWrite(const MFileName& name);
  // Opens the file for writing and writes the header with LABEL_POS = T and HEADER_SIZE =
  // T + labelBytes, then the label section when `labels` is given, zero bytes up to
  // HEADER_SIZE → HEADER_SIZE. kHeaderSizeFailed when the header text ran past T or T +
  // labelBytes exceeds the largest header ("Header size calculation failed."); 0 when the file
  // is not open afterwards or a write fell short. `labelBytes` must be a multiple of 256 that
  // holds the section.
  uint16_t WriteHeader(const MFileName& name, uint32_t labelBytes, const MLabelSet* labels);
  // Appends the record of the next slice: its table entry, the position and, unless
  // withoutImage, the coded distance image of `image` (Y_SIZE rows x X_SIZE columns of grey
  // values), the object being the grey values from `low` up for high = 0xFFFF, else low ..
  // high. → true. False, and the file is dropped (CloseFile leaves a previous file as it was),
  // when all Z_SIZE slices are written already, the position cannot be stored, the image has
  // no pixels or another size, memory runs out or a write falls short, each reported. A row
  // that needs more segments than a wide row can hold is reported ("IMA-Error : number entries
  // too high in compression") and keeps its first 255. False without a report when no file is
  // open for writing.
  bool WriteSlice(const MImage16& image, uint16_t low, uint16_t high, float position,
                  bool withoutImage);
  // Closes the file and frees the distance image's pixels. A file being written replaces its
  // target now → false when that fails (reported) or an earlier write failed; true otherwise,
  // also for a file that was read or was not open.
  bool CloseFile();

  // --- Reading -------------------------------------------------------------------------------

  // Opens a 3DD file: header (ReadHeader with the file's label set and read-labels flag), box,
  // slice table; with the read-labels flag the box is widened by the label boxes and the label
  // raster is created → true. False, the file closed, with "Unable to open 3D File (<path>:
  // <reason>)" when it does not open, "Incompatible file version : %2.2f (current %2.2f)\n" for a
  // header of another type or version or one that cannot be read, and "Damaged 3D File %s : %s"
  // when the fields, label section, box or slice table cannot be trusted.
  bool OpenRead(const MFileName& name);
  // Opens the file for reading and reads its header → 2 for VERSION 1.32, 1 for another version
  // 1.x, 0 otherwise: the file does not open, the header text is malformed, VERSION is missing
  // or 0, FILE_TYPE is not "QUORVANDEEL_3D" (case-sensitive, every version), HEADER_SIZE is
  // missing or not acceptable. With `labels` and readLabels, and LABEL_POS set, the label
  // section is read into `labels` and every used label gets its outline (FrameLabel); a
  // section that cannot be read gives 0 too. On success the file is at HEADER_SIZE.
  int ReadHeader(const MFileName& name, MLabelSet* labels, bool readLabels);
  // Decodes slice i into `image`, sized Y_SIZE x X_SIZE: the full signed distance image
  // (1/100 pixel, positive inside); its position tag becomes trunc(position x 200) & 0xFFFF
  // and the slice counter increases → the position in millimetres. kNoSlice, the image as it
  // was, with "End of the 3dd file" when i is not below Z_SIZE or slice i was never written,
  // "Checksum error in uncompressing images" for a wrong checksum, "Damaged slice %u in 3D
  // File %s" for a record that does not fit the file or the slice, and "Out of memory -
  // LEES_GECOMPRIMEERD_AFSTAND_BEELD (3)" when memory runs out (the image may then be empty).
  // kNoSlice without a report when no file is open for reading.
  float ReadSlice(uint32_t i, MImage32& image);
  // The position of slice i without decoding it; kNoSlice with the reports of ReadSlice.
  float GetSlicePosition(uint32_t i);
  // ReadSlice of the table entry after the one read last (the first entry after opening).
  float ReadNextSlice(MImage32& image);

  // --- Labels ----------------------------------------------------------------------------------

  // Gives `label` one closed 4-point outline in its frame layer around its text layer's box
  // (recomputed first), in pixels: every coordinate divided by 120 and a margin of 2 /
  // pixelSize, the corners (min x − m, min y − m), (max x + m, min y − m), (max x + m,
  // max y + m), (min x − m, max y + m) truncated toward zero (and kept within int32); then the
  // frame layer's box is recomputed. A pixel size that is not positive and finite gives no
  // margin; a text layer without points leaves the frame layer empty. → false when memory ran
  // out (the frame layer is then empty).
  static bool FrameLabel(MLabelFont& label, float pixelSize);

  MLabelSet& GetLabels() { return labels_; }
  // Label record i (0 .. 15).
  MLabelFont& GetLabel(int32_t i) { return labels_.labels[i]; }
  // The label raster record: the label image of the slice conversion, created by OpenRead.
  MLabelPlacement& GetLabelPlacement() { return labelPlacement_; }
  // Whether OpenRead reads the label section (set at construction).
  bool GetReadLabels() const { return readLabels_ != 0; }
  void SetReadLabels(bool read) { readLabels_ = read ? 1 : 0; }

  // --- State -----------------------------------------------------------------------------------

  // The six box values (kXFrom .. kZTo), for callers to read and set. After OpenRead every
  // pair lies within the size: from <= to <= X_SIZE, Y_SIZE, Z_SIZE.
  uint16_t* GetBox() { return box_; }
  // The C stream, null while the file is closed.
  FILE* GetStream() const { return GetFile(); }
  // Slices written or read since opening.
  uint16_t GetSliceCount() const { return sliceCount_; }

 private:
  // Drops a file being written: closed without replacing its target.
  void FailWrite();
  // Reports a damaged file being opened and closes it → false.
  bool RefuseDamaged(const char* reason);
  // Whether the open file starts with this type's FILE_TYPE line and a version of this major
  // version: a file whose header then fails to read is damaged, not of another version.
  bool NamesItselfA3dFile();
  // The size fields of an open file, checked → false when one is missing or out of range.
  bool TakeSizes();
  // Reads the box as the file's version has it and brings it within the size → false when the
  // file ends within it.
  bool ReadBox(float version);
  // Reads the slice table at the current position → false when the file ends within it.
  bool ReadSliceTable();
  // The record offset of slice i, checked against the table and the file → false, reported.
  bool FindRecord(uint32_t i, uint32_t& offset);
  // Reads the record at `offset` into record_ → its length; 0, reported, when it is shorter
  // than its position or cannot be read.
  uint32_t ReadRecord(uint32_t i, uint32_t offset);
  // The first byte after the record at `offset`: the next record's offset or the file's end.
  uint32_t RecordEnd(uint32_t offset) const;
  // Reads the label section at LABEL_POS and frames the labels → false with damage_ set.
  bool ReadLabelSection(MLabelSet& labels);
  const char* NameForMessages() const;

  // The label raster record, then the read-labels flag.
  MLabelPlacement labelPlacement_;
  uint8_t readLabels_ = 1;
  uint16_t sliceCount_ = 0;
  uint32_t tableCursor_ = 0;
  uint32_t recordOffset_ = 0;
  MImage32 distance_;
  uint32_t tableOffset_ = 0;
  uint16_t box_[kBoxValues] = {};
  MLabelSet labels_;

  // The state of an open file beyond the stored fields.
  uint16_t columns_ = 0;
  uint16_t rows_ = 0;
  uint16_t slices_ = 0;
  bool writing_ = false;
  bool reading_ = false;
  bool writeFailed_ = false;
  uint32_t fileLength_ = 0;
  float fileVersion_ = 0.0f;
  MString damage_;                  // why ReadHeader refused a header that read well
  MBuffer<uint32_t> table_;         // the slice table as read
  MBuffer<uint32_t> recordStarts_;  // its usable offsets in ascending order, each once
  MBuffer<uint8_t> record_;         // the bytes of the record being coded or decoded
  MBuffer<uint8_t> marks_;          // the decoder's pixel marks
};
