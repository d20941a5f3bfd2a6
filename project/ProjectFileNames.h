#pragma once
// The names a project file lists: each is one file-name component in the project directory.
// A project file is outside input, so a listed name is only used when it is one plain component
// that names a regular file; it is used as stored (no cleaning), and when exactly that name is
// missing a single case-blind match in the directory is taken (projects carried over from
// systems whose file names ignore case).
#include <string>

// True when `name` is one usable component: not empty, at most 255 bytes, no '/', '\\' or ':',
// no byte below 0x20, not "." or "..".
bool IsPlainFileNameComponent(const char* name);

// True when `path` is a regular file (not a directory, FIFO, device or socket).
bool IsRegularFile(const char* path);

// Finds the listed name `name` in `directory` (with a trailing '/'): the name itself when it is
// a regular file, else the one entry of the directory that equals it letter case aside and is
// a regular file → true with `found` the name to use. False for a name that is not a plain
// component, when nothing matches, or when several entries match.
bool FindListedFile(const std::string& directory, const char* name, std::string& found);

// True when the directory (with or without a trailing '/') can be written and entered.
bool IsWritableDirectory(const std::string& directory);
