#include "foundation/MChunkFile.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>


namespace {

// Every chunk file is little-endian, whatever a caller did to the byte order before.
constexpr uint8_t kLittleEndian = 7;
constexpr int32_t kMaxExtension = 256;

}  // namespace

MChunkFile::MChunkFile() = default;

MChunkFile::~MChunkFile() {
  Close();
  ClearChunks();
}

bool MChunkFile::Open(const MFileName& name, uint16_t mode) {
  // `name` may belong to this object (Reopen passes the target name), which Close clears.
  const MFileName wanted(name);
  Close();
  ClearChunks();
  m_backupName.Free();
  m_damaged = false;
  if (mode == ModeWrite) return OpenForWriting(wanted);
  if (mode != ModeRead || !MBinaryFile::Open(wanted, ModeRead)) return false;
  GetByteOrder().SetFileOrder(kLittleEndian);
  m_damaged = !ScanFromStart();
  return true;
}

bool MChunkFile::OpenForWriting(const MFileName& name) {
  const std::string targetPath = name.GetPath();
  if (targetPath.empty()) return false;

  if (MBinaryFile::Open(name, ModeRead)) {
    GetByteOrder().SetFileOrder(kLittleEndian);
    m_damaged = !ScanFromStart();
    MBinaryFile::Close();
    MFileName backup(name);
    backup.SetExtension(".bak", kMaxExtension);
    // A file that is itself named ".bak" cannot be kept under that name beside its successor.
    if (std::strcmp(backup.GetPath(), targetPath.c_str()) != 0) m_backupName = backup;
  }

  if (!m_replacement.Open(targetPath.c_str(), true, 0666,
                          vx::platform::ReplacingFile::SpecialTarget::kRefuse) ||
      !AttachNamed(m_replacement.Stream(), m_replacement.WritePath(), ModeWrite)) {
    m_replacement.Abandon();
    ClearChunks();
    m_backupName.Free();
    return false;
  }
  GetByteOrder().SetFileOrder(kLittleEndian);
  m_targetName = name;

  MChunkHeader marker(MChunkHeader::kMarkerId);
  if (!marker.WriteHeader(*this)) {
    AbandonWriting();
    ClearChunks();
    m_backupName.Free();
    return false;
  }
  return true;
}

bool MChunkFile::ScanFromStart() {
  if (!Seek(0, 0)) return false;
  const int32_t size = GetLength();
  MChunkHeader first;
  const bool marked = size >= 0 && first.ReadHeaderWithin(*this, size) == MChunkHeader::kRead &&
                      first.HasId(MChunkHeader::kMarkerId);
  if (!Seek(0, 0)) return false;
  const bool whole = ScanChunks();
  return marked && whole;
}

bool MChunkFile::Close() {
  if (m_targetName.IsEmpty()) return MBinaryFile::Close();
  return FinishWriting();
}

bool MChunkFile::FinishWriting() {
  const MFileName target(m_targetName);
  m_targetName.Free();
  bool ok = IsOpen() && m_replacement.IsOpen();
  if (ok && HasKeptChunks()) {
    MBinaryFile previous;
    ok = previous.OpenRead(target) && CopyKeptChunks(previous);
  }
  if (!MBinaryFile::Close()) ok = false;
  if (!ok) {
    m_replacement.Abandon();
    return false;
  }
  return m_replacement.Commit(m_backupName.IsEmpty() ? nullptr : m_backupName.GetPath());
}

void MChunkFile::AbandonWriting() {
  MBinaryFile::Close();
  m_replacement.Abandon();
  m_targetName.Free();
}

bool MChunkFile::Reopen(uint16_t mode) {
  if (mode == GetMode()) return IsOpen();
  if (!m_targetName.IsEmpty()) return Open(m_targetName, mode);
  if (GetName() == nullptr) return false;
  return Open(MFileName(GetName()), mode);
}

bool MChunkFile::ScanChunks() {
  ClearChunks();
  const int32_t size = GetLength();
  if (size < 0) return false;
  MChunkHeader header;
  for (;;) {
    const MChunkHeader::ReadResult result = header.ReadHeaderWithin(*this, size);
    if (result == MChunkHeader::kAtEnd) return true;
    if (result == MChunkHeader::kDamaged) return false;
    // The marker is not listed, and whatever follows its 12 bytes counts as top level.
    if (header.HasId(MChunkHeader::kMarkerId)) continue;
    if (AppendChunkHeader(header) == nullptr) return false;
    if (!Seek(static_cast<int32_t>(header.GetEndPosition()), 0)) return false;
  }
}

MChunkHeader* MChunkFile::FindChunk(const MChunkHeader* after, MChunkHeader& wanted, int32_t mode,
                                    bool seek) {
  for (MChunkHeader* record = after != nullptr ? after->m_next : m_chunks; record != nullptr;
       record = record->m_next) {
    if (!record->IsFoundBy(wanted, mode)) continue;
    if (seek && !Seek(static_cast<int32_t>(record->m_dataPosition), 0)) return nullptr;
    wanted.Assign(*record);
    return record;
  }
  return nullptr;
}

MChunkHeader* MChunkFile::NextChunk(const MChunkHeader* after, bool seek) {
  MChunkHeader* record = after != nullptr ? after->m_next : m_chunks;
  if (record == nullptr) return nullptr;
  if (seek && !Seek(static_cast<int32_t>(record->m_dataPosition), 0)) return nullptr;
  return record;
}

bool MChunkFile::BeginChunk(MChunkHeader& header) {
  MChunkHeader* record = m_chunks;
  while (record != nullptr && !record->IsFoundBy(header, kFindNotRewritten))
    record = record->m_next;
  if (record == nullptr) {
    record = AppendChunkHeader(header);
    if (record == nullptr) return false;
    // A chunk of the new file, never one to carry over, even when its header cannot be written.
    record->m_rewritten = 1;
  }
  // The caller's version, also its minor, replaces that of the old chunk.
  record->SetVersion(header.m_major, header.m_minor);
  record->m_length = 0;
  const bool written = record->WriteHeader(*this);
  header.CopyFrom(*record);
  return written;
}

bool MChunkFile::EndChunk(MChunkHeader& header) {
  const int32_t end = Tell();
  if (end < 0 || header.m_headerPosition == MChunkHeader::kNoPosition ||
      static_cast<uint32_t>(end) < header.m_dataPosition)
    return false;
  header.m_length = static_cast<uint32_t>(end) - header.m_dataPosition;
  if (!Seek(static_cast<int32_t>(header.m_headerPosition), 0)) return false;
  if (!header.WriteHeader(*this)) return false;
  if (!Seek(end, 0)) return false;
  header.m_ended = 1;
  return true;
}

bool MChunkFile::RemoveChunk(const MChunkHeader& header) {
  bool removed = false;
  MChunkHeader* previous = nullptr;
  MChunkHeader* record = m_chunks;
  while (record != nullptr) {
    MChunkHeader* next = record->m_next;
    if (record->Matches(header)) {
      (previous != nullptr ? previous->m_next : m_chunks) = next;
      if (record == m_lastChunk) m_lastChunk = previous;
      delete record;
      removed = true;
    } else {
      previous = record;
    }
    record = next;
  }
  return removed;
}

MChunkHeader* MChunkFile::AppendChunkHeader(const MChunkHeader& header) {
  MChunkHeader* record = new (std::nothrow) MChunkHeader(header);
  if (record == nullptr) return nullptr;
  record->m_next = nullptr;
  (m_lastChunk != nullptr ? m_lastChunk->m_next : m_chunks) = record;
  m_lastChunk = record;
  return record;
}

void MChunkFile::ClearChunks() {
  while (m_chunks != nullptr) {
    MChunkHeader* next = m_chunks->m_next;
    delete m_chunks;
    m_chunks = next;
  }
  m_lastChunk = nullptr;
}

bool MChunkFile::HasKeptChunks() const {
  for (const MChunkHeader* record = m_chunks; record != nullptr; record = record->m_next)
    if (!record->IsRewritten()) return true;
  return false;
}

bool MChunkFile::CopyKeptChunks(MBinaryFile& oldFile) {
  if (!Seek(0, 2)) return false;
  for (MChunkHeader* record = m_chunks; record != nullptr; record = record->m_next) {
    if (record->IsRewritten()) continue;
    const uint32_t oldData = record->m_dataPosition;
    const uint32_t length = record->m_length;
    if (oldData > INT32_MAX || length > INT32_MAX) return false;
    if (!record->WriteHeader(*this)) return false;
    if (!oldFile.Seek(static_cast<int32_t>(oldData), 0)) return false;
    if (CopyBytes(oldFile, static_cast<int32_t>(length)) != static_cast<int32_t>(length))
      return false;
  }
  return true;
}
