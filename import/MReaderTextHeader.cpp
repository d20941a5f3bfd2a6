/*
 * Takes scan parameters from free annotation text by searching for fixed marker words. ReadHeader
 * loads the text into text_ once, and this must happen before FindText or ItemValue is used.
 * FindText searches that copy but returns file offsets, and ItemValue goes back to the source at
 * such an offset to parse the number there. Matrix size and header size are constants, not read
 * from the file.
 */
#include "import/MReaderTextHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ReadBytesAt;

MReaderTextHeader::MReaderTextHeader(MBinaryFile* source)
    : MHeaderPixelsReader(0) {
  MReaderTextHeader::SetSource(source);
}

void MReaderTextHeader::SetSource(MBinaryFile* source) { BindSource(source, 7); }

bool MReaderTextHeader::FindText(const char* text, uint64_t& behind) const {
  const size_t length = std::strlen(text);
  // The position after the last byte read must stay below kTextEnd.
  const size_t usable = std::min<size_t>(text_.size(), kTextEnd - 1 - kTextStart);
  if (length == 0 || length > usable) return false;
  for (size_t start = 0; start + length <= usable; ++start) {
    if (std::memcmp(text_.data() + start, text, length) == 0) {
      // A four-character marker found at index 100 gives 3072 + 100 + 4 = 3176.
      behind = kTextStart + start + length;
      return true;
    }
  }
  return false;
}

bool MReaderTextHeader::ItemValue(const char* item, double& value) {
  uint64_t behind = 0;
  if (!FindText(item, behind)) return false;
  const int64_t size = vx::import::SourceLength(*GetSource());
  // The match lies inside bytes read from the file, so the difference cannot be negative; near the
  // end of the file fewer than 32 bytes are read.
  const uint32_t n = uint32_t(std::min<int64_t>(32, size - int64_t(behind)));
  char bytes[32];
  return ReadBytesAt(*GetSource(), behind, bytes, n) &&
         vx::import::ParseLeadingDouble(bytes, n, value);
}

bool MReaderTextHeader::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  const int64_t size = vx::import::SourceLength(file);
  if (size <= int64_t(kTextStart)) return false;
  const uint32_t n = uint32_t(std::min<int64_t>(kTextEnd - kTextStart, size - kTextStart));
  if (!vx::import::ReadSpan(file, kTextStart, n, text_)) return false;
  Field(kWidth).AssignUShort(512);
  Field(kHeight).AssignUShort(512);
  Field(kHeaderSize).AssignUShort(4096);
  Field(kSwap).AssignUByte(SourceByteOrder());
  double table, tilt, zoom;
  uint64_t behind = 0;
  // The marker is required, but its number is not: without one the position is unset. The later
  // searches write to other variables, so behind still locates the patient name.
  if (!FindText(" TP ", behind)) return false;
  if (ItemValue(" TP ", table))
    SetFinite(kTablePosition, table);
  else
    Unset(kTablePosition);
  uint8_t vax[4];
  if (!ReadBytesAt(file, 1802, vax, 4)) return false;
  const double pixelSize = MVaxFloatRecords::DecodeVaxFloat(vax);
  uint64_t zoomAt = 0;
  // Zoom may be absent, but once the marker is there its number must be readable and nonzero.
  if (FindText(" ZO ", zoomAt)) {
    if (!ItemValue(" ZO ", zoom) || zoom == 0.0) return false;
    // For zoom 2 the expected size is 500 / 1024 = 0.488: a stored 0.5 deviates by about 0.023 and
    // passes, a stored 0.4 by about 0.22 and fails.
    const double deviation = std::fabs((pixelSize - PixelSizeFromZoom(zoom)) / pixelSize);
    // Written as a negated comparison so that a NaN deviation is refused too.
    if (!(deviation <= 0.1)) return false;
  }
  SetPixelSize(kPixelSize, pixelSize);
  if (!ItemValue(" GT ", tilt)) return false;
  SetFinite(kGantryTilt, tilt);
  // A direction with no matching word keeps its X, so " LEFT " alone gives "LXX"; RIGHT and
  // ANTERIOR win if both words of a pair occur.
  char code[4] = "XXX";
  uint64_t unused;
  if (FindText(" RIGHT ", unused))
    code[0] = 'R';
  else if (FindText(" LEFT ", unused))
    code[0] = 'L';
  if (FindText(" ANTERIOR ", unused))
    code[1] = 'A';
  else if (FindText(" POSTERIOR ", unused))
    code[1] = 'P';
  SetOrientation(kOrientation, code);
  char bytes[32] = {}, name[16];
  const uint32_t available = uint32_t(std::min<int64_t>(32, size - int64_t(behind)));
  if (!ReadBytesAt(file, behind, bytes, available)) return false;
  // The test against 6 comes before the unsigned subtraction, which would otherwise wrap and ask
  // for 15 characters. The sixteenth byte of name is left for the terminator.
  vx::import::CopyFixedText(name, bytes + 6,
                            available > 6 ? std::min<uint32_t>(15, available - 6) : 0);
  SetText(kPatientName, name);

  ApplyValuesFile(valuesPath);
  CopyFieldsToHeader(header, true);
  return true;
}

bool MReaderTextHeader::CheckFields() {
  return CheckTenFields(true, "Institute name unknown.");
}
