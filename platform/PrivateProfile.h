#pragma once
// Private-profile (INI) files as the Windows profile functions see them.
//
// A file is lines of "[section]" headers and "key=value" entries. Section and key names compare
// case-blind (ASCII) and are trimmed of white space, as are values; a value enclosed in a
// matching pair of single or double quotes is read without them. Lines starting with ';' and
// any other line that is neither header nor entry are comments: lookups skip them and writes
// keep them. Lines before the first header belong to no section. When a section or key occurs
// more than once, the first occurrence in the file counts. Lines may end in LF or CR LF.
//
// Writes keep every other line of the file byte for byte, in its order, and rewrite the file
// atomically (a new file beside it, renamed over the old one): a failed write leaves the old
// file as it was. New lines take the line ending of the file's first line (LF for a new file).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::platform {

// Buffer size the program reads profile values with: values longer than 511 characters are cut.
inline constexpr uint32_t kProfileValueBufferSize = 512;

// Copies the value of `key` in `section` of the file at `path`, or `defaultValue` (nullptr is
// "") when the file, the section or the key does not exist, into `buffer` of `bufferSize`
// bytes: at most bufferSize - 1 characters and a NUL. Returns the number of characters copied.
// A `bufferSize` of 0 copies nothing and returns 0; a null path, section or key reads as
// missing.
uint32_t ReadPrivateProfileString(const char* path, const char* section, const char* key,
                                  const char* defaultValue, char* buffer, uint32_t bufferSize);

// Reads every entry of the section `section` of the file at `path` in one pass, for files too
// large to be read key by key: the entries of every section of that name in file order, each
// key once (its first occurrence counts, as for ReadPrivateProfileString), values unquoted as
// ReadPrivateProfileString gives them, without its length limit. False, `entries` empty, when
// the file cannot be read; a missing section gives true and no entries.
bool ReadPrivateProfileSection(const char* path, const char* section,
                               std::vector<std::pair<std::string, std::string>>& entries);

// Writes `value` as the value of `key` in `section` of the file at `path`:
// - a non-null value replaces the key's value, or adds the key at the end of the section, or
//   adds the section at the end of the file; the file is created when missing;
// - a null value deletes the key (true also when it did not exist);
// - a null key deletes the whole section with its entries (true also when it did not exist).
// Names are trimmed of white space. False when `path` or `section` is null or empty, when a
// name is empty or a name or the value holds a line break (it would add lines), when a key holds
// '=' or begins with '[' or ';', when a section holds ']' (the file could not give them back),
// or when the file cannot be read or rewritten.
bool WritePrivateProfileString(const char* path, const char* section, const char* key,
                               const char* value);

}  // namespace vx::platform
