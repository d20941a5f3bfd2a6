#pragma once
// MHeaderPixelsReader: the base of the readers whose files hold one image of plain 16-bit
// pixels that begins header-size bytes into the file (the generic directory, Siemens and
// text-header readers). They share one field list of ten fields, how the pixels are found and
// read, and the copy of the fields into the image-file header; each reader reads its own
// header into those fields.
#include <cstdint>

#include "import/MImageReader.h"

class MHeaderPixelsReader : public MImageReader {
 public:
  enum FieldIndex : uint16_t {
    kWidth = 0,
    kHeight = 1,
    kHeaderSize = 2,
    kSwap = 3,
    kTablePosition = 4,
    kPixelSize = 5,
    kGantryTilt = 6,
    kOrientation = 7,
    kPatientName = 8,
    kInstitute = 9,
  };
  static constexpr int32_t kFieldCount = 10;
  static const MFieldList::Definition kDefinitions[kFieldCount];

  // Reads width × height pixels from the header size on in the source's byte order, each with
  // the reader's pixel bias added (modulo 65536) → false with a message when the image does not
  // match the fields or the file ends before the pixels do.
  bool ReadImage(MImage16& image) final;
  // False, with a message, when the source cannot hold rows × columns pixels from the header
  // size on; true when the source or the header size is unknown.
  bool CheckLayout(uint16_t rows, uint16_t columns) final;

  // The program's orientation code of an ACR-NEMA orientation text (the generic and Siemens
  // readers): each direction letter replaced by its opposite (A↔P, F→T, H→B, L↔R, else X), the
  // first from the text's first character, the second after the first '\' or '/' at positions
  // 1 to 9 (X without one), the third X.
  static void ConvertOrientation(const char* text, char code[4]);

 protected:
  // The ten fields, unset; `pixelBias` is added to every pixel read (the generic reader stores
  // CT numbers and adds 1024).
  explicit MHeaderPixelsReader(uint16_t pixelBias);

  // CheckFields of the ten fields: the sizes, header size and byte order are always required;
  // the table position and pixel size when `positionAndSizeRequired`. `instituteMessage` is the
  // reader's message of a missing institute (the readers spell it differently).
  bool CheckTenFields(bool positionAndSizeRequired, const char* instituteMessage);
  // Copies sizes, table position, pixel size, gantry tilt, orientation, patient name and
  // institute into the image-file header (CopyToHeader with `setId`).
  void CopyFieldsToHeader(MImageFile& header, bool setId);

 private:
  uint16_t pixelBias_;
};
