#pragma once
// Whole-image operations around contour tracing: constant frames, releasing pixels, merging two
// images by their maximum, the encoded distance of a rectangle, square fills, column runs,
// pixel transfer and a linear grey window.
//
// Images are the typed images of imaging/MImage.h; pixel i is row i / columns, column
// i mod columns. Distance slices in their 16-bit form hold value + 32767, so the contour
// tracer's level 32767 separates distances >= 1 from distances <= 0.
//
// Every operation checks the sizes it is given: an image without pixels, or a second image
// whose size does not match, makes it change nothing (false where a result is returned).
// Nothing is written outside an image.
#include <cstdint>

class MBinaryFile;
class MImage;
class MImage8;
class MImage16;
class MImage32;

// Writes `value` into the whole first row, the whole last row and the first and last pixel of
// every row between. An image without pixels is left alone.
void SetImageBorder8(MImage8* image, uint8_t value);
void SetImageBorder16(MImage16* image, uint16_t value);
void SetImageBorder32(MImage32* image, int32_t value);

// Release the image's pixels through its virtual Free. The two names are kept for their two
// groups of callers.
void FreeImageData(MImage* image);
void FreeImageDataAlt(MImage* image);
// Free, and for a row-compressed image also its plain pixel image.
void FreeImageBuffers(MImage* image);

// a = max(a, b) per pixel, as unsigned 16-bit values, so two label or slice images unite.
// False, a unchanged, unless both hold pixels of the same rows and columns.
bool CombineImages(MImage16* a, const MImage16* b);

// Fills the whole image with the encoded signed distance of the rectangle of columns x0..x1
// and rows y0..y1 (inclusive, pixel units; each pair may come in either order):
//   inside:  min(32716 + 100 m, 65535), m the distance to the nearest edge of the rectangle;
//   beside (the column within x0..x1 or the row within y0..y1): max(0, 32716 - 100 g), g the
//            straight distance in pixels;
//   corners: max(0, 32716 - 100 trunc(sqrt(dx^2 + dy^2))), dx, dy the offsets from the nearest
//            corner.
// Read with the 32767 offset, edge pixels hold -51 and the pixels one step inside +49, so the
// traced boundary runs about half a pixel inside the edge pixels. False without pixels.
bool RectangleDistanceImage(MImage16* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The size x size square of columns x..x+size-1 and rows y..y+size-1, clipped to the image,
// takes `value`. Corners left of or below the image are clipped like the others.
void FillSquare16(MImage16* image, int32_t x, int32_t y, uint16_t value, uint16_t size);

// Pixels of `column` between rows row0 and row1 (either order, inclusive, clipped to the
// image) become 0.
void ClearColumnRun8(MImage8* image, uint16_t column, uint16_t row0, uint16_t row1);

// Reads rows x columns int32 pixels in the file's byte order into the image's existing buffer
// → true when all were read. False without pixels; a short read leaves the pixels read so far.
bool ReadImagePixels32(MImage32* image, MBinaryFile& file);

// Copies source's rows x columns pixels, in buffer order, into target's buffer → false, target
// unchanged, when either has no pixels or target holds fewer pixels than source.
bool CopyImagePixels16(MImage16* target, const MImage16* source);

// Maps every pixel v (read and written through the image's virtual GetPixel and SetPixel)
// through a linear grey window: v <= low gives outLow, v >= high gives outHigh, values between
// give trunc((v - low) * slope + outLow) with the single-precision slope
// (outHigh - outLow) / (high - low). With high <= low every pixel takes outLow or outHigh.
// An image without pixels is left alone.
void MapImageGreyValues(MImage* image, int32_t low, int32_t high, int32_t outLow, int32_t outHigh);
