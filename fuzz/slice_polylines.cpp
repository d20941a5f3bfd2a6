// Slice records of the polyline sets (MSetPolyLine2D::ReadRecord), read one after another from
// the input as the polyline database reads the slices of a set, each allowed the bytes that are
// left. Every slice read is walked (every polyline has the slice's height and its points are
// there), written, read back into a new slice and written again: the same bytes.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "foundation/MMemFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PolylineSeeds.h"
#include "surface/polylines/MSetPolyLine2D.h"

namespace {

constexpr int kMaxSlices = 64;

std::string Written(MSetPolyLine2D& slice) {
  return vx::fuzz::WrittenRecord([&](MMemFile& file) { return slice.WriteRecord(file); });
}

using vx::fuzz::kLittleEndian;
using vx::fuzz::SeedPolyline;

void Walk(const MSetPolyLine2D& slice) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < slice.GetCount(); ++i) {
    const MPointBlock* block = slice.GetPolyline(i).GetPtr() != nullptr
                                   ? &slice.GetPolyline(i).GetPtr()->GetPayload()
                                   : nullptr;
    if (block == nullptr || block->z != slice.z) std::abort();
    for (uint32_t k = 0; k < block->GetCount(); ++k)
      sum += block->GetPoints()[k].x ^ block->GetPoints()[k].y;
  }
  if (sum == INT64_MIN) std::abort();
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MSetPolyLine2D slice;
  slice.AddPolyline(SeedPolyline({{0, 0}, {10000, 0}, {10000, 5000}, {0, 0}}, 12500));
  slice.AddPolyline(SeedPolyline({{-300, 20}, {40, 80}, {7, 7}}, 12500));
  const std::string two = Written(slice);
  MSetPolyLine2D empty;
  const std::string none = Written(empty);
  seeds.Add("slice.bin", two);
  seeds.Add("slices.bin", two + none + two);
  seeds.Add("empty.bin", none);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile file;
  if (!file.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  file.GetByteOrder().SetFileOrder(kLittleEndian);
  uint32_t left = uint32_t(size);
  for (int slices = 0; slices < kMaxSlices && left > 0; ++slices) {
    MSetPolyLine2D slice;
    const bool read = slice.ReadRecord(file, left);
    Walk(slice);
    if (!read) break;
    const std::string first = Written(slice);
    MMemFile again;
    again.OpenRead(int32_t(first.size()), const_cast<char*>(first.data()));
    again.GetByteOrder().SetFileOrder(kLittleEndian);
    uint32_t room = uint32_t(first.size());
    MSetPolyLine2D copy;
    if (!copy.ReadRecord(again, room) || room != 0) std::abort();
    if (Written(copy) != first) std::abort();
  }
  return 0;
}
