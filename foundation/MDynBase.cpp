#include "foundation/MDynBase.h"

#include <new>
#include <string>

#include "foundation/MBinaryFile.h"
#include "foundation/MDynClass.h"
#include "foundation/MFileName.h"
#include "platform/ReplacingFile.h"

namespace {

// Object files are little-endian, as every chunk file.
constexpr uint8_t kLittleEndian = 7;

}  // namespace

MDynBase::~MDynBase() = default;

MDynBase* MDynBase::CreateNew() const {
  auto* copy = new (std::nothrow) MDynBase;
  if (copy != nullptr) copy->SetRefCount(0);
  return copy;
}

MDynBase* MDynBase::CreateOfOwnClass() const { return MDynClass::CreateByClass(GetDynClass()); }

bool MDynBase::Write(MBinaryFile&) { return true; }

bool MDynBase::Read(MBinaryFile&) { return true; }

bool MDynBase::WriteClassPart(MBinaryFile&, const MDynClass*) { return true; }

const MDynClass* MDynBase::GetDynClass() const { return GetRootClass(); }

void* MDynBase::Cast(const MDynClass* descriptor) {
  return descriptor != nullptr && descriptor == GetRootClass() ? this : nullptr;
}

bool MDynBase::IsKindOf(const MDynClass* descriptor) const {
  const MDynClass* own = GetDynClass();
  return own != nullptr && own->Find(descriptor, MDynClass::kSearchBases) != nullptr;
}

bool MDynBase::IsKindOfName(const char* name) const {
  const MDynClass* own = GetDynClass();
  return own != nullptr && own->FindByName(name, MDynClass::kSearchBases) != nullptr;
}

const MDynClass* MDynBase::GetRootClass() { return MDynClass::GetRoot(); }

bool MDynBase::WriteFile(const MFileName& name) {
  const std::string target = name.GetPath();
  if (target.empty()) return false;
  using vx::platform::ReplacingFile;
  ReplacingFile replacement;
  if (!replacement.Open(target.c_str(), true, 0666, ReplacingFile::SpecialTarget::kRefuse))
    return false;
  MBinaryFile file;
  file.Attach(replacement.Stream());
  file.GetByteOrder().SetFileOrder(kLittleEndian);
  // The marker is never ended: its length stays 0.
  MChunkHeader marker(MChunkHeader::kMarkerId);
  if (!marker.WriteHeader(file) || !Write(file)) {
    replacement.Abandon();
    return false;
  }
  return replacement.Commit();
}

bool MDynBase::WriteTo(MBinaryFile& stream) { return Write(stream); }

bool MDynBase::WriteData(MBinaryFile&, MChunkHeader&) { return true; }

bool MDynBase::ReadData(MBinaryFile&, MChunkDirectory&, const MChunkHeader&, const MDynClass&) {
  return true;
}

bool MDynBase::BeginPart(MBinaryFile& stream, const MDynClass& level, MChunkHeader& outer) {
  outer.SetId(level.GetTag());
  return outer.WriteHeader(stream) && WriteClassPart(stream, &level);
}

bool MDynBase::BeginData(MBinaryFile& stream, const MDynClass& level, MChunkHeader& data) {
  data.Init("DATA", level.GetMajor(), level.GetMinor());
  return data.WriteHeader(stream);
}

bool MDynBase::EndPart(MBinaryFile& stream, MChunkHeader& data, MChunkHeader& outer) {
  return data.EndChunk(stream) && outer.EndChunk(stream);
}

MDynBase::PartReader::PartReader(MBinaryFile& stream, const MDynClass& level)
    : stream_(stream), level_(level) {}

bool MDynBase::PartReader::Open() {
  if (outer_.ReadHeaderWithin(stream_, stream_.GetLength()) != MChunkHeader::kRead) return false;
  // A reader left at another class's chunk would take that chunk's fields for its own.
  if (!level_.HasTag() || !outer_.HasId(level_.GetTag())) return false;
  return !IsNested() || directory_.ScanNested(stream_, outer_, false);
}

bool MDynBase::PartReader::IsNested() const { return outer_.GetMajor() >= 2; }

bool MDynBase::PartReader::FindBase(const MDynClass& base) {
  if (!IsNested() || !base.HasTag()) return false;
  MChunkHeader wanted(base.GetTag());
  if (directory_.FindChunk(stream_, nullptr, wanted, MChunkDirectory::kFindAny, false) == nullptr)
    return false;
  return stream_.Seek(int32_t(wanted.GetHeaderPosition()), 0);
}

bool MDynBase::PartReader::HoldsData() {
  if (!IsNested()) return false;
  for (uint32_t i = 0; i < directory_.GetCount(); ++i) {
    if (directory_.GetAt(i)->HasId("DATA")) return true;
  }
  return false;
}

bool MDynBase::PartReader::FindData() {
  if (!IsNested()) {
    data_ = outer_;
    return stream_.Seek(int32_t(outer_.GetDataPosition()), 0);
  }
  data_.Init("DATA", level_.GetMajor(), level_.GetMinor());
  return directory_.FindChunk(stream_, nullptr, data_, MChunkDirectory::kFindAny, true) != nullptr;
}
