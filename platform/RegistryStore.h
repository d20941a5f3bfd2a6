#pragma once
// The registry of the program: text values under keys below a few root keys, kept in one file
// of the user's configuration directory ($XDG_CONFIG_HOME, else ~/.config) as
// <config>/vexora/registry, never in the program's directory.
//
// Key paths are levels separated by backslashes ("SOFTWARE\\Vexora\\Settings"); empty levels
// (a leading, doubled or trailing backslash) are ignored, so an empty path names the root key
// itself. Key levels and value names compare case-blind (ASCII), and keep the spelling they were
// first written with. Every change rewrites the file atomically (a new file beside it, renamed
// over the old one), so a failed write leaves the previous file intact.
//
// A store file that cannot be parsed is never overwritten: reads and writes fail on it until it
// is repaired or removed.
#include <cstdint>
#include <string>

// Root keys, with the values the Windows registry gives them, since installer logs store them.
enum RegistryRoot : uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
  HKEY_USERS = 0x80000003u,
  HKEY_PERFORMANCE_DATA = 0x80000004u,
  HKEY_CURRENT_CONFIG = 0x80000005u,
  HKEY_DYN_DATA = 0x80000006u,
};

namespace vx::platform {

// The name of a root key ("HKEY_LOCAL_MACHINE"), or nullptr for a value that is no root key.
const char* RegistryRootName(RegistryRoot root);

// The path of the store file: $XDG_CONFIG_HOME/vexora/registry when XDG_CONFIG_HOME is set to an
// absolute path, else $HOME/.config/vexora/registry; empty when neither gives a directory.
std::string RegistryStorePath();

// Reads the text value `valueName` (nullptr or "" is the key's unnamed value) of the key at
// `keyPath` below `root` into `value`. False, with `value` unchanged, when the root is unknown,
// the store or the key or the value does not exist, or the store cannot be read.
bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                       std::string& value);

// Sets the text value `valueName` of the key at `keyPath` below `root` to `text` (nullptr is
// ""), creating every missing level of the path from the root downwards. False when the root is
// unknown, a key level holds a control character, or the store cannot be read or rewritten;
// the store is then unchanged. Value names and texts may hold any character.
bool WriteRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                        const char* text);

// Removes the value `valueName` of the key at `keyPath` (the key stays). False when the key or
// the value does not exist or the store cannot be rewritten.
bool DeleteRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName);

// Removes the key at `keyPath` with its values and every key below it. False when the key does
// not exist, when `keyPath` names the root key itself, or when the store cannot be rewritten.
bool DeleteRegistryKey(RegistryRoot root, const char* keyPath);

}  // namespace vx::platform
