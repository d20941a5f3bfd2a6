#pragma once
// Images built in code for the slice, contour and distance tests. Pixels are listed row by
// row, row 0 first.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"

template <typename Pixel, typename Value>
void FillImage(MPlainImage<Pixel>& image, uint16_t rows, uint16_t columns,
               const std::vector<Value>& values, uint32_t positionTag = 0) {
  ASSERT_EQ(values.size(), size_t(rows) * columns);
  ASSERT_TRUE(image.Allocate(rows, columns));
  for (size_t i = 0; i < values.size(); ++i) image.GetPixels()[i] = static_cast<Pixel>(values[i]);
  image.SetPositionTag(positionTag);
  image.SetPixelsValid(true);
}

template <typename Pixel>
std::vector<int64_t> PixelsOf(const MPlainImage<Pixel>& image) {
  std::vector<int64_t> values;
  for (uint32_t i = 0; i < image.GetPixelCount(); ++i) values.push_back(image.GetPixels()[i]);
  return values;
}

// Random pixels in lo..hi with a frame of `frame` (or no frame when frame < 0).
inline std::vector<int32_t> RandomPixels(std::mt19937& random, uint16_t rows, uint16_t columns,
                                         int32_t lo, int32_t hi, int32_t frame) {
  std::uniform_int_distribution<int32_t> value(lo, hi);
  std::vector<int32_t> pixels(size_t(rows) * columns);
  for (uint16_t r = 0; r < rows; ++r)
    for (uint16_t c = 0; c < columns; ++c) {
      const bool onFrame = r == 0 || c == 0 || r + 1 == rows || c + 1 == columns;
      pixels[size_t(r) * columns + c] = frame >= 0 && onFrame ? frame : value(random);
    }
  return pixels;
}

// Records the message boxes shown while it lives.
class RecordedBoxes {
 public:
  RecordedBoxes() : scope_(sink_) {}
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : sink_.Boxes()) texts.push_back(box.text);
    return texts;
  }
  size_t Count() const { return sink_.Boxes().size(); }

 private:
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink scope_;
};

// A fatal end inside a test becomes this exception, so the test can report it.
struct FatalEnd {
  int exitCode;
};

class FatalEndsThrow {
 public:
  FatalEndsThrow()
      : previous_(vx::platform::SetFatalExitHandler([](int code) { throw FatalEnd{code}; })) {}
  ~FatalEndsThrow() { vx::platform::SetFatalExitHandler(previous_); }
  FatalEndsThrow(const FatalEndsThrow&) = delete;
  FatalEndsThrow& operator=(const FatalEndsThrow&) = delete;

 private:
  vx::platform::FatalExitHandler previous_;
};
