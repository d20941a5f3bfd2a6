// Polyline database records ("POLYDB") read through the class registry, as a project opens its
// polyline object file: every top-level record of the input in turn. A database read is walked
// (every set, slice and polyline), written, read back and written again: the same bytes. A
// failed read leaves the sixteen sets of a new database.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PolylineSeeds.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr int kMaxRecords = 16;

std::string Written(MLayerdBaseGlobal& base) {
  return vx::fuzz::WrittenRecord([&](MMemFile& file) { return base.Write(file); });
}

using vx::fuzz::kLittleEndian;
using vx::fuzz::SeedPolyline;

void Walk(MLayerdBaseGlobal& base) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < base.GetSetCount(); ++i) {
    MPolylineSet& set = *base.GetSet(i);
    for (uint32_t k = 0; k < set.GetSliceCount(); ++k) {
      const MSetPolyLine2D& slice = set.GetSlice(k);
      for (uint32_t p = 0; p < slice.GetCount(); ++p) {
        const MPointBlock& block = slice.GetPolyline(p).GetPtr()->GetPayload();
        for (uint32_t q = 0; q < block.GetCount(); ++q) sum += block.GetPoints()[q].x;
      }
    }
  }
  if (sum == INT64_MIN) std::abort();
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  std::string marker(12, '\0');
  marker.replace(0, 6, MChunkHeader::kMarkerId);
  marker[6] = 2;
  marker[7] = 1;
  MLayerdBaseGlobal base;
  MPolylineSet extracted;
  extracted.SetSliceCount(3);
  extracted.GetSlice(0).AddPolyline(SeedPolyline({{0, 0}, {5000, 0}, {5000, 5000}, {0, 0}}, 0));
  extracted.GetSlice(2).AddPolyline(SeedPolyline({{-70, 3}, {9, 9}}, 20000));
  extracted.RecomputeBoxes();
  base.SelectSet(2);
  base.StoreSet(extracted);
  base.SelectSet(MLayerdBaseGlobal::kNone);
  base.StoreSet(extracted);
  seeds.Add("database.miv", marker + Written(base));
  MLayerdBaseGlobal empty;
  seeds.Add("empty.miv", marker + Written(empty));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    if (object.ReadObject(stream)) {
      if (MLayerdBaseGlobal* base = MLayerdBaseGlobal::From(object.GetObject())) {
        Walk(*base);
        const std::string first = Written(*base);
        MMemFile again;
        again.OpenRead(int32_t(first.size()), const_cast<char*>(first.data()));
        again.GetByteOrder().SetFileOrder(kLittleEndian);
        MLayerdBaseGlobal copy;
        if (!copy.Read(again) || Written(copy) != first) std::abort();
      }
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
