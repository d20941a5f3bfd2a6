// The records of the dental implant objects read through the class registry as a project opens
// its object files: the implant cylinder ("IVCYL"), every top-level record of the input in turn.
// An implant read keeps what its reader guarantees (finite points, a positive radius and length,
// a catalogue system), rebuilds its mesh, gives its angles, and writes a record that reads back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "implant/IVCylImplant.h"

namespace {

constexpr int kMaxRecords = 16;

using vx::fuzz::kLittleEndian;
using vx::fuzz::WrittenRecord;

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

  MMemFile out;
  out.OpenWrite(0, nullptr);
  out.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!implant.Write(out)) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), size_t(out.GetLength()));
  MMemFile in;
  in.OpenRead(int32_t(bytes.size()), const_cast<char*>(bytes.data()));
  in.GetByteOrder().SetFileOrder(kLittleEndian);
  MObjectRef copy("IVCylImplant");
  if (!IVCylImplant::From(copy)->Read(in)) std::abort();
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
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
