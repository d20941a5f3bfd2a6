/*
 * Decides whether a name taken from a project file may be used, and which directory entry it
 * stands for. FindListedFile runs the name check first, so a refused name never reaches the file
 * system, then tries the exact spelling and scans the directory only if that fails.
 */
#include "project/ProjectFileNames.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

bool IsPlainFileNameComponent(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const size_t length = std::strlen(name);
  if (length > 255) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative without this cast and fail the
    // control character test, refusing UTF-8 names.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsRegularFile(const char* path) {
  struct stat status;
  return path != nullptr && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool FindListedFile(const std::string& directory, const char* name, std::string& found) {
  found.clear();
  if (!IsPlainFileNameComponent(name)) return false;
  if (IsRegularFile((directory + name).c_str())) {
    found = name;
    return true;
  }
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return false;
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (::strcasecmp(entry->d_name, name) != 0) continue;
    if (!IsRegularFile((directory + entry->d_name).c_str())) continue;
    match = entry->d_name;
    ++matches;
  }
  ::closedir(listing);
  // For "A.IMG", entries "A.img" and "a.img" count 2, so neither is chosen and found stays empty.
  if (matches != 1) return false;
  found = match;
  return true;
}

bool IsWritableDirectory(const std::string& directory) {
  const std::string path = directory.empty() ? std::string(".") : directory;
  return ::access(path.c_str(), W_OK | X_OK) == 0;
}
