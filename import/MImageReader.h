#pragma once
// MImageReader: the base of every scanner image reader. A reader is bound to one open source
// file (a disk file, or the bytes of one file of a tape or optical medium in a memory file),
// reads that file's header into its typed field list, copies the fields the program keeps into
// the header of an MImageFile, and reads the pixels of one image into a 16-bit image.
//
// Calling order. Detection: construct on the open file, ReadHeader with the entry's image-file
// header; on false destroy the reader and rewind the file for the next one. Conversion: apply a
// modality preset, set ORIGINAL_INDEX and IMAGE_NAME in the header, ConvertImage with the
// read-header flag false when the header was read at detection, true for a fresh reader.
//
// What every reader guarantees for files from outside: offsets and lengths are computed in 64
// bits and checked against the file's length before a seek; sizes of 0 or above 65535 are
// refused by ReadHeader; ReadImage writes only inside the image it is given and fails (with a
// message) when the image's rows and columns are not those its fields describe or when the
// pixel data ends before the image is complete; floats that are not finite, and pixel sizes of
// 0 or less, leave their field unset; texts are copied at a fixed width and terminated, never
// used as a format; orientation letters other than A P L R T B X become X.
//
// The source file is not owned: the reader never closes it.
#include <cstdarg>
#include <cstdint>

#include "foundation/MFieldList.h"
#include "import/MReaderMessageList.h"

class MBinaryFile;
class MCompressedImage;
class MImage16;
class MImageFile;

class MImageReader {
 public:
  // The modality presets: background threshold, maximum value and ID.
  static constexpr uint16_t kCTThreshold = 200;
  static constexpr uint16_t kMRThreshold = 10;
  static constexpr uint16_t kMinimalThreshold = 0;
  static constexpr uint16_t kMaximumValue = 4095;
  static constexpr int32_t kModalitySize = 10;

  // One field copied into the image-file header: image-file field ← reader field.
  struct FieldCopy {
    uint16_t imageField;
    uint16_t readerField;
  };
  // One message of CheckFields: the field, its message (null: none) and whether the image can
  // be read without it.
  struct FieldCheck {
    uint16_t field;
    const char* message;
    bool required;
  };

  virtual ~MImageReader();
  MImageReader(const MImageReader&) = delete;
  MImageReader& operator=(const MImageReader&) = delete;

  // --- Virtual operations, in slot order --------------------------------------------------

  // Recognises the file, reads every header field, applies the values file when `valuesPath`
  // is not null and copies the fields into `header` → false when the file is not of this
  // format or a read fails (the fields read so far stay).
  virtual bool ReadHeader(MImageFile& header, const char* valuesPath) = 0;
  // Reads the pixels into `image`, which the caller allocated with the header's sizes → false
  // with a message when the data cannot be read whole; the image then keeps what was written.
  virtual bool ReadImage(MImage16& image) = 0;
  // Adds a message for each unset field → true when a field without which the image cannot be
  // read is unset.
  virtual bool CheckFields() = 0;
  // Remembers the source file and sets its byte-order code to the format's.
  virtual void SetSource(MBinaryFile* source) = 0;
  // Stores the layout value and the data offset.
  virtual void SetDataLayout(uint32_t layoutValue, uint32_t dataOffset);
  // The byte offset of image `index` in the data file: the data offset.
  virtual uint32_t GetImageOffset(uint16_t index);
  // The layout value.
  virtual uint32_t GetLayoutValue(uint16_t index);
  // Called by ReadInto before the image is allocated: false, with a message, when the source
  // cannot hold the pixel data of a rows × columns image (so a header claiming a large image
  // in a small file takes no memory). The base knows nothing of the layout → true.
  virtual bool CheckLayout(uint16_t rows, uint16_t columns);

  // --- Presets ------------------------------------------------------------------------------

  void SetCTDefaults();
  void SetMRDefaults();
  void SetMinimalDefaults();
  // Mode 0 CT, 1 MR, 2 Minimal; any other mode keeps the current preset.
  void SetModalityDefaults(int32_t conversionMode);

  // --- Reading ------------------------------------------------------------------------------

  // With readHeader: ReadHeader and CheckFields first (false when the header fails or a
  // required field is missing). Then the image is allocated with the header's Y_SIZE rows and
  // X_SIZE columns, zero-filled, and read → ReadImage's result. False without reading when a
  // size is 0 or unset, CheckLayout refuses or memory runs out.
  bool ReadInto(MImage16& image, MImageFile& header, const char* valuesPath, bool readHeader);
  // ReadInto a new plain image of `compressed`, then compresses it with the preset's threshold
  // and maximum and sets COMPRESSION_TYPE 1 and VALUE_RANGE high × 65536 + low → the reading
  // result. The plain image is deleted in every case; on false the header keeps what
  // ReadHeader set.
  bool ConvertImage(MCompressedImage& compressed, MImageFile& header, const char* valuesPath,
                    bool readHeader);
  // Widens the smallest and largest value seen over the image's pixels, as signed 16-bit.
  void UpdateValueRange(const MImage16& image);

  // Adds a message to the reader's list.
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // --- State --------------------------------------------------------------------------------

  const MReaderMessageList& GetMessages() const { return messages_; }
  MReaderMessageList& GetMessages() { return messages_; }
  MFieldList& GetFields() { return fields_; }
  const MFieldList& GetFields() const { return fields_; }
  uint16_t GetBackgroundThreshold() const { return threshold_; }
  uint16_t GetMaximumValue() const { return maximum_; }
  const char* GetModality() const { return modality_; }
  int16_t GetSmallestSeen() const { return smallestSeen_; }
  int16_t GetLargestSeen() const { return largestSeen_; }
  uint32_t GetDataOffset() const { return dataOffset_; }
  MBinaryFile* GetSource() const { return source_; }

 protected:
  // The field list from `count` definitions (the reader's static table), the CT preset, data
  // offset and layout value 0, no source.
  MImageReader(int32_t count, const MFieldList::Definition* definitions);

  // Field i of the list (an index of the reader's own table).
  MFieldValue& Field(int32_t i);
  const MFieldValue& Field(int32_t i) const;
  bool IsSet(int32_t i) const { return Field(i).IsSet(); }
  // Sets the float field when `value` is finite; otherwise it becomes unset.
  void SetFinite(int32_t i, double value);
  // Sets the pixel-size field when `value` is finite and above 0; otherwise it becomes unset.
  void SetPixelSize(int32_t i, double value);
  // Sets the string field to the text (cut to the field's width), or unsets it for null.
  void SetText(int32_t i, const char* text);
  // Sets a field of an orientation code: its letters cleaned (CleanOrientation).
  void SetOrientation(int32_t i, const char* code);
  // Makes field i unset.
  void Unset(int32_t i);
  // Sets the source and its byte-order code.
  void BindSource(MBinaryFile* source, uint8_t byteOrder);
  // The source's byte-order code.
  uint8_t SourceByteOrder() const;

  // Reads the values file at `path` into the field list (fields in definition order, one
  // token each; "DEFAULT" keeps a field) → nothing happens for a null path or a file that
  // cannot be opened.
  void ApplyValuesFile(const char* valuesPath);
  // Copies fields into the image-file header (typed copy: the header's field keeps its type,
  // an unset field becomes unset there), then PIXEL_TYPE "US" and, with setId, ID = the
  // modality. The orientation field is cleaned on the way.
  void CopyToHeader(MImageFile& header, const FieldCopy* copies, int32_t count, bool setId);
  // The reader's indices of the eight fields every image-file header takes.
  struct StandardFields {
    uint16_t width, height, tablePosition, pixelSize, gantryTilt, orientation, patientName,
        institute;
  };
  // CopyToHeader of the eight into X_SIZE, Y_SIZE, SLICE_POS, PIXEL_SIZE, GANTRY_TILT,
  // PATIENT_ORIENTATION, PATIENT_NAME and INSTITUTE, in that order.
  void CopyStandardFields(MImageFile& header, const StandardFields& fields, bool setId);
  // Adds the message of every unset field of the table, in its order → true when one of the
  // required ones is unset.
  bool ReportUnset(const FieldCheck* checks, int32_t count);
  // True when the image has `rows` × `columns` pixels; otherwise a message and false.
  bool ImageMatches(const MImage16& image, uint64_t rows, uint64_t columns);
  // True when `count` bytes from `offset` lie inside the source; otherwise a message saying
  // that the pixel data ends early, and false.
  bool PixelsInSource(uint64_t offset, uint64_t count);
  // The same for another file of the reader (a separate data file).
  bool PixelsInSourceOf(MBinaryFile& file, uint64_t offset, uint64_t count);
  // Adds the message for pixel data that ends before the image is complete → false.
  bool ShortData();
  // Sizes from a file: 1..65535 pass; otherwise false.
  static bool IsImageSize(int64_t size) { return size >= 1 && size <= 65535; }

 private:
  void SetPreset(uint16_t threshold, const char* modality);

  MFieldList fields_;
  uint16_t threshold_ = kCTThreshold;
  uint16_t maximum_ = kMaximumValue;
  char modality_[kModalitySize] = "CT";
  int16_t smallestSeen_ = 32767;
  int16_t largestSeen_ = -32768;
  uint32_t dataOffset_ = 0;
  uint32_t layoutValue_ = 0;
  MReaderMessageList messages_;
  MBinaryFile* source_ = nullptr;
};
