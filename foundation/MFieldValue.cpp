#include "foundation/MFieldValue.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/MStringList.h"
#include "foundation/MessageBoxes.h"

namespace {

constexpr int32_t kTypeWordSize = 7;
constexpr char kTypeWords[MFieldValue::kTypeCount][kTypeWordSize] = {
    "undef", "ubyte", "byte", "ushort", "short", "ulong", "long", "float", "string", "strl",
};

// The longest text a string field keeps from an assignment and hands out on retrieval, and the
// longest it keeps from a parsed value.
constexpr int32_t kAssignedTextLength = 78;
constexpr int32_t kParsedTextLength = 79;

// Truncation toward zero; NaN gives 0 and values beyond the 64-bit range its ends, so that
// every float has a defined integer whose low bits the narrower types keep.
int64_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

uint32_t TruncatedBits(double value) { return static_cast<uint32_t>(Truncate(value)); }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* SkipSpace(const char* text) {
  while (*text != '\0' && IsSpace(*text)) ++text;
  return text;
}

bool EndsWord(const char* end) { return *end == '\0' || IsSpace(*end); }

// An integer in `base` that makes up the whole first word of `text`, within minimum..maximum.
bool ScanInteger(const char* text, int base, int64_t minimum, int64_t maximum, int64_t& out) {
  const char* start = SkipSpace(text);
  if (minimum >= 0 && *start == '-') return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(start, &end, base);
  if (end == start || errno == ERANGE || !EndsWord(end)) return false;
  if (value < minimum || value > maximum) return false;
  out = value;
  return true;
}

// A finite decimal number that makes up the whole first word of `text`; '.' is the decimal
// separator whatever the locale.
bool ScanFloat(const char* text, float& out) {
  const char* start = SkipSpace(text);
  if (*start == '+') {
    ++start;
    if (*start == '-' || *start == '+') return false;
  }
  float value = 0.0f;
  const std::from_chars_result result =
      std::from_chars(start, start + std::strlen(start), value, std::chars_format::general);
  if (result.ec != std::errc() || !EndsWord(result.ptr) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// "%8.3f" of the value, independent of the locale.
void FormatFloat(float value, char* out) {
  char digits[MFieldValue::kTextSize];
  const std::to_chars_result result = std::to_chars(
      digits, digits + sizeof digits - 1, static_cast<double>(value), std::chars_format::fixed, 3);
  *result.ptr = '\0';
  std::snprintf(out, MFieldValue::kTextSize, "%8s", digits);
}

[[noreturn]] void Incompatible(const char* message) { FatalErrorBox("%s", message); }

}  // namespace

MFieldValue::~MFieldValue() { FreeValue(); }

std::unique_ptr<MFieldValue> MFieldValue::CreateNew() const {
  return std::make_unique<MFieldValue>();
}

// --- Type -------------------------------------------------------------------------------------

void MFieldValue::FreeValue() {
  if (m_type == kString) delete[] m_value.text;
  if (m_type == kList) delete m_value.list;
  m_value.number = 0;
  m_type = kUndef;
  m_set = 0;
}

void MFieldValue::SetType(uint32_t code) {
  FreeValue();
  if (code >= kTypeCount) return;
  if (code == kString) {
    m_value.text = new (std::nothrow) char[kTextSize]();
    if (m_value.text == nullptr) return;
  } else if (code == kList) {
    m_value.list = new (std::nothrow) MStringList();
    if (m_value.list == nullptr) return;
  }
  m_type = code;
}

void MFieldValue::Define(const char* definition) {
  FreeValue();
  const size_t length = strnlen(definition, kTextSize);
  for (uint32_t code = 0; code < kTypeCount; ++code) {
    const size_t wordLength = std::strlen(kTypeWords[code]);
    if (length < wordLength || std::memcmp(definition, kTypeWords[code], wordLength) != 0)
      continue;
    SetType(code);
    if (m_type != kList) return;
    // The item list ends inside the definition's own 80 characters.
    char items[kTextSize + 1] = {};
    std::memcpy(items, definition + wordLength, length - wordLength);
    if (m_value.list->ParseDefinition(items)) return;
    FreeValue();
    break;
  }
  std::printf("incorrect definition for options : %.*s\n", static_cast<int>(length), definition);
}

void MFieldValue::Assign(const MFieldValue& other) {
  if (&other == this) return;
  SetType(other.m_type);
  if (m_type == kString) {
    std::memcpy(m_value.text, other.m_value.text, kTextSize);
  } else if (m_type == kList) {
    m_value.list->Assign(*other.m_value.list);
  } else {
    m_value.number = other.m_value.number;
  }
  m_set = other.m_set;
}

const MStringList* MFieldValue::GetList() const { return m_type == kList ? m_value.list : nullptr; }

void MFieldValue::StoreInteger(uint32_t bits) {
  switch (m_type) {
    case kUByte:
    case kByte: m_value.number = bits & 0xFFu; break;
    case kUShort:
    case kShort: m_value.number = bits & 0xFFFFu; break;
    default: m_value.number = bits; break;
  }
}

uint32_t MFieldValue::IntegerBits() const {
  const uint32_t bits = m_value.number;
  switch (m_type) {
    case kByte: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bits)));
    case kShort: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(bits)));
    default: return bits;
  }
}

void MFieldValue::SetText(const char* text, int32_t maximum) {
  const size_t length = strnlen(text, static_cast<size_t>(maximum));
  std::memcpy(m_value.text, text, length);
  m_value.text[length] = '\0';
}

// --- Assignment ---------------------------------------------------------------------------------

void MFieldValue::AssignString(const char* text) {
  if (m_type != kString) Incompatible("ASSIGNING STRING TO INCOMPATIBLE TYPE");
  SetText(text != nullptr ? text : "", kAssignedTextLength);
  m_set = 1;
}

void MFieldValue::AssignDouble(double value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(TruncatedBits(value));
  } else {
    Incompatible("ASSIGNING DOUBLE TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignFloat(float value) {
  if (m_type == kFloat) {
    m_value.real = value;
  } else if (IsInteger()) {
    StoreInteger(TruncatedBits(value));
  } else {
    Incompatible("ASSIGNING FLOAT TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignULong(uint32_t value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(value);
  } else {
    Incompatible("ASSIGNING ULONG TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignLong(int32_t value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(static_cast<uint32_t>(value));
  } else {
    Incompatible("ASSIGNING LONG TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignShort(int16_t value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(static_cast<uint32_t>(static_cast<int32_t>(value)));
  } else if (m_type == kList) {
    m_value.list->SelectByIndex(value);
  } else {
    Incompatible("ASSIGNING SHORT TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignUShort(uint16_t value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(value);
  } else {
    Incompatible("ASSIGNING USHORT TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignUByte(uint8_t value) {
  if (m_type == kFloat) {
    m_value.real = static_cast<float>(value);
  } else if (IsInteger()) {
    StoreInteger(value);
  } else {
    Incompatible("ASSIGNING UBYTE TO INCOMPATIBLE TYPE");
  }
  m_set = 1;
}

void MFieldValue::AssignRaw(const void* value) {
  switch (m_type) {
    case kUByte:
    case kByte: {
      uint8_t byte;
      std::memcpy(&byte, value, 1);
      m_value.number = byte;
      break;
    }
    case kUShort:
    case kShort: {
      uint16_t half;
      std::memcpy(&half, value, 2);
      m_value.number = half;
      break;
    }
    case kString: SetText(static_cast<const char*>(value), kAssignedTextLength); break;
    case kList: {
      int16_t index;
      std::memcpy(&index, value, 2);
      m_value.list->SelectByIndex(index);
      break;
    }
    default: std::memcpy(&m_value, value, 4); break;
  }
  m_set = 1;
}

// --- Retrieval ----------------------------------------------------------------------------------

bool MFieldValue::Get(void* out) const {
  if (!m_set) return false;
  switch (m_type) {
    case kUByte:
    case kByte: {
      const uint8_t byte = static_cast<uint8_t>(m_value.number);
      std::memcpy(out, &byte, 1);
      break;
    }
    case kUShort:
    case kShort: {
      const uint16_t half = static_cast<uint16_t>(m_value.number);
      std::memcpy(out, &half, 2);
      break;
    }
    case kString: {
      char* text = static_cast<char*>(out);
      const size_t length = strnlen(m_value.text, kAssignedTextLength);
      std::memcpy(text, m_value.text, length);
      text[length] = '\0';
      break;
    }
    case kList: {
      const int16_t index = m_value.list->GetIndex();
      std::memcpy(out, &index, 2);
      break;
    }
    default: std::memcpy(out, &m_value.number, 4); break;
  }
  return true;
}

bool MFieldValue::GetUByte(uint8_t& out) const {
  if (!m_set) return false;
  if (IsInteger()) {
    out = static_cast<uint8_t>(m_value.number);
  } else if (m_type == kFloat) {
    out = static_cast<uint8_t>(TruncatedBits(m_value.real));
  } else if (m_type == kString) {
    out = static_cast<uint8_t>(m_value.text[0]);
  } else {
    Incompatible("RETRIEVING UBYTE FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetUShort(uint16_t& out) const {
  if (!m_set) return false;
  if (IsInteger()) {
    out = static_cast<uint16_t>(IntegerBits());
  } else if (m_type == kFloat) {
    out = static_cast<uint16_t>(TruncatedBits(m_value.real));
  } else {
    Incompatible("RETRIEVING USHORT FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetShort(int16_t& out) const {
  if (!m_set) return false;
  if (IsInteger()) {
    out = static_cast<int16_t>(IntegerBits());
  } else if (m_type == kFloat) {
    out = static_cast<int16_t>(TruncatedBits(m_value.real));
  } else if (m_type == kList) {
    out = m_value.list->GetIndex();
  } else {
    Incompatible("RETRIEVING SHORT FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetLong(int32_t& out) const {
  if (!m_set) return false;
  if (IsInteger()) {
    out = static_cast<int32_t>(IntegerBits());
  } else if (m_type == kFloat) {
    out = static_cast<int32_t>(TruncatedBits(m_value.real));
  } else {
    Incompatible("RETRIEVING LONG FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetULong(uint32_t& out) const {
  if (!m_set) return false;
  if (IsInteger()) {
    out = IntegerBits();
  } else if (m_type == kFloat) {
    out = TruncatedBits(m_value.real);
  } else {
    Incompatible("RETRIEVING ULONG FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetDouble(double& out) const {
  if (!m_set) return false;
  switch (m_type) {
    case kUByte:
    case kUShort:
    case kULong: out = static_cast<double>(m_value.number); break;
    case kByte:
    case kShort:
    case kLong: out = static_cast<double>(static_cast<int32_t>(IntegerBits())); break;
    case kFloat: out = static_cast<double>(m_value.real); break;
    default: Incompatible("RETRIEVING FLOAT FROM INCOMPATIBLE TYPE");
  }
  return true;
}

bool MFieldValue::GetFloat(float& out) const {
  if (!m_set) return false;
  if (m_type == kFloat) {
    out = m_value.real;
    return true;
  }
  double value = 0.0;
  GetDouble(value);
  out = static_cast<float>(value);
  return true;
}

bool MFieldValue::GetString(char* out) const {
  if (m_type != kString) Incompatible("RETRIEVING STRING FROM INCOMPATIBLE TYPE");
  return Get(out);
}

uint16_t MFieldValue::GetAsUShort(uint16_t fallback) const {
  if (!m_set) return fallback;
  if (IsInteger()) return static_cast<uint16_t>(IntegerBits());
  if (m_type == kFloat) return static_cast<uint16_t>(TruncatedBits(m_value.real));
  return fallback;
}

// --- Text ---------------------------------------------------------------------------------------

bool MFieldValue::Format(char* out) const {
  if (!m_set) {
    std::snprintf(out, kTextSize, "DEFAULT");
    return false;
  }
  const int32_t number = static_cast<int32_t>(IntegerBits());
  switch (m_type) {
    case kUByte: std::snprintf(out, kTextSize, "%3" PRIu32, m_value.number); break;
    case kByte: std::snprintf(out, kTextSize, "%3" PRId32, number); break;
    case kUShort: std::snprintf(out, kTextSize, "%5" PRIu32, m_value.number); break;
    case kShort: std::snprintf(out, kTextSize, "%5" PRId32, number); break;
    case kULong: std::snprintf(out, kTextSize, "%" PRIu32, m_value.number); break;
    case kLong: std::snprintf(out, kTextSize, "%" PRId32, number); break;
    case kFloat: FormatFloat(m_value.real, out); break;
    case kString: std::snprintf(out, kTextSize, "%s", m_value.text); break;
    case kList:
      if (!m_value.list->GetText(out)) out[0] = '\0';
      break;
    default: std::snprintf(out, kTextSize, "%" PRIX32, m_value.number); break;
  }
  return true;
}

bool MFieldValue::Parse(const char* text) {
  if (text == nullptr) return false;
  if (std::strncmp(text, "DEFAULT", 7) == 0) return true;
  int64_t number = 0;
  switch (m_type) {
    case kUByte:
      if (!ScanInteger(text, 10, 0, UINT8_MAX, number)) return false;
      break;
    case kByte:
      if (!ScanInteger(text, 10, INT8_MIN, INT8_MAX, number)) return false;
      break;
    case kUShort:
      if (!ScanInteger(text, 10, 0, UINT16_MAX, number)) return false;
      break;
    case kShort:
      if (!ScanInteger(text, 10, INT16_MIN, INT16_MAX, number)) return false;
      break;
    case kULong:
      if (!ScanInteger(text, 10, 0, UINT32_MAX, number)) return false;
      break;
    case kLong:
      if (!ScanInteger(text, 10, INT32_MIN, INT32_MAX, number)) return false;
      break;
    case kFloat: {
      float value = 0.0f;
      if (!ScanFloat(text, value)) return false;
      m_value.real = value;
      m_set = 1;
      return true;
    }
    case kString:
      SetText(text, kParsedTextLength);
      m_set = 1;
      return true;
    case kList:
      if (!m_value.list->SelectByText(text)) return false;
      m_set = 1;
      return true;
    default:
      if (!ScanInteger(text, 16, 0, UINT32_MAX, number)) return false;
      break;
  }
  StoreInteger(static_cast<uint32_t>(number));
  m_set = 1;
  return true;
}
