#include "imaging/MImageRun.h"

#include <new>

#include "scene/MGreyWindow12.h"

namespace {

// The largest grey value the scanners deliver; anything above it is noise of the conversion.
constexpr uint16_t kMaxGrey = 4095;

}  // namespace

int32_t MImageRun::Fill(const uint16_t* pixels, uint16_t first, uint16_t last,
                        const MGreyWindow12& window, uint16_t& min, uint16_t& max) {
  values_.reset();
  first_ = 0;
  last_ = 0;
  if (pixels == nullptr) return 0;
  if (last < first) return -1;
  const int32_t length = last - first + 1;
  std::unique_ptr<uint8_t[]> values(new (std::nothrow) uint8_t[length]);
  if (!values) return -1;
  const uint8_t* table = window.GetTable();
  for (int32_t i = 0; i < length; ++i) {
    const uint16_t v = pixels[i] < kMaxGrey ? pixels[i] : kMaxGrey;
    if (v < min) min = v;
    if (v > max) max = v;
    values[i] = table[v];
  }
  values_ = std::move(values);
  first_ = first;
  last_ = last;
  return length;
}

void MImageRun::MoveFrom(MImageRun& other) {
  if (!other.values_) return;
  values_ = std::move(other.values_);
  first_ = other.first_;
  last_ = other.last_;
  other.first_ = 0;
  other.last_ = 0;
}
