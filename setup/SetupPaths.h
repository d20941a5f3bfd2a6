#pragma once
// Paths of the setup programs: the script's relative parts (written with backslashes) made
// native, the confinement tests every write and every removal goes through, directory creation
// that reports the levels it made, and the Linux places of menu entries and desktop links.
//
// Paths are native absolute texts ('/'-separated). "Below" is always tested twice where it
// matters: lexically (on the normalised text) and on the real path of the nearest existing
// ancestor, so that neither ".." nor a planted symbolic link leads out of a directory.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::setup {

// The script part with every backslash turned into '/'.
std::string NativePart(const std::string& part);

// True when `part` (backslashes allowed) is a relative path whose components are names: not
// empty, not absolute, no drive ("C:"), no ".." component. Empty components and "." are
// allowed (they resolve to nothing).
bool IsRelativePart(const std::string& part);
// True when `name` is one path component: not empty, no '/' or '\\', not "." or "..".
bool IsSingleComponent(const std::string& name);

// `path` with doubled and trailing separators and "." components removed and ".." resolved
// lexically; empty for a relative or empty path.
std::string NormalizePath(const std::string& path);
// `base` joined with the relative `part` (native), normalised; empty when `base` is empty or
// relative.
std::string JoinPath(const std::string& base, const std::string& part);
// The directory of `path` (without trailing '/'); "/" for a top-level path.
std::string ParentPath(const std::string& path);
// The last component of `path`.
std::string LastComponent(const std::string& path);

// True when the normalised `path` is `root` or lies below it (both absolute).
bool IsAtOrBelow(const std::string& path, const std::string& root);
// The real path of the nearest existing ancestor of `path` (symbolic links resolved) with the
// components that do not exist yet appended; empty when `path` is not absolute.
std::string ResolvePath(const std::string& path);
// True when `path` lies at or below one of `roots`, both lexically and with its real path
// below the root's real path. Empty roots are ignored.
bool IsConfined(const std::string& path, const std::vector<std::string>& roots);

// True when the entry `path` (a file, a link or a directory that is itself removed, never
// followed) lies below one of `roots` lexically and its parent's real path lies there too.
bool IsEntryConfined(const std::string& path, const std::vector<std::string>& roots);

// Creates `dir` level by level → true when it is a directory afterwards. `created` receives
// the levels this call made, from the top down. A level that exists but is no directory fails.
bool CreateDirectories(const std::string& dir, std::vector<std::string>& created);

// Writes everything cached for the file system of the directory `dir` to disk (syncfs) →
// false, with `error` set to the system's reason, when it cannot be opened or synced.
bool SyncFileSystem(const std::string& dir, std::string* error);

// The free space the caller may use on the file system of the nearest existing ancestor of
// `path`, in whole megabytes (statvfs) → false when it cannot be read.
bool FreeSpaceMegabytes(const std::string& path, uint64_t& megabytes);
// The name of the effective user (getpwuid(geteuid())) → false when it has none.
bool CurrentUserName(std::string& name);

// $HOME, empty when unset or not absolute.
std::string HomeDirectory();
// The folder that holds the program folders of menu entries: $XDG_DATA_HOME/applications (when
// absolute), else ~/.local/share/applications; /usr/local/share/applications for root
// installing to a prefix outside $HOME (`systemWide`).
std::string ProgramsDirectory(bool systemWide);
// The user's desktop: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config), else
// ~/Desktop; empty when `systemWide` (no desktop links then).
std::string DesktopDirectory(bool systemWide);
// XDG_DESKTOP_DIR of a user-dirs.dirs text: the first line 'XDG_DESKTOP_DIR="..."' whose
// quoted value is absolute or starts with "$HOME/" (replaced by `home`); backslash escapes
// inside the quotes are taken literally. Empty when no line qualifies or `home` is needed and
// empty.
std::string ParseDesktopDir(const std::string& text, const std::string& home);
// True when the effective user is root and `mainDir` does not lie below $HOME.
bool IsSystemWideInstall(const std::string& mainDir);

// The text of a desktop entry that starts `target`: Type=Application, Name `name`, Comment
// `comment` (left out when empty or equal to the name, which validators warn about), Exec the
// target quoted by the Desktop Entry rules, Path the target's directory.
std::string DesktopEntryText(const std::string& name, const std::string& comment,
                             const std::string& target);

}  // namespace vx::setup
