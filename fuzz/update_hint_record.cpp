// Update-hint records ("MUINFO") read through the class registry, as an object file that holds
// one is opened: every top-level record of the input in turn. A hint read back carries nothing
// (code 0, no slot set), writes the one empty record again, and is no visualisation object, so a
// project refuses it as an object.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "objects/IVObject.h"
#include "objects/MUpdateInfo.h"

namespace {

constexpr uint8_t kLittleEndian = 7;
constexpr int kMaxRecords = 64;

std::string Written(MDynBase& object) {
  MMemFile stream;
  stream.OpenWrite(0, nullptr);
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!object.WriteTo(stream)) std::abort();
  const int32_t length = stream.GetLength();
  return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                     size_t(length > 0 ? length : 0));
}

std::string Header(const char* id, uint8_t major, uint8_t minor, uint32_t length) {
  std::string bytes(12, '\0');
  for (size_t i = 0; id[i] != '\0' && i < 6; ++i) bytes[i] = id[i];
  bytes[6] = char(major);
  bytes[7] = char(minor);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = char(length >> (8 * i));
  return bytes;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MUpdateInfo hint;
  hint.SetCode(MUpdateInfo::kObjectCreated);
  hint.SetInt(0, 7);
  const std::string record = Written(hint);
  const std::string marker = Header(MChunkHeader::kMarkerId, 2, 1, 0);
  seeds.Add("hint.miv", marker + record);
  seeds.Add("hints.miv", marker + record + record);
  // The flat form of older records: the chunk is the data.
  seeds.Add("flat.miv", marker + Header("MUINFO", 1, 0, 4) + std::string(4, '\x01'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  static const std::string kEmptyRecord = Header("MUINFO", 2, 1, 12) + Header("DATA", 2, 0, 0);
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    // Records of the other registered classes may read too; their own targets walk them.
    if (object.ReadObject(stream)) {
      if (auto* hint =
              static_cast<MUpdateInfo*>(object.GetObject()->Cast(&MUpdateInfo::classMUpdateInfo))) {
        if (IVObject::From(object) != nullptr) std::abort();
        if (hint->GetCode() != 0 || hint->GetSubCode() != 0) std::abort();
        for (int i = 0; i < MUpdateInfo::kSlots; ++i)
          if (hint->IsSet(i)) std::abort();
        if (Written(*hint) != kEmptyRecord) std::abort();
      }
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
