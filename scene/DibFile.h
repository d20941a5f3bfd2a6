#pragma once
// 8-bit pictures in the published DIB forms, without any window: bitmap files (.bmp, read and
// written through a binary file) and packed DIBs (the form of bitmap resources), uncompressed
// or run-length encoded (BI_RLE8). The DIB images of the scene load and save with these.
//
// A picture keeps the header's width and height (a negative height for rows stored top row
// first), its colour table of 256 entries (those a file does not give are black) and its rows
// as stored, each the width rounded up to a multiple of 4 bytes.
//
// Readers check every size and offset against the bytes there before allocating: a refused
// input gives false with a message and leaves the picture empty.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"
#include "platform/DibFormat.h"

class MBinaryFile;

struct DibPicture {
  BITMAPINFOHEADER header;  // 8 bits, BI_RGB once read
  RGBQUAD colors[256];
  uint32_t rowLength = 0;
  uint32_t rows = 0;
  std::vector<uint8_t> pixels;  // rows x rowLength bytes, stored rows in the header's order
};

// The largest picture the readers make, in bytes (a run-length stream describes at most this
// many pixels per byte of its data, too).
inline constexpr uint32_t kMaxDibPictureBytes = 256u << 20;
inline constexpr uint32_t kMaxRle8PixelsPerByte = 1024;

// Decodes BI_RLE8 data into `rows` rows of `rowLength` bytes (stored order) of which the first
// `width` columns take pixels: encoded runs, absolute runs (padded to 16 bits), end of line,
// end of bitmap and delta. Pixels that no run reaches stay as they are (callers start from
// zeros); runs are cut at the width and at the last row. → false when the data ends inside a
// run or escape before the end of the bitmap.
bool DecodeRle8(const uint8_t* data, uint32_t size, uint8_t* pixels, uint32_t rowLength,
                uint32_t width, uint32_t rows);
// Encodes rows as BI_RLE8: per row runs of at most 255 equal bytes as (count, value) pairs and
// the end of line (0, 0); after the last row the end of bitmap (0, 1).
void EncodeRle8(const uint8_t* pixels, uint32_t rowLength, uint32_t rows,
                std::vector<uint8_t>& out);

// A packed DIB: the 40-byte (or longer) header, the colour table, the pixels.
bool ReadPackedDib(const uint8_t* data, uint32_t size, DibPicture& picture, MString& message);

// A bitmap file from the file's position: "BM" file header, info header, colour table, and
// the pixels at the file header's offset.
bool ReadBmpFile(MBinaryFile& file, DibPicture& picture, MString& message);
// Writes the picture as a bitmap file at the file's position: file header ("BM", file size,
// two zero words, pixel offset 1078), the 40-byte header, 256 colours and the rows, raw or
// BI_RLE8; the file size and the image size are written once the rows are. → false with a
// message when a write or a seek fails.
bool WriteBmpFile(MBinaryFile& file, const DibPicture& picture, bool rle8, MString& message);
