#include "foundation/MFileName.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/MBinaryFile.h"
#include "foundation/MString.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"

namespace {

// The process-wide counter of temporary names.
uint16_t g_tempCounter = 1;

constexpr int32_t kMaxPartLength = 256;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char* CopyOf(const char* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* CopyOf(const char* text) { return text ? CopyOf(text, std::strlen(text)) : nullptr; }

void Replace(char*& part, char* value) {
  std::free(part);
  part = value;
}

bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// Copies at most `maximum` characters and blanks every character a file name must not hold.
char* CleanedCopy(const char* text, int32_t maximum, bool keepDot) {
  const size_t length = maximum <= 0 ? 0 : strnlen(text, static_cast<size_t>(maximum));
  char* copy = CopyOf(text, length);
  if (copy == nullptr) return nullptr;
  for (char* c = copy; *c != '\0'; ++c) {
    if (IsAsciiAlnum(*c) || std::strchr("&$%'-_@~!()?*", *c) != nullptr) continue;
    if (keepDot && *c == '.') continue;
    *c = ' ';
  }
  return copy;
}

// Appends to a fixed buffer, every separator written as '/'; once the text no longer fits
// the result is empty, so a cut path is never handed out.
class PathWriter {
 public:
  explicit PathWriter(char* out) : out_(out) { out_[0] = '\0'; }

  void Append(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) Put(*text);
  }
  void Put(char c) {
    if (length_ >= MFileName::kMaxPath) {
      overflow_ = true;
      return;
    }
    out_[length_++] = IsSeparator(c) ? '/' : c;
  }
  void DropTrailingSeparator() {
    if (length_ > 1 && out_[length_ - 1] == '/') --length_;
  }
  const char* Finish() {
    if (overflow_) length_ = 0;
    out_[length_] = '\0';
    return out_;
  }

 private:
  char* out_;
  int32_t length_ = 0;
  bool overflow_ = false;
};

// A directory behind a drive starts at the drive's root; one without a drive and without a
// leading separator stays relative to the current directory.
void AppendDriveAndDirectory(PathWriter& out, const char* drive, const char* directory) {
  out.Append(drive);
  if (IsEmptyText(directory)) return;
  if (!IsEmptyText(drive) && !IsSeparator(directory[0])) out.Put('/');
  out.Append(directory);
}

char Fold(char c, bool caseSensitive) {
  if (IsSeparator(c)) return '/';
  return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualText(const char* a, size_t aLength, const char* b, size_t bLength, bool caseSensitive) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (Fold(a[i], caseSensitive) != Fold(b[i], caseSensitive)) return false;
  return true;
}

bool EqualDirectories(const char* a, const char* b, bool caseSensitive) {
  if (a == nullptr || b == nullptr) return a == b;
  const size_t aLength = std::strlen(a), bLength = std::strlen(b);
  if (EqualText(a, aLength, b, bLength, caseSensitive)) return true;
  if (aLength == bLength + 1 && IsSeparator(a[bLength]))
    return EqualText(a, bLength, b, bLength, caseSensitive);
  if (bLength == aLength + 1 && IsSeparator(b[aLength]))
    return EqualText(a, aLength, b, aLength, caseSensitive);
  return false;
}

bool MatchPart(const char* part, const char* pattern, const char* absentPattern) {
  if (part == nullptr) return pattern == nullptr || std::strcmp(pattern, absentPattern) == 0;
  if (pattern == nullptr) return true;
  for (size_t i = 0; part[i] != '\0' && pattern[i] != '\0'; ++i) {
    const int p = std::toupper(static_cast<unsigned char>(pattern[i]));
    if (p == '*') return true;
    if (p == '?') continue;
    if (std::toupper(static_cast<unsigned char>(part[i])) != p) return false;
  }
  return true;
}

void SetPart(MPathPart& part, int32_t start, int32_t end) {
  if (start >= 0 && end > start) {
    part.start = start;
    part.length = end - start;
  } else {
    part = MPathPart();
  }
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------

MFileName::MFileName(const MFileName& other)
    : drive_(CopyOf(other.drive_)),
      directory_(CopyOf(other.directory_)),
      name_(CopyOf(other.name_)),
      extension_(CopyOf(other.extension_)) {}

MFileName::MFileName(MFileName&& other) noexcept
    : drive_(other.drive_),
      directory_(other.directory_),
      name_(other.name_),
      extension_(other.extension_) {
  other.Clear();
}

MFileName::MFileName(const char* path, bool dirOnly) { SetPath(path, dirOnly); }

MFileName::MFileName(const char* drive, const char* dir, const char* name, const char* ext) {
  SetDrive(drive);
  SetDirectory(dir);
  SetName(name, kMaxPartLength);
  SetExtension(ext, kMaxPartLength);
}

MFileName::~MFileName() { Free(); }

MFileName& MFileName::operator=(const MFileName& other) {
  if (this == &other) return *this;
  Replace(drive_, CopyOf(other.drive_));
  Replace(directory_, CopyOf(other.directory_));
  Replace(name_, CopyOf(other.name_));
  Replace(extension_, CopyOf(other.extension_));
  return *this;
}

MFileName& MFileName::operator=(MFileName&& other) noexcept {
  if (this == &other) return *this;
  Free();
  drive_ = other.drive_;
  directory_ = other.directory_;
  name_ = other.name_;
  extension_ = other.extension_;
  other.Clear();
  return *this;
}

MFileName& MFileName::operator=(const char* path) {
  SetPath(path, false);
  return *this;
}

void MFileName::Free() {
  Replace(drive_, nullptr);
  Replace(directory_, nullptr);
  Replace(name_, nullptr);
  Replace(extension_, nullptr);
}

void MFileName::Clear() {
  drive_ = nullptr;
  directory_ = nullptr;
  name_ = nullptr;
  extension_ = nullptr;
}

bool MFileName::IsEmpty() const { return !drive_ && !directory_ && !name_ && !extension_; }

// --- Parts -----------------------------------------------------------------------------------

bool MFileName::SplitPath(const char* path, bool dirOnly, MPathSplit& parts) {
  parts = MPathSplit();
  if (IsEmptyText(path)) return false;
  const int32_t length = static_cast<int32_t>(strnlen(path, INT32_MAX - 1));

  if (length == 1 && path[0] == '.') {
    SetPart(parts.directory, 0, 1);
    return true;
  }

  // Drive and directory start; `base` is the lowest position the name search may reach.
  bool hasDrive = false;
  int32_t directory = -1;
  int32_t base = 0;
  if (length >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    hasDrive = true;
    base = 2;
    int32_t i = 2;
    while (i < length && !IsSeparator(path[i]) && path[i] != '.') ++i;
    if (i < length) directory = i;
  } else if (IsSeparator(path[0])) {
    directory = 0;
  } else {
    const char* colon = static_cast<const char*>(std::memchr(path, ':', length));
    if (colon != nullptr) {
      hasDrive = true;
      directory = base = static_cast<int32_t>(colon - path) + 1;
    } else {
      directory = 0;
    }
  }

  int32_t name = -1;
  int32_t extension = -1;
  if (!dirOnly) {
    // Extension: the last dot, unless "..", scanning back to a separator or a colon.
    int32_t scan = length - 1;
    for (; scan >= base; --scan) {
      const char c = path[scan];
      if (c == '.') {
        if (scan == 0 || path[scan - 1] != '.') extension = scan;
        break;
      }
      if (IsSeparator(c)) {
        name = scan + 1;
        break;
      }
      if (c == ':') break;
    }
    if (name < 0) {
      // The name starts after the last separator or colon before the extension.
      name = base;
      for (int32_t i = extension >= 0 ? extension - 1 : scan; i >= base; --i) {
        if (IsSeparator(path[i]) || path[i] == ':') {
          name = i + 1;
          break;
        }
      }
    }
    // A UNC directory that starts at a dot of the file name itself is no directory.
    if (directory > name) directory = -1;
  }

  // Every part runs to the start of the next part present.
  const int32_t extensionEnd = length;
  const int32_t nameEnd = extension >= 0 ? extension : length;
  const int32_t directoryEnd = name >= 0 ? name : nameEnd;
  const int32_t driveEnd = directory >= 0 ? directory : directoryEnd;
  if (hasDrive) SetPart(parts.drive, 0, driveEnd);
  if (directory >= 0) SetPart(parts.directory, directory, directoryEnd);
  if (name >= 0) SetPart(parts.name, name, nameEnd);
  if (extension >= 0) SetPart(parts.extension, extension, extensionEnd);
  return true;
}

bool MFileName::SetPath(const char* path, bool dirOnly) {
  Free();
  if (IsEmptyText(path) || strnlen(path, kMaxPath + 1) > static_cast<size_t>(kMaxPath))
    return false;
  MPathSplit parts;
  if (!SplitPath(path, dirOnly, parts)) return false;
  auto copy = [path](const MPathPart& part) {
    return part.IsPresent() ? CopyOf(path + part.start, static_cast<size_t>(part.length)) : nullptr;
  };
  drive_ = copy(parts.drive);
  directory_ = copy(parts.directory);
  name_ = copy(parts.name);
  extension_ = copy(parts.extension);
  return true;
}

void MFileName::SetDrive(const char* text) { Replace(drive_, CopyOf(text)); }

void MFileName::SetDirectory(const char* text) { Replace(directory_, CopyOf(text)); }

void MFileName::SetName(const char* text, int32_t maximum) {
  Replace(name_, text ? CleanedCopy(text, maximum, false) : nullptr);
}

void MFileName::SetExtension(const char* text, int32_t maximum) {
  Replace(extension_, text ? CleanedCopy(text, maximum, true) : nullptr);
}

void MFileName::SetFileName(const char* text, int32_t maxName, int32_t maxExt) {
  if (text == nullptr) {
    SetName(nullptr, 0);
    SetExtension(nullptr, 0);
    return;
  }
  const char* dot = std::strchr(text, '.');
  if (dot == nullptr) {
    SetName(text, maxName);
    return;
  }
  const int32_t before = static_cast<int32_t>(dot - text);
  SetName(text, before < maxName ? before : maxName);
  SetExtension(dot, maxExt);
}

bool MFileName::ParseBuffer(bool dirOnly) {
  // SetPath frees only the parts, never the buffer it is reading.
  path_[kMaxPath] = '\0';
  return SetPath(path_, dirOnly);
}

// --- Building paths --------------------------------------------------------------------------

bool MFileName::HasFilePart() const { return !IsEmptyText(name_) || !IsEmptyText(extension_); }

const char* MFileName::GetPath() const {
  PathWriter out(path_);
  AppendDriveAndDirectory(out, drive_, directory_);
  const bool hasDirectory = !IsEmptyText(directory_);
  if (hasDirectory && HasFilePart() && !IsSeparator(directory_[std::strlen(directory_) - 1]))
    out.Put('/');
  out.Append(name_);
  if (!IsEmptyText(extension_)) {
    if (extension_[0] != '.') out.Put('.');
    out.Append(extension_);
  }
  return out.Finish();
}

const char* MFileName::GetDirectoryPath(bool keepTrailing) const {
  PathWriter out(path_);
  AppendDriveAndDirectory(out, drive_, directory_);
  if (!keepTrailing) out.DropTrailingSeparator();
  return out.Finish();
}

const char* MFileName::GetNameWithExtension() const {
  PathWriter out(path_);
  out.Append(name_);
  if (!IsEmptyText(extension_)) {
    if (extension_[0] != '.') out.Put('.');
    out.Append(extension_);
  }
  return out.Finish();
}

// --- Comparison and matching -----------------------------------------------------------------

bool MFileName::ComparePart(const char* a, const char* b, uint32_t flags) {
  if (a == nullptr || b == nullptr) return a == b;
  return EqualText(a, std::strlen(a), b, std::strlen(b), (flags & kCaseSensitive) != 0);
}

bool MFileName::Compare(const MFileName& other, uint32_t flags) const {
  const bool caseSensitive = (flags & kCaseSensitive) != 0;
  if ((flags & kDrive) && !ComparePart(drive_, other.drive_, flags)) return false;
  if ((flags & kDirectory) && !EqualDirectories(directory_, other.directory_, caseSensitive))
    return false;
  if ((flags & kName) && !ComparePart(name_, other.name_, flags)) return false;
  if ((flags & kExtension) && !ComparePart(extension_, other.extension_, flags)) return false;
  return true;
}

bool MFileName::MatchName(const char* pattern) const { return MatchPart(name_, pattern, "*"); }

bool MFileName::MatchExtension(const char* pattern) const {
  return MatchPart(extension_, pattern, ".*");
}

bool MFileName::Match(const char* namePattern, const char* extensionPattern) const {
  return MatchExtension(extensionPattern) && MatchName(namePattern);
}

// --- File system -----------------------------------------------------------------------------

bool MFileName::Exists() const {
  const char* path = GetPath();
  if (!HasFilePart()) return vx::platform::PathExists(path);
  FILE* stream = vx::platform::OpenFile(path, "rb");
  if (stream == nullptr) return false;
  std::fclose(stream);
  return true;
}

int32_t MFileName::GetFileSize() const {
  if (!HasFilePart()) return -1;
  MBinaryFile file;
  if (!file.OpenRead(*this)) return -1;
  return file.GetLength();
}

bool MFileName::Remove() const {
  if (HasFilePart()) return vx::platform::RemoveFile(GetPath());
  std::string path = GetDirectoryPath(false);
  if (!vx::platform::RemoveDirectory(path.c_str())) return false;
  // Each parent in turn, up to (not including) the drive or the root; the first one still
  // holding something ends the walk, and so would every one above it.
  const size_t driveLength = drive_ ? std::strlen(drive_) : 0;
  for (;;) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut <= driveLength) break;
    path.resize(cut);
    if (!vx::platform::RemoveDirectory(path.c_str())) break;
  }
  return true;
}

bool MFileName::CreateDirectories(MString* error) const {
  const std::string path = GetDirectoryPath(true);
  if (path.empty()) return IsEmptyText(drive_) && IsEmptyText(directory_);
  // The first refusal is the reason: the levels below it fail only because it is missing.
  int refused = 0;
  const auto make = [&](const std::string& level) {
    if (!vx::platform::MakeDirectory(level.c_str()) && refused == 0) refused = errno;
  };
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/' && path[i - 1] != '/') make(path.substr(0, i));
  if (path.back() != '/') make(path);
  if (vx::platform::IsDirectory(path.c_str())) return true;
  if (error != nullptr) *error = std::strerror(refused != 0 ? refused : ENOTDIR);
  return false;
}

bool MFileName::CopyFrom(const MFileName& source) const {
  if (IsSame(source)) return true;
  MBinaryFile in;
  if (!in.OpenRead(source)) return false;
  // The copy replaces the target only when complete, so a failed copy leaves the previous
  // target as it was, and copying a file onto another spelling of itself loses nothing.
  vx::platform::ReplacingFile replacement;
  if (!replacement.Open(GetPath(), true, 0666, vx::platform::ReplacingFile::SpecialTarget::kRefuse))
    return false;
  MBinaryFile out;
  out.Attach(replacement.Stream());
  if (!out.CopyFrom(in)) {
    replacement.Abandon();
    return false;
  }
  return replacement.Commit();
}

bool MFileName::SetFromProgramPath() {
  if (!vx::platform::GetProgramPath(path_, kPathBufferSize)) return false;
  return ParseBuffer(false);
}

bool MFileName::SetFromCurrentDirectory() {
  if (!vx::platform::GetCurrentDirectory(path_, kPathBufferSize)) return false;
  return ParseBuffer(true);
}

uint16_t MFileName::MakeTempName(const char* directory, const char* prefix, const char* extension,
                                 uint16_t counter) {
  const bool shared = counter == kSharedCounter;
  uint16_t value = shared ? g_tempCounter : counter;

  MFileName where;
  if (directory != nullptr) {
    where.SetPath(directory, true);
  } else {
    char temporary[kPathBufferSize];
    if (vx::platform::GetTempDirectory(temporary, sizeof temporary)) where.SetPath(temporary, true);
  }
  SetDrive(where.drive_);
  SetDirectory(where.directory_);
  SetExtension(extension ? extension : ".tmp", kMaxPartLength);

  bool made = false;
  for (int32_t attempt = 0; attempt < 65536 && !made; ++attempt) {
    const std::string name = std::string(prefix ? prefix : "~qor") + std::to_string(value);
    SetName(name.c_str(), kMaxPartLength);
    ++value;
    // Creating the file claims the name: another process asking at the same time gets
    // Exists and moves on to the next number.
    made = vx::platform::CreateFileExclusive(GetPath()) != vx::platform::CreateResult::Exists;
  }
  if (!made) Free();
  if (shared) g_tempCounter = value;
  return value;
}

void MFileName::MakeShortName(int32_t mode) {
  if (name_ == nullptr) return;
  if (std::strlen(name_) > 8) name_[7] = '\0';
  if (mode != 0 && mode != 1) return;
  for (char* c = name_; *c != '\0'; ++c) {
    if (*c == '.') {
      *c = '\0';
      break;
    }
    if (!IsAsciiAlnum(*c)) *c = '_';
  }
}

void MFileName::ApplyRelative(const MFileName& relative) {
  if (relative.drive_) SetDrive(relative.drive_);
  if (relative.name_) SetName(relative.name_, kMaxPartLength);
  if (relative.extension_) SetExtension(relative.extension_, kMaxPartLength);
  const char* steps = relative.directory_;
  if (IsEmptyText(steps)) return;
  if (IsSeparator(steps[0])) {
    SetDirectory(steps);
    return;
  }

  std::string result = directory_ ? directory_ : "";
  if (!result.empty() && !IsSeparator(result.back())) result += '/';
  for (const char* at = steps; *at != '\0';) {
    const char* end = at;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    const std::string component(at, end);
    const char separator = *end;
    at = *end != '\0' ? end + 1 : end;

    if (component == ".") continue;
    if (component == "..") {
      // Step back over the last component of the result; with none left, stop here.
      size_t keep = result.size();
      while (keep > 0 && IsSeparator(result[keep - 1])) --keep;
      if (keep == 0) break;
      while (keep > 0 && !IsSeparator(result[keep - 1])) --keep;
      result.resize(keep);
      continue;
    }
    result += component;
    if (separator != '\0') result += separator;
  }
  SetDirectory(result.c_str());
}
