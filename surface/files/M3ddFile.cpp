/*
 * Writes and reads 3D files: a header with a label section, a box of six values, a table of slice
 * offsets, and records holding a slice's position and its coded distances. Writing goes from
 * OpenWrite, which reserves a zeroed table, through WriteSlice for the slices in order to
 * CloseFile. Reading starts with OpenRead, which loads and checks the table, and goes on by index
 * with ReadSlice and GetSlicePosition or in sequence with ReadNextSlice. Both directions share the
 * table cursor and the working buffers, so opening for either first closes what was open.
 */
#include "surface/files/M3ddFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/MFieldValue.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "imaging/MImageFile.h"
#include "slices/MPolyline.h"
#include "surface/calculation/BoundaryDistances.h"
#include "surface/files/ThreeDdSegmentCoding.h"

namespace {

// The fields are addressed by their index in this table, so its order has to agree with the
// constants such as kXSize and kLabelPos.
const MFieldList::Definition k3ddFields[M3ddFile::kFieldCount] = {
    "ushort : X_SIZE",       "ushort : Y_SIZE",       "ushort : Z_SIZE",
    "float  : PIXEL_SIZE",   "float  : GANTRY_TILT",  "string : ORIENTATION",
    "ubyte  : RIGHT_HANDED", "string : PATIENT_NAME", "string : INSTITUTE",
    "ulong  : LABEL_POS",    "float  : GT_Z_BASE",    "float  : GT_Y_SIZE",
};

constexpr char kUnableToWrite[] = "Unable to write the 3D File %s : %s";
constexpr char kDamagedFile[] = "Damaged 3D File %s : %s";
constexpr char kDamagedSlice[] = "Damaged slice %u in 3D File %s";
constexpr char kEndOfFile[] = "End of the 3dd file";
constexpr char kOutOfMemory[] = "Out of memory - LEES_GECOMPRIMEERD_AFSTAND_BEELD (3)";

constexpr float kBoxSwapUntil = 1.19f;
constexpr float kBoxSince = 1.09f;
// A record starts with its slice position, a little-endian int32 in steps of 0.00001.
constexpr uint32_t kPositionBytes = 4;
constexpr uint32_t kEntryBytes = 4;
// Glyph units per pixel of the label layers, and the frame margin in millimetres.
constexpr float kLabelUnitsPerPixel = 120.0f;
constexpr float kLabelMarginMm = 2.0f;

// The low 32 bits of trunc(value), for values within the int32 range; false beyond it.
bool TruncateExactly(double value, int32_t& out) {
  // The bounds are exclusive because the fraction is dropped: -2147483648.9 still gives the lowest
  // int32. Written as a negation, the test also refuses NaN. It has to come before the cast, which
  // is undefined for values out of range.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
         (uint32_t(bytes[3]) << 24);
}

// The most bytes a record of a rows x columns slice can take that the decoder would accept:
// 255 segments of 15 values in every row.
uint32_t LargestRecord(uint16_t rows) {
  // Each row counts one byte and 17 bytes for each possible segment, with 4 bytes at the end for
  // the whole record. At 255 segments that is 4336 bytes a row, so 512 rows give 2220040 in all;
  // even 65535 rows stay near 284 million, well within uint32.
  return kPositionBytes + uint32_t(rows) * (1u + uint32_t(k3ddRowSegments) * 17u) + 4u;
}

// A box pair that does not fit the size takes the whole size.
void KeepWithin(uint16_t& from, uint16_t& to, uint16_t size) {
  // The upper bound may equal the size: for a size of 512 the pair 100, 512 stays, while 100, 513
  // becomes 0, 512.
  if (from > size || to > size || to < from) {
    from = 0;
    to = size;
  }
}

}  // namespace

M3ddFile::M3ddFile() : MHeaderFile(kVersion, kFileType, kEndMarker, kFieldCount, k3ddFields) {}

// Delegates first, so that the own fields exist before they are assigned from the image. Fields
// that are not in the list stay as the default constructor left them, and Z_SIZE comes from the
// caller.
M3ddFile::M3ddFile(const MImageFile& image, uint16_t sliceCount) : M3ddFile() {
  struct Copy {
    uint16_t from;
    uint16_t to;
  };
  static constexpr Copy kCopies[] = {
      {MImageFile::kXSize, kXSize},
      {MImageFile::kYSize, kYSize},
      {MImageFile::kPixelSize, kPixelSize},
      {MImageFile::kGantryTilt, kGantryTilt},
      {MImageFile::kPatientName, kPatientName},
      {MImageFile::kInstitute, kInstitute},
  };
  for (const Copy& copy : kCopies) {
    GetOwnFields().GetField(copy.to)->Assign(*image.GetOwnFields().GetField(copy.from));
  }
  SetUShort(kZSize, sliceCount);
}

M3ddFile::~M3ddFile() { CloseFile(); }

// Each label is destroyed before it is built anew in the same place, so that what it owned is
// released and nothing of an earlier file remains.
void M3ddFile::InitLabels(MLabelSet& labels) {
  for (MLabelFont& label : labels.labels) {
    std::destroy_at(&label);
    std::construct_at(&label);
  }
  labels.slotMask = 0;
}

const char* M3ddFile::NameForMessages() const {
  const char* name = GetTargetName();
  return name != nullptr ? name : "";
}

// --- Writing -------------------------------------------------------------------------------------

uint16_t M3ddFile::WriteHeader(const MFileName& name, uint32_t labelBytes,
                               const MLabelSet* labels) {
  // Returns the header size, 0 when opening or writing fails, or kHeaderSizeFailed when the parts
  // do not fit. The caller tells a failed open from a failed write with IsOpen.
  if (!Open(name, ModeWrite)) return 0;
  const int32_t textLength = PrepareHeaderText();
  // LABEL_POS and the header size are part of the text whose length they depend on. The space is
  // therefore laid out first, the two values are set, and only then is the text written; the
  // comparison with textEnd below catches a text that outgrew its space.
  const int32_t labelPos = PaddedHeaderSize(textLength);
  const int64_t headerSize = int64_t(labelPos) + labelBytes;
  // The sum is formed in 64 bits and checked before it is cut down to uint16_t.
  if (headerSize > kMaxHeaderSize) {
    WarningBox("Header size calculation failed.");
    return kHeaderSizeFailed;
  }
  SetULong(kLabelPos, uint32_t(labelPos));
  SetHeaderSize(uint16_t(headerSize));
  if (!WriteHeaderText()) return 0;
  const int32_t textEnd = Tell();
  if (textEnd < 0) return 0;
  if (textEnd > labelPos) {
    WarningBox("Header size calculation failed.");
    return kHeaderSizeFailed;
  }
  // The zeros bring the label section to exactly LABEL_POS, and those after the section bring the
  // header to its declared size, which is where a reader looks for the box.
  if (!WriteZeros(labelPos - textEnd)) return 0;
  if (labels != nullptr && !labels->WriteSection(*this)) return 0;
  const int32_t sectionEnd = Tell();
  if (sectionEnd < 0 || sectionEnd > headerSize) return 0;
  if (!WriteZeros(int32_t(headerSize) - sectionEnd)) return 0;
  return uint16_t(headerSize);
}

// Takes the sizes from the header fields and box_ as it stands, so both must be set beforehand. On
// success the file holds the header, the box and an empty table and waits for the first slice. A
// failure after the file was opened goes through FailWrite.
bool M3ddFile::OpenWrite(const MFileName& name) {
  CloseFile();
  const std::string path = name.GetPath();
  const char* target = path.c_str();
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t slices = 0;
  if (!GetUShort(kXSize, columns) || !GetUShort(kYSize, rows) || !GetUShort(kZSize, slices) ||
      columns == 0 || columns > k3ddMaxColumns || rows == 0) {
    WarningBox(kUnableToWrite, target, "X_SIZE, Y_SIZE or Z_SIZE is missing or out of range");
    return false;
  }
  // Rounds up to a multiple of 256 with at least one byte to spare: sections of 0 and of 255 bytes
  // both get 256, one of 256 bytes gets 512.
  const uint32_t labelBytes = (labels_.GetSectionSize() + 256u) & ~0xFFu;
  if (labelBytes > uint32_t(kMaxHeaderSize)) {
    WarningBox(kUnableToWrite, target, "the labels do not fit the header");
    return false;
  }

  const uint16_t headerSize = WriteHeader(name, labelBytes, &labels_);
  if (!IsOpen()) {
    WarningBox("Unable to open 3D File. (%s: %s)", target, GetOpenReason());
    return false;
  }
  // Set as soon as the file is open, before the header's outcome is looked at, so that CloseFile
  // reports a failed start as a failure.
  writing_ = true;
  writeFailed_ = false;
  if (headerSize == kHeaderSizeFailed) {
    FailWrite();
    return false;
  }
  bool written = headerSize != 0;
  if (written) {
    // The box is stored big-endian, unlike the slice table behind it, so the order is switched for
    // these values alone and set back at once.
    GetByteOrder().SetFileOrder(MByteOrder::kBigEndian);
    written = Write16(box_, kBoxValues) == kBoxValues;
    GetByteOrder().SetFileOrder(MByteOrder::kMachineOrder);
  }
  const int32_t tableOffset = written ? Tell() : -1;
  // An entry that stays zero means that no slice was written there. FindRecord reports it as the
  // end of the file, so a file with fewer slices than Z_SIZE can be read up to its last one.
  written = tableOffset >= 0 && WriteZeros(int32_t(kEntryBytes) * slices);
  if (!written) {
    WarningBox(kUnableToWrite, target, "the header cannot be written");
    FailWrite();
    return false;
  }
  tableOffset_ = uint32_t(tableOffset);
  tableCursor_ = tableOffset_;
  // The first record follows the table directly: with the table at 1036 and 100 slices it starts
  // at 1036 + 400 = 1436.
  recordOffset_ = tableOffset_ + kEntryBytes * slices;
  sliceCount_ = 0;
  columns_ = columns;
  rows_ = rows;
  slices_ = slices;
  distance_.SetPositionTag(0);
  if (!distance_.Allocate(rows, columns) ||
      !record_.Alloc(kPositionBytes + ThreeDdCodeCapacity(rows, columns))) {
    WarningBox(kUnableToWrite, target, "memory ran out");
    FailWrite();
    return false;
  }
  return true;
}

// The flag outlasts the discarding, so that a later CloseFile still returns false.
void M3ddFile::FailWrite() {
  writeFailed_ = true;
  DiscardWrite();
}

// Appends the next slice, first its table entry and then its record. A refusal gives up the whole
// file and not just this slice.
bool M3ddFile::WriteSlice(const MImage16& image, uint16_t low, uint16_t high, float position,
                          bool withoutImage) {
  if (!writing_ || !IsOpen()) return false;
  const char* target = NameForMessages();
  const auto refuse = [&](const char* reason) {
    WarningBox(kUnableToWrite, target, reason);
    FailWrite();
    return false;
  };
  if (sliceCount_ >= slices_) return refuse("more slices than Z_SIZE");
  int32_t storedPosition = 0;
  // The position is truncated to steps of 0.00001, so 12.5 is stored as 1250000. Positions from
  // about 21474.84 upwards exceed int32 and are refused.
  if (!TruncateExactly(double(position) * 100000.0, storedPosition)) {
    return refuse("the slice position cannot be stored");
  }

  uint8_t* record = record_.GetData();
  // Stored byte by byte, so the order is the one LittleEndian32 expects whatever the machine.
  for (int shift = 0; shift < 32; shift += 8) {
    record[shift / 8] = uint8_t(uint32_t(storedPosition) >> shift);
  }
  // Without an image the record is just these four bytes. GetSlicePosition can read such a slice,
  // while ReadSlice refuses it as too short.
  uint32_t recordLength = kPositionBytes;
  if (!withoutImage) {
    if (image.GetPixels() == nullptr || image.GetRows() != rows_ ||
        image.GetColumns() != columns_) {
      return refuse("the slice image does not have the file's size");
    }
    // A `high` equal to k3ddSingleLevel selects tracing at the `low` level alone.
    const bool traced = high == k3ddSingleLevel ? TraceImageContour(&distance_, image, low)
                                                : TraceImageContours(&distance_, image, low, high);
    if (!traced) return refuse("memory ran out");
    ThreeDdEncoding encoding;
    if (!EncodeThreeDdSlice(distance_, image, low, high, record + kPositionBytes,
                            record_.GetCount() - kPositionBytes, encoding)) {
      return refuse("the slice cannot be coded");
    }
    // Rows cut by the encoder bring a warning only; the slice is still written.
    if (encoding.cutRows > 0) WarningBox("IMA-Error : number entries too high in compression");
    recordLength += encoding.length;
  }

  // The entry lies back in the table, so the file position goes there and then on to the record's
  // place. Where the record ends becomes the start of the next one, and the cursor and the count
  // move only when both writes have succeeded.
  uint32_t entry = recordOffset_;
  const bool written = Seek(int32_t(tableCursor_), 0) && Write32(&entry, 1) == 1 &&
                       Seek(int32_t(recordOffset_), 0) &&
                       Write(record, int32_t(recordLength), 1) == int32_t(recordLength);
  const int32_t end = written ? Tell() : -1;
  if (end < 0) return refuse("a write fell short");
  recordOffset_ = uint32_t(end);
  tableCursor_ += kEntryBytes;
  ++sliceCount_;
  return true;
}

// May be called in any state and more than once; the destructor and both open methods rely on
// that. Returns false only for a file being written that had failed or cannot be completed. The
// labels and the box are kept, the slice buffers are freed.
bool M3ddFile::CloseFile() {
  bool ok = true;
  if (writing_) {
    // Copied while the file is still open, because the message is shown only after Close.
    const std::string target = NameForMessages();
    if (writeFailed_) {
      DiscardWrite();
      ok = false;
    } else if (!Close()) {
      WarningBox(kUnableToWrite, target.c_str(), "the file cannot be completed");
      ok = false;
    }
  } else {
    Close();
  }
  writing_ = false;
  reading_ = false;
  writeFailed_ = false;
  distance_.Free();
  table_.Free();
  recordStarts_.Free();
  record_.Free();
  marks_.Free();
  return ok;
}

// --- Reading -------------------------------------------------------------------------------------

bool M3ddFile::NamesItselfA3dFile() {
  // Looks at the raw start of a file whose control fields could not be read, to tell a damaged 3D
  // file from a foreign one. One byte more than the type is read: it must be a line end, so a
  // longer type name that merely begins the same does not match. The version has to agree in its
  // whole number.
  const std::string type = std::string("FILE_TYPE\t") + kFileType;
  char start[64] = {};
  if (type.size() + 1 > sizeof start || !Seek(0, 0)) return false;
  const int32_t read = Read(start, int32_t(type.size() + 1), 1);
  if (read != int32_t(type.size() + 1) || type.compare(0, type.size(), start, type.size()) != 0)
    return false;
  const char after = start[type.size()];
  return (after == '\r' || after == '\n') && std::trunc(ReadVersion()) == std::trunc(kVersion);
}

// Returns kFileIsNotNewer for exactly the current version, kFileIsNewer for another one with the
// same whole number, even a lower one, and kReadFailed otherwise. A text in damage_ means that the
// file was recognised as a 3D file but is broken; OpenRead chooses its message by that. On success
// the stream stands at the end of the header, where the box or the table begins.
int M3ddFile::ReadHeader(const MFileName& name, MLabelSet* labels, bool readLabels) {
  damage_.Empty();
  fileVersion_ = 0.0f;
  if (!MHeaderFile::Open(name, ModeRead)) return kReadFailed;
  if (!ReadControlFields()) {
    if (NamesItselfA3dFile()) damage_ = "the header is cut short or damaged";
    return kReadFailed;
  }
  float version = 0.0f;
  if (!GetControlFields().GetField(kVersionField)->GetFloat(version) || version == 0.0f) {
    return kReadFailed;
  }
  int result = kReadFailed;
  if (version == kVersion) {
    result = kFileIsNotNewer;
  } else if (std::trunc(version) == std::trunc(kVersion)) {
    result = kFileIsNewer;
  } else {
    return kReadFailed;
  }
  char fileType[MFieldValue::kTextSize];
  if (!GetControlFields().GetField(kFileTypeField)->GetString(fileType) ||
      std::strcmp(fileType, kFileType) != 0) {
    return kReadFailed;
  }
  // The file says it is a 3D file of a version read here: what fails now is damage.
  if (!TakeHeaderSize() || !ReadOwnFields()) {
    damage_ = "the header is cut short or damaged";
    return kReadFailed;
  }
  fileVersion_ = version;

  uint32_t labelPos = 0;
  // A header without LABEL_POS is accepted and read as one without labels.
  if (labels != nullptr && readLabels && GetULong(kLabelPos, labelPos)) {
    if (labelPos >= GetHeaderSize() || !Seek(int32_t(labelPos), 0)) {
      damage_ = "LABEL_POS lies outside the header";
      return kReadFailed;
    }
    if (!ReadLabelSection(*labels)) return kReadFailed;
  }
  // Goes to the declared end of the header, so the position is right whether labels were read or
  // skipped.
  return Seek(GetHeaderSize(), 0) ? result : kReadFailed;
}

// The frames are built anew for the occupied slots from the text just read. A missing pixel size
// leaves 0 here, which gives frames without a margin.
bool M3ddFile::ReadLabelSection(MLabelSet& labels) {
  MString error;
  if (!labels.ReadSection(*this, true, error)) {
    damage_.Format("the label section cannot be read: %s", error.c_str());
    return false;
  }
  float pixelSize = 0.0f;
  GetFloat(kPixelSize, pixelSize);
  for (int32_t i = 0; i < kLabelSlots; ++i) {
    if (labels.IsSlotFree(i)) continue;
    if (!FrameLabel(labels.labels[i], pixelSize)) {
      damage_ = "memory ran out while the labels were framed";
      return false;
    }
  }
  return true;
}

// Puts a closed rectangle round the text, 2 mm outside it and measured in pixels. At a pixel size
// of 0.5 the margin is 4 pixels, so glyphs from 1200 to 3600 units, which are 10 to 30 pixels, are
// framed from 6 to 34. A label with an empty text box gets no frame and still counts as framed.
bool M3ddFile::FrameLabel(MLabelFont& label, float pixelSize) {
  label.textLayer.UpdateBox();
  const MSliceBox glyphs = label.textLayer.box;
  label.frameLayer.Clear();
  bool framed = true;
  if (!glyphs.IsEmpty()) {
    // A pixel size that is zero, negative or not finite gives no margin, which also avoids
    // dividing by it.
    const float margin =
        std::isfinite(pixelSize) && pixelSize > 0.0f ? kLabelMarginMm / pixelSize : 0.0f;
    const int32_t minX = TruncateSaturated(float(glyphs.minX) / kLabelUnitsPerPixel - margin);
    const int32_t minY = TruncateSaturated(float(glyphs.minY) / kLabelUnitsPerPixel - margin);
    const int32_t maxX = TruncateSaturated(float(glyphs.maxX) / kLabelUnitsPerPixel + margin);
    const int32_t maxY = TruncateSaturated(float(glyphs.maxY) / kLabelUnitsPerPixel + margin);
    const int32_t corners[8] = {minX, minY, maxX, minY, maxX, maxY, minX, maxY};
    MPolyline* outline = new (std::nothrow) MPolyline;
    framed = outline != nullptr && outline->SetPoints(corners, 4);
    // The outline goes into the frame layer's list only once it has its points; until then it
    // belongs to this method and is deleted on failure.
    if (framed) {
      outline->kind = kPolylineClosed;
      label.frameLayer.polylines.AddHead(outline);
    } else {
      delete outline;
    }
  }
  label.frameLayer.UpdateBox();
  return framed;
}

// Warns before closing, while the file's name is still at hand. The labels are emptied because a
// section that failed halfway may have filled some of them. The result is always false, so callers
// can return it directly.
bool M3ddFile::RefuseDamaged(const char* reason) {
  WarningBox(kDamagedFile, NameForMessages(), reason);
  CloseFile();
  if (readLabels_ != 0) InitLabels(labels_);
  return false;
}

// The bounds checks and buffer sizes of later steps use these members, so this comes before
// ReadBox and ReadSliceTable. A Z_SIZE of 0 is accepted and gives a file without slices.
bool M3ddFile::TakeSizes() {
  return GetUShort(kXSize, columns_) && GetUShort(kYSize, rows_) && GetUShort(kZSize, slices_) &&
         columns_ > 0 && columns_ <= k3ddMaxColumns && rows_ > 0;
}

// Expects the stream at the end of the header and leaves it at the slice table. Versions below
// kBoxSince have no box, so nothing is read for them and the whole volume is taken.
bool M3ddFile::ReadBox(float version) {
  if (version < kBoxSince) {
    const uint16_t whole[kBoxValues] = {0, columns_, 0, rows_, 0, slices_};
    std::copy(whole, whole + kBoxValues, box_);
    return true;
  }
  uint16_t box[kBoxValues];
  GetByteOrder().SetFileOrder(MByteOrder::kBigEndian);
  const bool read = Read16(box, kBoxValues) == kBoxValues;
  GetByteOrder().SetFileOrder(MByteOrder::kMachineOrder);
  if (!read) return false;
  const auto inconsistent = [&](const uint16_t* b) {
    return b[kXFrom] > columns_ || b[kXTo] > columns_ || b[kXTo] < b[kXFrom] || b[kYFrom] > rows_ ||
           b[kYTo] > rows_ || b[kYTo] < b[kYFrom] || b[kZFrom] > slices_ || b[kZTo] > slices_ ||
           b[kZTo] < b[kZFrom];
  };
  // Files between these versions were written with the box in either byte order.
  if (version < kBoxSwapUntil && inconsistent(box)) {
    // An upper bound of 300 read in the wrong order appears as 11265, which lies outside a 512
    // column image and leads here; swapping its bytes gives 300 again. A box that is consistent as
    // read is left alone.
    for (uint16_t& value : box) value = uint16_t((value << 8) | (value >> 8));
  }
  std::copy(box, box + kBoxValues, box_);
  // Each axis is corrected by itself, so one bad pair does not cost the other two.
  KeepWithin(box_[kXFrom], box_[kXTo], columns_);
  KeepWithin(box_[kYFrom], box_[kYTo], rows_);
  KeepWithin(box_[kZFrom], box_[kZTo], slices_);
  return true;
}

// Loads the table as it stands and derives recordStarts_ from it, the sorted distinct offsets at
// which a record can begin. FindRecord searches that list, and RecordEnd takes the next offset in
// it as a record's end.
bool M3ddFile::ReadSliceTable() {
  const int32_t offset = Tell();
  const int32_t length = GetLength();
  if (offset < 0 || length < 0) return false;
  tableOffset_ = uint32_t(offset);
  fileLength_ = uint32_t(length);
  // Cannot wrap: the offset comes from an int32 and the table takes at most 4 × 65535 = 262140
  // bytes.
  const uint32_t tableEnd = tableOffset_ + kEntryBytes * slices_;
  if (tableEnd > fileLength_) return false;
  if (!table_.Alloc(slices_) || !recordStarts_.Alloc(slices_)) return false;
  if (slices_ > 0 && Read32(table_.GetData(), slices_) != slices_) return false;
  uint32_t usable = 0;
  for (uint32_t i = 0; i < slices_; ++i) {
    const uint32_t start = table_.GetData()[i];
    // Drops zero entries and offsets that point into the header or the table or too close to the
    // end for a position. With at least one entry in the table the file has 4 bytes or more, so
    // the subtraction does not wrap.
    if (start >= tableEnd && start <= fileLength_ - kPositionBytes) {
      recordStarts_.GetData()[usable++] = start;
    }
  }
  uint32_t* starts = recordStarts_.GetData();
  std::sort(starts, starts + usable);
  const uint32_t distinct = uint32_t(std::unique(starts, starts + usable) - starts);
  return recordStarts_.Resize(distinct);
}

// The steps follow the file: the header leaves the stream at the box and the box leaves it at the
// table, while the sizes must be known before either is read. reading_ is set last, so the slice
// methods refuse to work after a failed open.
bool M3ddFile::OpenRead(const MFileName& name) {
  CloseFile();
  if (readLabels_ != 0) InitLabels(labels_);
  const int result = ReadHeader(name, &labels_, readLabels_ != 0);
  if (!IsOpen()) {
    const std::string path = name.GetPath();
    WarningBox("Unable to open 3D File (%s: %s)", path.c_str(), GetOpenReason());
    return false;
  }
  if (result == kReadFailed) {
    // Only a recognised 3D file has a text in damage_; other failures are reported as an
    // incompatible version.
    if (damage_.GetLength() > 0) return RefuseDamaged(damage_.c_str());
    WarningBox("Incompatible file version : %2.2f (current %2.2f)\n", double(ReadVersion()),
               double(kVersion));
    CloseFile();
    if (readLabels_ != 0) InitLabels(labels_);
    return false;
  }
  if (!TakeSizes()) return RefuseDamaged("X_SIZE, Y_SIZE or Z_SIZE is missing or out of range");
  if (!ReadBox(fileVersion_)) return RefuseDamaged("the file ends within the box");
  if (!ReadSliceTable()) return RefuseDamaged("the slice table is cut short");
  tableCursor_ = tableOffset_;
  sliceCount_ = 0;

  if (readLabels_ != 0) {
    float pixelSize = 0.0f;
    GetFloat(kPixelSize, pixelSize);
    for (int32_t i = 0; i < kLabelSlots; ++i) {
      if (labels_.IsSlotFree(i)) continue;
      uint16_t xFrom = 0;
      uint16_t yFrom = 0;
      uint16_t xTo = 0;
      uint16_t yTo = 0;
      labels_.labels[i].GetLabelBox(xFrom, yFrom, xTo, yTo, pixelSize);
      // Widens the x and y ranges so that the box takes in the label as well. The upper bounds are
      // capped at the image size, as a label may reach beyond it.
      box_[kXFrom] = std::min(box_[kXFrom], xFrom);
      box_[kYFrom] = std::min(box_[kYFrom], yFrom);
      box_[kXTo] = std::min(std::max(box_[kXTo], xTo), columns_);
      box_[kYTo] = std::min(std::max(box_[kYTo], yTo), rows_);
    }
    labelPlacement_.CreateImage(columns_, rows_);
  }
  reading_ = true;
  return true;
}

// Turns a slice index into its record's offset. An index from Z_SIZE on or a zero entry is
// reported as the end of the file, an entry missing from recordStarts_ as a damaged slice. Without
// a file open for reading it fails silently.
bool M3ddFile::FindRecord(uint32_t i, uint32_t& offset) {
  if (!reading_) return false;
  if (i >= slices_ || table_.GetData()[i] == 0) {
    WarningBox(kEndOfFile);
    return false;
  }
  offset = table_.GetData()[i];
  const uint32_t* starts = recordStarts_.GetData();
  const uint32_t count = recordStarts_.GetCount();
  if (!std::binary_search(starts, starts + count, offset)) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return false;
  }
  return true;
}

// A record's length follows from the next higher offset, whatever order the slices have in the
// table: with starts at 1436, 1500 and 1620 the first record ends at 1500. The last one ends with
// the file.
uint32_t M3ddFile::RecordEnd(uint32_t offset) const {
  const uint32_t* starts = recordStarts_.GetData();
  const uint32_t* next = std::upper_bound(starts, starts + recordStarts_.GetCount(), offset);
  return next != starts + recordStarts_.GetCount() ? *next : fileLength_;
}

uint32_t M3ddFile::ReadRecord(uint32_t i, uint32_t offset) {
  // The cap keeps a record that is followed by a long stretch of other data from being loaded with
  // all of it. Two starts less than 4 bytes apart leave no room for a position and are refused
  // below.
  const uint32_t length = std::min(RecordEnd(offset) - offset, LargestRecord(rows_));
  if (length < kPositionBytes) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return 0;
  }
  if (!record_.Alloc(length)) {
    WarningBox(kOutOfMemory);
    return 0;
  }
  if (!Seek(int32_t(offset), 0) || Read(record_.GetData(), int32_t(length), 1) != int32_t(length)) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return 0;
  }
  return length;
}

// Reads the four position bytes only, so it also serves slices stored without an image, and it
// does not move the cursor of ReadNextSlice. The stored 1250000 comes back as 12.5.
float M3ddFile::GetSlicePosition(uint32_t i) {
  uint32_t offset = 0;
  if (!FindRecord(i, offset)) return kNoSlice;
  uint8_t bytes[kPositionBytes];
  if (!Seek(int32_t(offset), 0) || Read(bytes, kPositionBytes, 1) != int32_t(kPositionBytes)) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return kNoSlice;
  }
  return float(int32_t(LittleEndian32(bytes))) * 0.00001f;
}

// Loads the record, decodes it into distance_ and marks_, and lets CompleteThreeDdDistances make
// the image from both. Returns the slice position, or kNoSlice when a step fails; sliceCount_
// counts successful reads only.
float M3ddFile::ReadSlice(uint32_t i, MImage32& image) {
  if (!reading_) return kNoSlice;
  // The cursor moves past the entry also when the slice cannot be read, so that reading on
  // with ReadNextSlice goes past it.
  if (i < slices_) tableCursor_ = tableOffset_ + kEntryBytes * (i + 1);
  uint32_t offset = 0;
  if (!FindRecord(i, offset)) return kNoSlice;
  const uint32_t length = ReadRecord(i, offset);
  if (length == 0) return kNoSlice;
  // A record without room for the row counts and the checksum of its slice is refused before
  // the slice's images are allocated and filled, which a large Y_SIZE makes costly.
  if (length - kPositionBytes < ThreeDdShortestCode(rows_)) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return kNoSlice;
  }
  const float position = float(int32_t(LittleEndian32(record_.GetData()))) * 0.00001f;

  // One factor is widened first, so even 65535 × 65535 = 4294836225 fits in uint32.
  const uint32_t pixels = uint32_t(rows_) * columns_;
  if (!distance_.Allocate(rows_, columns_) || !marks_.Alloc(pixels)) {
    WarningBox(kOutOfMemory);
    return kNoSlice;
  }
  const ThreeDdDecodeStatus status =
      DecodeThreeDdSlice(record_.GetData() + kPositionBytes, length - kPositionBytes, rows_,
                         columns_, distance_.GetPixels(), marks_.GetData());
  if (status == ThreeDdDecodeStatus::kChecksumMismatch) {
    WarningBox("Checksum error in uncompressing images");
    return kNoSlice;
  }
  if (status != ThreeDdDecodeStatus::kDecoded) {
    WarningBox(kDamagedSlice, i, NameForMessages());
    return kNoSlice;
  }
  if (!CompleteThreeDdDistances(distance_, marks_.GetData(), image)) {
    WarningBox(kOutOfMemory);
    return kNoSlice;
  }
  // The tag keeps the low 16 bits of the position times 200: 12.5 gives 2500. Going through
  // int32_t first keeps negative positions defined, so -1 becomes -200 and is stored as 65336.
  image.SetPositionTag(uint32_t(int32_t(double(position) * 200.0)) & 0xFFFFu);
  ++sliceCount_;
  return position;
}

float M3ddFile::ReadNextSlice(MImage32& image) {
  if (!reading_) return kNoSlice;
  // The cursor's distance from the table start gives the index: 8 bytes in is slice 2. Behind the
  // last slice the cursor stays where it is, so each further call reports the end of the file
  // again.
  return ReadSlice((tableCursor_ - tableOffset_) / kEntryBytes, image);
}
