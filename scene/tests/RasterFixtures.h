#pragma once
// Plain pixel and depth arrays with a render buffer pointed at them, and ways to look at them.
#include <cfloat>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Point3.h"
#include "scene/raster/MZBuffer.h"

// A 32-bit (or 8-bit) frame of width × height, cleared to pixel 0 and depth −FLT_MAX.
class Frame {
 public:
  Frame(int32_t width, int32_t height, bool indexed = false)
      : width_(width),
        height_(height),
        rgb_(size_t(width) * height, 0),
        indexed_(size_t(width) * height, 0),
        depths_(size_t(width) * height, -FLT_MAX) {
    if (indexed) {
      buffer_.SetTarget(indexed_.data(), depths_.data(), width, height);
      buffer_.ClearIndexed(0);
    } else {
      buffer_.SetTarget(rgb_.data(), depths_.data(), width, height);
      buffer_.ClearRGB(0);
    }
  }

  MZBuffer& Buffer() { return buffer_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t Rgb(int32_t x, int32_t y) const { return rgb_[size_t(y) * width_ + x]; }
  uint8_t Index(int32_t x, int32_t y) const { return indexed_[size_t(y) * width_ + x]; }
  float Depth(int32_t x, int32_t y) const { return depths_[size_t(y) * width_ + x]; }
  std::vector<uint32_t>& RgbPixels() { return rgb_; }
  std::vector<uint8_t>& IndexPixels() { return indexed_; }
  const std::vector<float>& Depths() const { return depths_; }
  std::vector<float>& DepthValues() { return depths_; }

  // A 32-bit triangle of one colour through PrepareTriangle and FillSpansRGB.
  bool Triangle(const Point3f& a, const Point3f& b, const Point3f& c, uint32_t colour = 1) {
    if (!buffer_.PrepareTriangle(a, b, c)) return false;
    buffer_.FillSpansRGB(colour, colour);
    return true;
  }

  // Row y as characters: '.' for pixel 0, '#' for any other (32-bit frames).
  std::string Row(int32_t y) const {
    std::string row;
    for (int32_t x = 0; x < width_; ++x) row += Rgb(x, y) == 0 ? '.' : '#';
    return row;
  }
  // Every row, the first row first.
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height_; ++y) rows.push_back(Row(y));
    return rows;
  }
  // The columns [first, end) of the pixels that are not 0 in row y, (0, 0) for none; the row
  // must hold one run.
  std::pair<int32_t, int32_t> Run(int32_t y) const {
    int32_t first = -1, end = -1;
    for (int32_t x = 0; x < width_; ++x) {
      if (Rgb(x, y) == 0) continue;
      if (first < 0) first = x;
      end = x + 1;
    }
    return first < 0 ? std::make_pair(0, 0) : std::make_pair(first, end);
  }
  // The number of pixels that are not 0.
  int64_t Covered() const {
    int64_t n = 0;
    for (uint32_t p : rgb_) n += p != 0;
    return n;
  }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> rgb_;
  std::vector<uint8_t> indexed_;
  std::vector<float> depths_;
  MZBuffer buffer_;
};
