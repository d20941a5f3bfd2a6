/*
 * Converts 8-bit bitmaps between their stored bytes and a DibPicture. Both readers take the same
 * path: they clear the picture, check the header and its sizes, copy the colour table, then take
 * the pixels raw or through the run-length decoder. After a successful read the rows are
 * uncompressed, whatever the input was. The writer goes the other way, encoding the rows first if
 * asked, and returns to fill in the two sizes at the end.
 */
#include "scene/DibFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/MBinaryFile.h"

namespace {

constexpr uint16_t kBmpTag = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;
// File header, info header and 256 colours of 4 bytes, which puts the pixels at byte 1078.
constexpr uint32_t kPixelOffset = 14 + 40 + 1024;

bool Fail(MString& message, const MString& text) {
  message = text;
  return false;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift; p[3] << 24 as a plain int could reach the sign bit.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads 40 bytes from p, so callers check the length first. Going byte by byte makes the result
// independent of alignment and of the host's byte order.
void HeaderFromBytes(const uint8_t* p, BITMAPINFOHEADER& h) {
  h.biSize = Le32(p);
  h.biWidth = int32_t(Le32(p + 4));
  h.biHeight = int32_t(Le32(p + 8));
  h.biPlanes = Le16(p + 12);
  h.biBitCount = Le16(p + 14);
  h.biCompression = Le32(p + 16);
  h.biSizeImage = Le32(p + 20);
  h.biXPelsPerMeter = int32_t(Le32(p + 24));
  h.biYPelsPerMeter = int32_t(Le32(p + 28));
  h.biClrUsed = Le32(p + 32);
  h.biClrImportant = Le32(p + 36);
}

// Checks the header of an 8-bit picture and sizes its rows → false with a message.
bool CheckHeader(const BITMAPINFOHEADER& h, DibPicture& picture, MString& message) {
  if (h.biSize < 40) return Fail(message, MString("Bitmap header of %u bytes.", h.biSize));
  if (h.biBitCount != 8) {
    return Fail(message, MString("Bitmap of %u bits per pixel; only 8 are read.", h.biBitCount));
  }
  if (h.biCompression != BI_RGB && h.biCompression != BI_RLE8) {
    return Fail(message, MString("Bitmap compression %u is not read.", h.biCompression));
  }
  uint32_t bytes = 0;
  if (!vx::platform::DibImageBytes(h.biWidth, h.biHeight, 8, bytes) ||
      bytes > kMaxDibPictureBytes) {
    return Fail(message, MString("Bitmap of %d x %d pixels.", h.biWidth, h.biHeight));
  }
  // The picture is touched only after the checks above have passed, so a refusal here leaves it as
  // the caller cleared it.
  picture.header = h;
  vx::platform::DibRowBytes(h.biWidth, 8, picture.rowLength);
  // Widened before negating, because the lowest 32-bit height, -2147483648, has no positive 32-bit
  // counterpart.
  picture.rows = uint32_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
  return true;
}

// Fills the rows from raw or run-length bytes → false with a message.
bool TakePixels(const uint8_t* data, uint32_t size, DibPicture& picture, MString& message) {
  // A 64-bit product, so that two large 32-bit factors cannot wrap to a small size and pass the
  // checks below.
  const uint64_t bytes = uint64_t(picture.rowLength) * picture.rows;
  if (picture.header.biCompression == BI_RGB) {
    if (size < bytes) {
      return Fail(message, MString("Bitmap pixels need %llu bytes, %u are there.",
                                   (unsigned long long)bytes, size));
    }
    picture.pixels.assign(data, data + bytes);
    return true;
  }
  // Bounds the allocation by the data really present: a 100 x 100 picture takes 10000 bytes, so 9
  // bytes of data (at most 9216 pixels) are refused and 10 are enough to go on.
  if (bytes > uint64_t(size) * kMaxRle8PixelsPerByte) {
    return Fail(message, MString("Run-length bitmap of %llu bytes from %u bytes of data.",
                                 (unsigned long long)bytes, size));
  }
  // Zeros first, since the decoder leaves pixels that no run reaches untouched.
  picture.pixels.assign(size_t(bytes), 0);
  if (!DecodeRle8(data, size, picture.pixels.data(), picture.rowLength,
                  uint32_t(picture.header.biWidth), picture.rows)) {
    picture.pixels.clear();
    return Fail(message, "Run-length bitmap data end inside a run.");
  }
  // The rows are raw from here on, so the header must say so and give their size.
  picture.header.biCompression = BI_RGB;
  picture.header.biSizeImage = uint32_t(bytes);
  return true;
}

// The fresh picture has a zeroed header and colour table, which is what makes colours missing from
// a file black.
void Clear(DibPicture& picture) { picture = DibPicture{}; }

}  // namespace

bool DecodeRle8(const uint8_t* data, uint32_t size, uint8_t* pixels, uint32_t rowLength,
                uint32_t width, uint32_t rows) {
  // The smaller of the two keeps a pixel from spilling into the next row if width exceeds
  // rowLength.
  const uint32_t columns = std::min(width, rowLength);
  // 64 bits, because x keeps growing through runs beyond the width and must not wrap back into the
  // visible columns.
  uint64_t x = 0, y = 0;
  uint32_t at = 0;
  auto put = [&](uint8_t value) {
    // A pixel outside the picture is dropped but still moves x, so clipping does not shift what
    // follows.
    if (x < columns && y < rows) pixels[size_t(y) * rowLength + size_t(x)] = value;
    ++x;
  };
  // Ending the last row also ends the loop, so data without an end of bitmap mark are accepted
  // once the rows are complete.
  while (y < rows) {
    // at never passes size, as each advance is checked first, so this unsigned difference cannot
    // wrap.
    if (size - at < 2) return false;
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (uint32_t k = 0; k < count; ++k) put(value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta
        if (size - at < 2) return false;
        // Both steps are relative to the current position: from x = 5, y = 1 the bytes 3, 2 lead
        // to x = 8, y = 3.
        x += data[at];
        y += data[at + 1];
        at += 2;
        break;
      default: {  // absolute run, padded to 16 bits
        // An odd run has one filler byte: a run of 3 takes 4 bytes, of which the last is skipped
        // and not drawn.
        const uint32_t padded = value + (value & 1u);
        if (size - at < padded) return false;
        for (uint32_t k = 0; k < value; ++k) put(data[at + k]);
        at += padded;
        break;
      }
    }
  }
  return true;
}

// Appends to out without clearing it. The padding bytes of a row are encoded like pixels, and the
// decoder cuts them off at the width. A row 7 7 7 9 becomes 3 7 1 9 0 0. A run counts at least 1,
// so its first byte is never mistaken for the 0 that starts an escape.
void EncodeRle8(const uint8_t* pixels, uint32_t rowLength, uint32_t rows,
                std::vector<uint8_t>& out) {
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* row = pixels + size_t(y) * rowLength;
    uint32_t x = 0;
    while (x < rowLength) {
      uint32_t run = 1;
      while (x + run < rowLength && run < 255 && row[x + run] == row[x]) ++run;
      out.push_back(uint8_t(run));
      out.push_back(row[x]);
      x += run;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
}

bool ReadPackedDib(const uint8_t* data, uint32_t size, DibPicture& picture, MString& message) {
  Clear(picture);
  if (data == nullptr || size < 40)
    return Fail(message, "Bitmap resource shorter than its header.");
  BITMAPINFOHEADER h;
  HeaderFromBytes(data, h);
  // Must come before the subtractions of biSize from size below, which would wrap otherwise.
  if (h.biSize > size) return Fail(message, MString("Bitmap header of %u bytes.", h.biSize));
  if (!CheckHeader(h, picture, message)) return false;
  const uint32_t colors = vx::platform::DibColorCount(h);
  // Dividing the bytes left avoids the overflow that multiplying an unchecked colour count by 4
  // could bring.
  if ((size - h.biSize) / 4 < colors) {
    // CheckHeader has already stored the header and row sizes, so a later refusal has to empty the
    // picture again.
    Clear(picture);
    return Fail(message, MString("Bitmap resource ends inside its %u colours.", colors));
  }
  const uint8_t* table = data + h.biSize;
  for (uint32_t k = 0; k < colors; ++k) {
    // The table stores blue, green, red and a reserved byte, which is set to 0 whatever the input
    // holds.
    picture.colors[k] = {table[4 * k], table[4 * k + 1], table[4 * k + 2], 0};
  }
  const uint32_t offset = h.biSize + 4 * colors;
  uint32_t available = size - offset;
  // A zero size means it was not given; a stated size can shorten the data but never extend them
  // past the resource.
  if (h.biSizeImage != 0 && h.biSizeImage < available) available = h.biSizeImage;
  if (!TakePixels(data + offset, available, picture, message)) {
    Clear(picture);
    return false;
  }
  return true;
}

bool ReadBmpFile(MBinaryFile& file, DibPicture& picture, MString& message) {
  Clear(picture);
  const int32_t start = file.Tell();
  const int32_t length = file.GetLength();
  if (start < 0 || length < start) return Fail(message, "Bitmap file cannot be measured.");
  const uint32_t available = uint32_t(length - start);
  // The whole file from here is read once; bitmap files are small enough for that.
  if (available < kFileHeaderSize + 40)
    return Fail(message, "Bitmap file shorter than its headers.");
  // Refuses before allocating; the limit leaves room for the largest picture plus the usual
  // headers and colour table.
  if (available > kMaxDibPictureBytes + kPixelOffset) {
    return Fail(message, MString("Bitmap file of %u bytes.", available));
  }
  std::vector<uint8_t> bytes(available);
  if (file.Read8(bytes.data(), int32_t(available)) != int32_t(available)) {
    return Fail(message, "Bitmap file cannot be read.");
  }
  if (Le16(bytes.data()) != kBmpTag) return Fail(message, "No bitmap file (no \"BM\" tag).");
  // The pixel offset follows the tag (2 bytes), the file size (4) and two words (4), hence byte
  // 10.
  const uint32_t pixelOffset = Le32(bytes.data() + 10);
  BITMAPINFOHEADER h;
  HeaderFromBytes(bytes.data() + kFileHeaderSize, h);
  if (h.biSize > available - kFileHeaderSize) {
    return Fail(message, MString("Bitmap header of %u bytes.", h.biSize));
  }
  if (!CheckHeader(h, picture, message)) return false;
  const uint32_t colors = vx::platform::DibColorCount(h);
  const uint32_t tableAt = kFileHeaderSize + h.biSize;
  if ((available - tableAt) / 4 < colors) {
    Clear(picture);
    return Fail(message, MString("Bitmap file ends inside its %u colours.", colors));
  }
  for (uint32_t k = 0; k < colors; ++k) {
    const uint8_t* q = bytes.data() + tableAt + 4 * k;
    picture.colors[k] = {q[0], q[1], q[2], 0};
  }
  // The file states where its pixels start, so a gap after the colour table is accepted. An offset
  // before the table or past the end is not, which also keeps the subtraction below from wrapping.
  if (pixelOffset < tableAt || pixelOffset > available) {
    Clear(picture);
    return Fail(message,
                MString("Bitmap pixels at offset %u of %u bytes.", pixelOffset, available));
  }
  if (!TakePixels(bytes.data() + pixelOffset, available - pixelOffset, picture, message)) {
    Clear(picture);
    return false;
  }
  return true;
}

bool WriteBmpFile(MBinaryFile& file, const DibPicture& picture, bool rle8, MString& message) {
  // The caller's byte order is kept here and put back before the result is looked at, so a failed
  // write restores it too.
  const uint8_t previousOrder = file.GetByteOrder().GetFileOrder();
  file.GetByteOrder().SetFileOrder(7);  // little-endian, as the format wants
  const int32_t start = file.Tell();
  std::vector<uint8_t> encoded;
  if (rle8) EncodeRle8(picture.pixels.data(), picture.rowLength, picture.rows, encoded);
  const uint32_t imageSize = rle8 ? uint32_t(encoded.size()) : uint32_t(picture.pixels.size());
  // Works on a copy, so the caller's picture keeps its own header.
  BITMAPINFOHEADER h = picture.header;
  h.biSize = 40;
  h.biBitCount = 8;
  h.biPlanes = 1;
  h.biCompression = rle8 ? BI_RLE8 : BI_RGB;
  h.biSizeImage = 0;
  // Zero stands for the full table of an 8-bit bitmap, matching the 256 colours written below.
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  uint16_t tag = kBmpTag, zero = 0;
  uint32_t fileSize = 0, offset = kPixelOffset;
  // The chain stops at the first failed write. The file size goes out as 0 for now and is replaced
  // at the end.
  bool ok = start >= 0 && file.Write16(&tag, 1) == 1 && file.Write32(&fileSize, 1) == 1 &&
            file.Write16(&zero, 1) == 1 && file.Write16(&zero, 1) == 1 &&
            file.Write32(&offset, 1) == 1;
  ok = ok && file.Write32(&h.biSize, 1) == 1 && file.Write32(&h.biWidth, 1) == 1 &&
       file.Write32(&h.biHeight, 1) == 1 && file.Write16(&h.biPlanes, 1) == 1 &&
       file.Write16(&h.biBitCount, 1) == 1 && file.Write32(&h.biCompression, 1) == 1 &&
       file.Write32(&h.biSizeImage, 1) == 1 && file.Write32(&h.biXPelsPerMeter, 1) == 1 &&
       file.Write32(&h.biYPelsPerMeter, 1) == 1 && file.Write32(&h.biClrUsed, 1) == 1 &&
       file.Write32(&h.biClrImportant, 1) == 1;
  for (uint32_t k = 0; ok && k < 256; ++k) {
    const uint8_t quad[4] = {picture.colors[k].rgbBlue, picture.colors[k].rgbGreen,
                             picture.colors[k].rgbRed, 0};
    ok = file.Write8(quad, 4) == 4;
  }
  const uint8_t* rows = rle8 ? encoded.data() : picture.pixels.data();
  ok = ok && (imageSize == 0 || file.Write8(rows, int32_t(imageSize)) == int32_t(imageSize));
  // The sizes are known now: the file size at offset 2, the image size at offset 34.
  fileSize = kPixelOffset + imageSize;
  uint32_t image = imageSize;
  // Taken before seeking back, so the position can return to just behind the bitmap.
  const int32_t end = file.Tell();
  // The offsets count from start, so a bitmap can sit in the middle of a file. The image size is
  // at 34 because it lies 20 bytes into the header that follows the 14-byte file header.
  ok = ok && file.Seek(start + 2, 0) && file.Write32(&fileSize, 1) == 1 &&
       file.Seek(start + 34, 0) && file.Write32(&image, 1) == 1 && file.Seek(end, 0);
  file.GetByteOrder().SetFileOrder(previousOrder);
  if (!ok) return Fail(message, "The bitmap file cannot be written.");
  return true;
}
