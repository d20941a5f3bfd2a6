#pragma once
// Intermediate and coarser distance slices. Distance slices are MImage32 in 1/100 pixel,
// positive inside; the 16-bit slices made here hold value + 32767 clamped to 0..65535, so that
// the contour tracer's level 32767 separates distances >= 1 from distances <= 0.
//
// Each image carries its slice position in its position tag, read as a signed 32-bit number;
// only differences and ratios of positions are used. The output's position is the height to
// interpolate at and is left as it is.
//
// Every input must hold pixels, and the inputs of one call must have the same rows and
// columns; otherwise the call returns false and leaves the output as it was.
#include <cstdint>

class MImage16;
class MImage32;

// Linear interpolation at out's position z between a (at za) and b (at zb): out takes a's
// rows and columns and every pixel becomes (b * (za - z) + a * (z - zb)) / (za - zb)
// (truncated toward zero) + 32767, clamped to 0..65535. The position differences are first
// halved together (arithmetic shifts) while |za - zb| > 2^(32 - k), k = 8 + the bit length of
// the larger of a's rows and columns, as the slices have always been made. So out equals a at
// z = za and b at z = zb. False, out unchanged, when za = zb.
bool InterpolateSliceImages(const MImage32& a, const MImage32& b, MImage16* out);

// Cubic convolution (parameter -0.5) over four consecutive slices at out's position z, which
// must lie within zb..zc: with s = zc - zb and t_i = |(z - z_i) / s| the outer slices a and d
// weigh -0.5 (t^3 - 5 t^2 + 8 t - 4), the inner ones b and c 1 - 2.5 t^2 + 1.5 t^3, all in
// single precision. out takes a's rows and columns; each pixel is trunc(sum of weight * pixel)
// limited to the range between b's and c's pixels, plus 32767, clamped to 0..65535. When
// zb = zc (= z) the pixels of b are taken. A position outside zb..zc shows the warning
// "Wrong interpolation value." and returns false with out unchanged.
bool InterpolateSliceImage(MImage16* out, const MImage32& a, const MImage32& b, const MImage32& c,
                           const MImage32& d);

// Linear interpolation into 32 bits at out's position z: out takes a's rows and columns and
// out[i] = (b[i] * (za - z) + a[i] * (z - zb)) / (za - zb), truncated toward zero and kept to
// the int32 range, with a's pixels signed and b's unsigned 16-bit. False, out unchanged, when
// za = zb.
bool InterpolateDistanceImages(MImage32* out, const MImage32& a, const MImage16& b);

// Shrinks a distance slice by `factor` keeping a one-pixel frame: out takes in's position and
// (columns - 2) / factor + 2 columns, (rows - 2) / factor + 2 rows; its frame is -32000 and
// inner pixel (r, c) (r, c >= 1) is the maximum of the factor x factor block of `in` whose
// top-left pixel is (1 + (r - 1) factor, 1 + (c - 1) factor), so thin inside regions survive.
// Rows and columns left over after the last whole block are skipped. out's buffer is replaced;
// out may be `in` itself. False, out unchanged, for factor 0 or an input with fewer than two
// rows or columns, or when memory runs out.
bool SubsampleImage(const MImage32* in, MImage32* out, uint8_t factor);
