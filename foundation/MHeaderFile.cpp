#include "foundation/MHeaderFile.h"

#include <cstring>

#include "foundation/MFileName.h"

namespace {

const MFieldList::Definition kControlDefinitions[] = {
    "string : FILE_TYPE",
    "float  : VERSION",
    "ushort : HEADER_SIZE",
};
constexpr int32_t kControlCount = 3;

void CopyType(char* out, const char* text) {
  std::snprintf(out, MHeaderFile::kTypeSize, "%s", text != nullptr ? text : "");
}

}  // namespace

MHeaderFile::MHeaderFile(float version, const char* fileType, const char* endMarker,
                         int32_t count, const MFieldList::Definition* definitions)
    : m_ownFields(count, definitions),
      m_version(version),
      m_controlFields(kControlCount, kControlDefinitions) {
  CopyType(m_fileType, fileType);
  CopyType(m_endMarker, endMarker);
  m_controlFields.GetField(kFileTypeField)->AssignString(m_fileType);
  m_controlFields.GetField(kVersionField)->AssignFloat(m_version);
}

MHeaderFile::MHeaderFile(float version) : MHeaderFile(version, "", "HEADER_END", 0, nullptr) {}

MHeaderFile::MHeaderFile(float version, int32_t count, const MFieldList::Definition* definitions)
    : MHeaderFile(version, "", "HEADER_END", count, definitions) {}

MHeaderFile::~MHeaderFile() { MHeaderFile::Close(); }

// --- Opening and closing ------------------------------------------------------------------------

bool MHeaderFile::Open(const MFileName& name, uint16_t mode) {
  if (mode != ModeWrite) return MBinaryFile::Open(name, mode);
  Close();
  const std::string target = name.GetPath();
  if (target.empty()) return false;
  return OpenReplacement(target);
}

bool MHeaderFile::OpenReplacement(const std::string& target) {
  if (!m_replacement.Open(target.c_str(), true, 0666,
                          vx::platform::ReplacingFile::SpecialTarget::kRefuse))
    return false;
  if (!AttachNamed(m_replacement.Stream(), m_replacement.WritePath(), ModeWrite)) {
    m_replacement.Abandon();
    return false;
  }
  m_writeFailed = false;
  return true;
}

bool MHeaderFile::Close() {
  bool ok = MBinaryFile::Close();
  if (!m_replacement.IsOpen()) return ok;
  if (ok && !m_writeFailed) {
    ok = m_replacement.Commit();
  } else {
    m_replacement.Abandon();
    ok = false;
  }
  m_writeFailed = false;
  return ok;
}

bool MHeaderFile::Reopen(uint16_t mode) {
  if (!m_replacement.IsOpen() && mode != ModeWrite) return MBinaryFile::Reopen(mode);
  if (mode == GetMode()) return IsOpen();
  const char* name = GetTargetName();
  if (name == nullptr) return false;
  const std::string path = name;
  const bool closed = Close();
  const bool opened = mode == ModeWrite ? OpenReplacement(path) : OpenPath(path.c_str(), mode);
  return closed && opened;
}

void MHeaderFile::DiscardWrite() {
  m_writeFailed = true;
  Close();
}

const char* MHeaderFile::GetTargetName() const {
  return m_replacement.IsOpen() ? m_replacement.Path() : GetName();
}

FILE* MHeaderFile::ReadableStream() const {
  // Reading a stream opened for writing only would mark it as failed.
  if (GetMode() == ModeWrite || GetMode() == ModeAppend) return nullptr;
  return GetFile();
}

// --- Writing -------------------------------------------------------------------------------------

int32_t MHeaderFile::PrepareHeaderText() {
  m_controlFields.GetField(kFileTypeField)->AssignString(m_fileType);
  m_controlFields.GetField(kVersionField)->AssignFloat(m_version);
  m_controlFields.GetField(kHeaderSizeField)->AssignUShort(kHeaderBlock);
  return m_controlFields.GetTextLength(nullptr) + m_ownFields.GetTextLength(m_endMarker);
}

int32_t MHeaderFile::PaddedHeaderSize(int32_t textLength) {
  return (textLength + 272) & ~(kHeaderBlock - 1);
}

bool MHeaderFile::WriteHeaderText() {
  FILE* stream = GetFile();
  return stream != nullptr && m_controlFields.WriteText(stream, nullptr) &&
         m_ownFields.WriteText(stream, m_endMarker);
}

bool MHeaderFile::WriteZeros(int32_t count) {
  static const char kZeros[kHeaderBlock] = {};
  while (count > 0) {
    const int32_t n = count < kHeaderBlock ? count : kHeaderBlock;
    if (Write(kZeros, n, 1) != n) return false;
    count -= n;
  }
  return true;
}

void MHeaderFile::SetHeaderSize(uint16_t size) {
  m_headerSize = size;
  m_controlFields.GetField(kHeaderSizeField)->AssignUShort(size);
}

uint16_t MHeaderFile::WriteHeader() {
  const int32_t length = PrepareHeaderText();
  const int32_t size = PaddedHeaderSize(length);
  bool ok = IsOpen() && size <= kMaxHeaderSize;
  if (ok) {
    SetHeaderSize(static_cast<uint16_t>(size));
    ok = WriteHeaderText() && WriteZeros(size - length);
  }
  if (!ok) {
    m_writeFailed = true;
    return 0;
  }
  return static_cast<uint16_t>(size);
}

// --- Reading -------------------------------------------------------------------------------------

int32_t MHeaderFile::TextBytesBefore(int32_t end) {
  const int32_t position = Tell();
  const int32_t length = GetLength();
  if (position < 0 || length < 0) return -1;
  const int32_t limit = length < end ? length : end;
  return limit > position ? limit - position : 0;
}

bool MHeaderFile::ReadControlFields() {
  m_controlFields.Define(kControlCount, kControlDefinitions, MFieldValue());
  FILE* stream = ReadableStream();
  if (stream == nullptr) return false;
  const int32_t bytes = TextBytesBefore(kMaxHeaderSize);
  return bytes >= 0 && m_controlFields.ReadText(stream, m_endMarker, bytes);
}

bool MHeaderFile::TakeHeaderSize() {
  uint16_t size = 0;
  if (!m_controlFields.GetField(kHeaderSizeField)->GetUShort(size)) return false;
  if (size == 0 || size % kHeaderBlock != 0) return false;
  const int32_t length = GetLength();
  if (length < 0 || size > length) return false;
  m_headerSize = size;
  return true;
}

bool MHeaderFile::ReadOwnFields() {
  FILE* stream = ReadableStream();
  if (stream == nullptr) return false;
  const int32_t bytes = TextBytesBefore(m_headerSize);
  return bytes >= 0 && m_ownFields.ReadText(stream, m_endMarker, bytes);
}

int MHeaderFile::ReadHeader() {
  if (ReadableStream() == nullptr || !ReadControlFields()) return kReadFailed;

  char fileType[MFieldValue::kTextSize];
  if (!m_controlFields.GetField(kFileTypeField)->GetString(fileType) ||
      std::strcmp(fileType, m_fileType) != 0) {
    return kReadFailed;
  }
  float version = 0.0f;
  if (!m_controlFields.GetField(kVersionField)->GetFloat(version)) return kReadFailed;
  const int result = version <= m_version ? kFileIsNotNewer : kFileIsNewer;

  if (!TakeHeaderSize() || !ReadOwnFields() || !Seek(m_headerSize, 0)) return kReadFailed;
  return result;
}

float MHeaderFile::ReadVersion(const char* path) {
  bool opened = false;
  if (!IsOpen()) {
    if (path == nullptr) return 0.0f;
    opened = OpenPath(path, ModeRead);
    if (!opened) {
      Close();
      return 0.0f;
    }
  }
  float version = 0.0f;
  FILE* stream = ReadableStream();
  const int32_t position = Tell();
  if (stream != nullptr && position >= 0 && Seek(0, 0)) {
    const int32_t bytes = TextBytesBefore(kMaxHeaderSize);
    MFieldList control(kControlCount, kControlDefinitions);
    // A header that is malformed further on still tells its version, for the message that
    // refuses it.
    if (bytes >= 0) control.ReadText(stream, m_endMarker, bytes);
    if (!control.GetField(kVersionField)->GetFloat(version)) version = 0.0f;
    Seek(position, 0);
  }
  if (opened) Close();
  return version;
}

// --- Fields --------------------------------------------------------------------------------------

bool MHeaderFile::GetUByte(uint16_t index, uint8_t& out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  return field != nullptr && field->GetUByte(out);
}

bool MHeaderFile::GetUShort(uint16_t index, uint16_t& out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  return field != nullptr && field->GetUShort(out);
}

bool MHeaderFile::GetShort(uint16_t index, int16_t& out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  return field != nullptr && field->GetShort(out);
}

bool MHeaderFile::GetULong(uint16_t index, uint32_t& out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  return field != nullptr && field->GetULong(out);
}

bool MHeaderFile::GetFloat(uint16_t index, float& out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  return field != nullptr && field->GetFloat(out);
}

bool MHeaderFile::GetString(uint16_t index, char* out) const {
  const MFieldValue* field = m_ownFields.GetField(index);
  if (field != nullptr && field->GetString(out)) return true;
  out[0] = '\0';
  return false;
}

void MHeaderFile::SetUByte(uint16_t index, uint8_t value) {
  if (MFieldValue* field = m_ownFields.GetField(index)) field->AssignUByte(value);
}

void MHeaderFile::SetUShort(uint16_t index, uint16_t value) {
  if (MFieldValue* field = m_ownFields.GetField(index)) field->AssignUShort(value);
}

void MHeaderFile::SetULong(uint16_t index, uint32_t value) {
  if (MFieldValue* field = m_ownFields.GetField(index)) field->AssignULong(value);
}

void MHeaderFile::SetFloat(uint16_t index, float value) {
  if (MFieldValue* field = m_ownFields.GetField(index)) field->AssignFloat(value);
}

void MHeaderFile::SetString(uint16_t index, const char* text) {
  if (MFieldValue* field = m_ownFields.GetField(index)) field->AssignString(text);
}
