/*
 * Handles paths in two layers: textual functions split, normalise, join and compare them, while
 * others ask the file system and the environment for real locations, free space and the user's
 * directories. NormalizePath underlies both and answers empty for anything not absolute, which the
 * functions built on it pass on or treat as a refusal. The confinement checks need both layers,
 * since a path can look right as text and still lead elsewhere through a symbolic link. The last
 * part builds Desktop Entry text for a link to a target.
 */
#include "setup/SetupPaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vx::setup {
namespace {

// Empty pieces are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    if (slash > i) parts.push_back(path.substr(i, slash - i));
    i = slash + 1;
  }
  return parts;
}

// A relative value counts as unset, so callers fall back to their defaults instead of depending on
// the working directory.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? NormalizePath(value) : std::string();
}

}  // namespace

std::string NativePart(const std::string& part) {
  std::string native = part;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

bool IsRelativePart(const std::string& part) {
  std::string native = NativePart(part);
  if (native.empty() || native[0] == '/') return false;
  // Refuses a drive even without a slash after it, as in "C:x".
  if (native.size() >= 2 && native[1] == ':') return false;
  for (const std::string& component : Components(native))
    if (component == "..") return false;
  return true;
}

bool IsSingleComponent(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." &&
         name != "..";
}

std::string NormalizePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  std::vector<std::string> kept;
  for (const std::string& component : Components(path)) {
    if (component == ".") continue;
    if (component == "..") {
      // At the root there is nothing left to drop, so "/a/../../b" becomes "/b".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  std::string result;
  for (const std::string& component : kept) result += "/" + component;
  return result.empty() ? "/" : result;
}

std::string JoinPath(const std::string& base, const std::string& part) {
  if (base.empty() || base[0] != '/') return {};
  // An absolute part still lands below the base, but ".." can climb out: "/opt/app" with "..\x"
  // gives "/opt/x". Callers must check the part or the result.
  return NormalizePath(base + "/" + NativePart(part));
}

std::string ParentPath(const std::string& path) {
  std::string normal = NormalizePath(path);
  size_t slash = normal.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return normal.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  std::string normal = NormalizePath(path);
  // For the root, and for a path that is not absolute, this yields an empty string.
  return normal.substr(normal.rfind('/') + 1);
}

bool IsAtOrBelow(const std::string& path, const std::string& root) {
  std::string p = NormalizePath(path), r = NormalizePath(root);
  if (p.empty() || r.empty()) return false;
  if (r == "/") return true;
  // The slash test stops a sibling with the same prefix from matching: "/opt/app2" is not below
  // "/opt/app".
  return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

// Peels components off the end until realpath succeeds, then appends them to the real path. If
// "/a" links to "/x" and "/a/b" does not exist, "/a/b/c" gives "/x/b/c". This lets a target be
// checked before it is created.
std::string ResolvePath(const std::string& path) {
  std::string normal = NormalizePath(path);
  if (normal.empty()) return {};
  std::string rest;
  std::string existing = normal;
  while (true) {
    char real[PATH_MAX];
    if (realpath(existing.c_str(), real)) {
      std::string result = real;
      if (!rest.empty()) result = NormalizePath(result + "/" + rest);
      return result;
    }
    if (existing == "/") return normal;
    std::string last = LastComponent(existing);
    rest = rest.empty() ? last : last + "/" + rest;
    existing = ParentPath(existing);
  }
}

bool IsConfined(const std::string& path, const std::vector<std::string>& roots) {
  std::string real = ResolvePath(path);
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    // Both forms must lie below the same root. The root is resolved too, so a chosen directory
    // that is itself reached through a link still matches.
    if (IsAtOrBelow(path, root) && IsAtOrBelow(real, ResolvePath(root))) return true;
  }
  return false;
}

// Resolves only the parent, so an entry that is itself a symbolic link is judged by where it sits,
// not by where it points. The root itself does not count as an entry.
bool IsEntryConfined(const std::string& path, const std::vector<std::string>& roots) {
  std::string parent = ParentPath(path);
  for (const std::string& root : roots) {
    if (root.empty() || !IsAtOrBelow(path, root) || NormalizePath(path) == NormalizePath(root))
      continue;
    if (IsAtOrBelow(ResolvePath(parent), ResolvePath(root))) return true;
  }
  return false;
}

bool CreateDirectories(const std::string& dir, std::vector<std::string>& created) {
  std::string normal = NormalizePath(dir);
  if (normal.empty()) return false;
  std::string level;
  for (const std::string& component : Components(normal)) {
    level += "/" + component;
    struct stat info;
    // stat follows links, so a link to a directory passes as an existing level.
    if (stat(level.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      continue;
    }
    if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    // Outermost level first; levels listed before a later failure stay in the list, so the caller
    // can still log or remove them.
    created.push_back(level);
  }
  return true;
}

bool SyncFileSystem(const std::string& dir, std::string* error) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && syncfs(fd) == 0;
  // Taken before close, which may change errno.
  if (!ok && error) *error = std::strerror(errno);
  if (fd >= 0) close(fd);
  return ok;
}

bool FreeSpaceMegabytes(const std::string& path, uint64_t& megabytes) {
  // The target may not exist yet, so the nearest existing ancestor is measured.
  std::string existing = NormalizePath(path);
  if (existing.empty()) return false;
  struct stat info;
  while (stat(existing.c_str(), &info) != 0 && existing != "/") existing = ParentPath(existing);
  struct statvfs fs;
  if (statvfs(existing.c_str(), &fs) != 0) return false;
  // f_bavail leaves out blocks reserved for privileged users. The shift rounds down: 2621440 bytes
  // give 2.
  megabytes = (static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize) >> 20;
  return true;
}

bool CurrentUserName(std::string& name) {
  const struct passwd* user = getpwuid(geteuid());
  if (!user || !user->pw_name || !user->pw_name[0]) return false;
  // Copied because getpwuid returns static storage that a later call may overwrite.
  name = user->pw_name;
  return true;
}

std::string HomeDirectory() { return AbsoluteEnv("HOME"); }

std::string ProgramsDirectory(bool systemWide) {
  if (systemWide) return "/usr/local/share/applications";
  std::string data = AbsoluteEnv("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = HomeDirectory();
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/applications";
}

// The first usable line wins; malformed ones are passed over. With home "/home/u", the value
// "$HOME/Desk" becomes "/home/u/Desk".
std::string ParseDesktopDir(const std::string& text, const std::string& home) {
  std::istringstream lines(text);
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=\"";
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    size_t open = start + key.size();
    size_t close = line.find('"', open);
    if (close == std::string::npos) continue;
    std::string value = line.substr(open, close - open);
    if (value.compare(0, 6, "$HOME/") == 0) {
      if (home.empty()) continue;
      // Dropping five characters keeps the slash after "$HOME".
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    std::string normal = NormalizePath(value);
    if (!normal.empty()) return normal;
  }
  return {};
}

std::string DesktopDirectory(bool systemWide) {
  if (systemWide) return {};
  std::string home = HomeDirectory();
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty()) {
    std::ifstream file(config + "/user-dirs.dirs");
    std::string text;
    char buffer[4096];
    // The file is a few lines; a larger one is read no further than 64 KB.
    while (file && text.size() < 65536) {
      file.read(buffer, sizeof buffer);
      text.append(buffer, static_cast<size_t>(file.gcount()));
    }
    // An unreadable file leaves the text empty, which leads to the "Desktop" fallback below.
    std::string dir = ParseDesktopDir(text, home);
    if (!dir.empty()) return dir;
  }
  return home.empty() ? std::string() : home + "/Desktop";
}

bool IsSystemWideInstall(const std::string& mainDir) {
  std::string home = HomeDirectory();
  // Root installing below its own home directory still counts as a per-user install.
  return geteuid() == 0 && (home.empty() || !IsAtOrBelow(mainDir, home));
}

namespace {

// The escapes of a Desktop Entry string value.
std::string EscapeString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Only a leading blank needs the escape, because readers of the format skip blanks after the
      // equals sign.
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

// One Exec argument: in double quotes, with '"', '`', '$' and '\\' escaped by a backslash and
// '%' doubled (field codes), then escaped as a string value.
std::string QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // The added backslash is doubled again by EscapeString: a$b ends up as "a\\$b" in the file,
    // and a reader undoes the two layers in reverse order.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EscapeString(quoted);
}

}  // namespace

std::string DesktopEntryText(const std::string& name, const std::string& comment,
                             const std::string& target) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeString(name) + "\n";
  if (!comment.empty() && comment != name) text += "Comment=" + EscapeString(comment) + "\n";
  text += "Exec=" + QuoteExecArgument(target) + "\n";
  text += "Path=" + EscapeString(ParentPath(target)) + "\n";
  return text;
}

}  // namespace vx::setup
