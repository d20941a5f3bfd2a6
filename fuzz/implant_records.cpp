// The records of the dental implant objects read through the class registry as a project opens
// its object files: the implant cylinder ("IVCYL"), the dental polyline ("IVDPOL") and the
// reslice ("IVRESL"), every top-level record of the input in turn. An implant read keeps what its reader guarantees
// (finite points, a positive radius and length, a catalogue system), rebuilds its mesh and gives
// its angles; a polyline read has tables of n + 1 entries and is walked along; a reslice gives an
// angle in [−90, 90]; each writes a record that reads back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PolylineSeeds.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"

namespace {

constexpr int kMaxRecords = 16;

using vx::fuzz::kLittleEndian;
using vx::fuzz::WrittenRecord;

// The object's record written again reads back into a new object of its class.
template <class C>
void RoundTrip(C& object) {
  MMemFile out;
  out.OpenWrite(0, nullptr);
  out.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!object.Write(out)) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), size_t(out.GetLength()));
  MMemFile in;
  in.OpenRead(int32_t(bytes.size()), const_cast<char*>(bytes.data()));
  in.GetByteOrder().SetFileOrder(kLittleEndian);
  MObjectRef copy(object.GetDynClass()->GetName());
  C* made = C::From(copy);
  if (made == nullptr || !made->Read(in)) std::abort();
}

void Check(IVDentalPolyline& line) {
  const size_t n = line.GetPoints().size();
  if (line.GetArcLengths().size() != std::max<size_t>(n, 1) + 1 ||
      line.GetSegmentLengths().size() != line.GetArcLengths().size())
    std::abort();
  uint32_t segment = 1;
  float t = 0;
  const float total = line.GetTotalLength();
  for (int k = 0; k <= 8 && n >= 2 && std::isfinite(total); ++k) {
    float p[3];
    const float s = std::min(total, total * float(k) / 8.0f);
    if (!line.SegmentAtArc(segment, s, t) || !line.PointOnSegment(segment, t, p)) std::abort();
  }
  const float start[3] = {0, 0, 0};
  float point[3];
  line.PointAtArcDistance(start, 3, true, segment, t, point);
  RoundTrip(line);
}

void Check(IVReslice& reslice) {
  const float angle = reslice.GetAngle();
  if (!(angle >= -90.0f && angle <= 90.0f)) std::abort();
  RoundTrip(reslice);
}

void Check(IVCylImplant& implant) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(implant.p1[k]) || !std::isfinite(implant.p2[k])) std::abort();
  if (!(implant.radius > 0.0f) || !(implant.length > 0.0f) ||
      implant.system > IVCylImplant::kHighestSystem)
    std::abort();
  implant.RebuildMesh();
  implant.inReslice = true;
  float b = 0, c = 0;
  if (implant.GetAnglesInReslice(b, c) && (!std::isfinite(b) || !std::isfinite(c))) std::abort();
  RoundTrip(implant);
}

std::string Marker() {
  std::string marker(12, '\0');
  marker.replace(0, 6, MChunkHeader::kMarkerId);
  marker[6] = 2;
  marker[7] = 1;
  return marker;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  IVCylImplant implant;
  implant.p2[2] = -13;
  implant.system = 6;
  implant.type = 8;
  seeds.Add("implant.miv", Marker() + WrittenRecord([&](MMemFile& f) { return implant.Write(f); }));
  IVDentalPolyline line;
  line.SetPoints({{10, 40, 5}, {30, 20, 5}, {60, 15, 6}, {90, 20, 6}, {110, 40, 7}});
  seeds.Add("polyline.miv", Marker() + WrittenRecord([&](MMemFile& f) { return line.Write(f); }));
  IVReslice reslice;
  reslice.InitAtPoint(40, 30, 25);
  seeds.Add("reslice.miv", Marker() + WrittenRecord([&](MMemFile& f) { return reslice.Write(f); }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    if (object.ReadObject(stream) && object.GetObject() != nullptr) {
      if (IVCylImplant* implant = IVCylImplant::From(object)) Check(*implant);
      if (IVDentalPolyline* line = IVDentalPolyline::From(object)) Check(*line);
      if (IVReslice* reslice = IVReslice::From(object)) Check(*reslice);
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
