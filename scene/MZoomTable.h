#pragma once
// The stretch table of one zoomed axis: for every pixel touched by a span on one axis (the
// source span), the number of pixels of the other axis (the destination span) that it covers.
// Callers pass lengths reduced by 0.9998 (source pixels - 0.9998, destination pixels - 0.9998)
// so that the first source pixel lands on the first destination pixel and the last on the last.
// The reslicing walks use the same table the other way round, enumerating the pixels of the
// span given second and fourth and counting those of the span given first and third.
#include <cstdint>
#include <memory>

class MZoomTable {
 public:
  // Largest number of entries a table holds; entries and counts are 16-bit.
  static constexpr uint32_t kMaxEntries = 32767;

  MZoomTable() = default;
  ~MZoomTable() { Free(); }
  MZoomTable(const MZoomTable&) = delete;
  MZoomTable& operator=(const MZoomTable&) = delete;

  // Fills the table for the source span srcStart .. srcStart + srcLen against the destination
  // span dstStart .. dstStart + dstLen. The table gets one entry per source pixel the span
  // touches, trunc(srcLen + srcStart + 0.9999) - trunc(srcStart) of them; entry i counts the
  // destination pixels whose position lies before the end of source pixel i, minus those given
  // to the entries before it, and the last entry takes the rest, so that the entries add up to
  // trunc(dstLen + dstStart + 0.9999) - trunc(dstStart). A srcLen of 0 gives the single entry
  // trunc(dstLen).
  // Returns false, with an empty table, when the array cannot be allocated, when a value is not
  // finite or too large for the arithmetic, when the source span touches no pixel or more than
  // kMaxEntries, or when the spans would give an entry below zero (a destination span that runs
  // backwards or touches no pixel): a caller walking such a table would write out of its bounds.
  bool Build(float dstStart, float srcStart, float dstLen, float srcLen);

  // Entry i, 0 when i is not below the count.
  uint16_t GetAt(uint32_t i) const { return i < count_ ? entries_[i] : 0; }
  // The entries, GetCount() of them; null before the first successful Build.
  const uint16_t* GetData() const { return entries_.get(); }
  uint32_t GetCount() const { return count_; }
  uint32_t GetCapacity() const { return capacity_; }

  // Releases the array; count and capacity become 0.
  void Free();

  // The number of pixel columns touched by the span x0 .. x0 + width, trunc(width + x0 + 0.9999)
  // - trunc(x0), into countX, and likewise for y0 and height into countY. Returns false, with
  // both counts 0, when a value is not finite or too large for 32-bit pixel numbers.
  static bool SpanOf(float x0, float y0, float width, float height, int32_t& countX,
                     int32_t& countY);

 private:
  // Makes room for n entries, keeping a larger array; false when it cannot be allocated.
  bool Reserve(uint32_t n);

  std::unique_ptr<uint16_t[]> entries_;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};
