#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/AtomicFile.h"

namespace vx::platform {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";

std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

enum class LineKind { kOther, kSection, kEntry };

struct Line {
  std::string text;    // without its line ending
  std::string ending;  // "\n", "\r\n", or "" for a last line without one
  LineKind kind = LineKind::kOther;
  std::string name;   // section name or key, trimmed
  std::string value;  // value of an entry, trimmed
};

struct Profile {
  std::vector<Line> lines;
  std::string newline = "\n";
};

Line ClassifyLine(std::string text, std::string ending) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  std::string_view t = Trim(line.text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    size_t close = t.find(']');
    if (close == std::string_view::npos) return line;
    line.kind = LineKind::kSection;
    line.name = Trim(t.substr(1, close - 1));
    return line;
  }
  size_t equals = t.find('=');
  if (equals == std::string_view::npos) return line;
  std::string_view key = Trim(t.substr(0, equals));
  if (key.empty()) return line;
  line.kind = LineKind::kEntry;
  line.name = key;
  line.value = Trim(t.substr(equals + 1));
  return line;
}

Profile Parse(std::string_view contents) {
  Profile profile;
  bool endingSeen = false;
  while (!contents.empty()) {
    size_t lf = contents.find('\n');
    std::string_view text = contents.substr(0, lf);
    std::string_view ending;
    if (lf == std::string_view::npos) {
      contents = {};
    } else {
      contents.remove_prefix(lf + 1);
      ending = "\n";
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        ending = "\r\n";
      }
      if (!endingSeen) profile.newline = ending;
      endingSeen = true;
    }
    profile.lines.push_back(ClassifyLine(std::string(text), std::string(ending)));
  }
  return profile;
}

std::string Serialize(const Profile& profile) {
  std::string out;
  for (const Line& line : profile.lines) out += line.text + line.ending;
  return out;
}

// Calls visit(index, line) for every entry of every section named `section`, in file order,
// until visit returns false.
template <typename Visit>
void ForEachEntry(const Profile& profile, std::string_view section, Visit visit) {
  bool inSection = false;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const Line& line = profile.lines[i];
    if (line.kind == LineKind::kSection)
      inSection = SameName(line.name, section);
    else if (inSection && line.kind == LineKind::kEntry && !visit(i, line))
      return;
  }
}

// A value enclosed in a matching pair of single or double quotes without them.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Lines that follow a new line: the file's last line gets an ending first.
void EndLastLine(Profile& profile) {
  if (!profile.lines.empty() && profile.lines.back().ending.empty())
    profile.lines.back().ending = profile.newline;
}

void SetValue(Profile& profile, std::string_view section, std::string_view key,
              std::string_view value) {
  size_t found = SIZE_MAX;
  ForEachEntry(profile, section, [&](size_t i, const Line& line) {
    if (!SameName(line.name, key)) return true;
    found = i;
    return false;
  });
  if (found != SIZE_MAX) {
    Line& line = profile.lines[found];
    line = ClassifyLine(line.name + "=" + std::string(value), line.ending);
    return;
  }

  // A new key goes after the last entry of the first section of that name.
  size_t insertAt = SIZE_MAX;
  bool inFirst = false;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const Line& line = profile.lines[i];
    if (line.kind == LineKind::kSection) {
      if (inFirst) break;
      inFirst = SameName(line.name, section);
      if (inFirst) insertAt = i + 1;
    } else if (inFirst && line.kind == LineKind::kEntry) {
      insertAt = i + 1;
    }
  }
  EndLastLine(profile);
  std::string entry = std::string(key) + "=" + std::string(value);
  if (insertAt == SIZE_MAX) {
    // Appended piece by piece: "[" + std::string(...) makes GCC 12 warn of a memcpy overlap
    // that cannot happen (-Wrestrict in the inlined operator+).
    std::string header;
    header.reserve(section.size() + 2);
    header.append(1, '[').append(section).append(1, ']');
    profile.lines.push_back(ClassifyLine(std::move(header), profile.newline));
    insertAt = profile.lines.size();
  }
  profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                       ClassifyLine(std::move(entry), profile.newline));
}

// Removes every occurrence of the key, so that no later duplicate shows through.
bool RemoveKey(Profile& profile, std::string_view section, std::string_view key) {
  std::vector<size_t> doomed;
  ForEachEntry(profile, section, [&](size_t i, const Line& line) {
    if (SameName(line.name, key)) doomed.push_back(i);
    return true;
  });
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    profile.lines.erase(profile.lines.begin() + static_cast<std::ptrdiff_t>(*it));
  return !doomed.empty();
}

// Removes every section of that name with all its lines, up to the next header.
bool RemoveSection(Profile& profile, std::string_view section) {
  size_t before = profile.lines.size();
  bool inSection = false;
  std::erase_if(profile.lines, [&](const Line& line) {
    if (line.kind == LineKind::kSection) inSection = SameName(line.name, section);
    return inSection;
  });
  return profile.lines.size() != before;
}

bool ValidSection(std::string_view section) {
  return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         key.front() != '[' && key.front() != ';';
}

}  // namespace

uint32_t ReadPrivateProfileString(const char* path, const char* section, const char* key,
                                  const char* defaultValue, char* buffer, uint32_t bufferSize) {
  if (!buffer || bufferSize == 0) return 0;
  std::string_view result = defaultValue ? defaultValue : "";
  std::string contents;
  std::string found;
  if (path && section && key && ReadFileContents(path, contents) == FileReadResult::kRead) {
    Profile profile = Parse(contents);
    std::string_view wanted = Trim(key);
    bool have = false;
    ForEachEntry(profile, Trim(section), [&](size_t, const Line& line) {
      if (!SameName(line.name, wanted)) return true;
      found = line.value;
      have = true;
      return false;
    });
    if (have) {
      found = Unquote(found);
      result = found;
    }
  }
  result = result.substr(0, result.find('\0'));
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(result.size(), bufferSize - 1));
  std::memcpy(buffer, result.data(), n);
  buffer[n] = '\0';
  return n;
}

bool ReadPrivateProfileSection(const char* path, const char* section,
                               std::vector<std::pair<std::string, std::string>>& entries) {
  entries.clear();
  std::string contents;
  if (!path || !section || ReadFileContents(path, contents) != FileReadResult::kRead) return false;
  Profile profile = Parse(contents);
  std::unordered_set<std::string> seen;
  ForEachEntry(profile, Trim(section), [&](size_t, const Line& line) {
    std::string lower = line.name;
    for (char& c : lower) c = LowerAscii(c);
    if (seen.insert(std::move(lower)).second) entries.emplace_back(line.name, Unquote(line.value));
    return true;
  });
  return true;
}

bool WritePrivateProfileString(const char* path, const char* section, const char* key,
                               const char* value) {
  if (!path || !*path || !section) return false;
  std::string_view sectionName = Trim(section);
  std::string_view keyName = key ? Trim(key) : std::string_view();
  if (!ValidSection(sectionName) || HasLineBreak(section)) return false;
  if (key && (!ValidKey(keyName) || HasLineBreak(key))) return false;
  if (value && HasLineBreak(value)) return false;

  std::string contents;
  FileReadResult read = ReadFileContents(path, contents);
  if (read == FileReadResult::kFailed) return false;
  bool deleting = !key || !value;
  if (read == FileReadResult::kMissing && deleting) return true;

  Profile profile = Parse(contents);
  if (!key) {
    if (!RemoveSection(profile, sectionName)) return true;
  } else if (!value) {
    if (!RemoveKey(profile, sectionName, keyName)) return true;
  } else {
    SetValue(profile, sectionName, keyName, value);
  }
  return ReplaceFileContents(path, Serialize(profile), 0666);
}

}  // namespace vx::platform
