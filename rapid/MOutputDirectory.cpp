/*
 * Holds one path and a flag telling whether the user picked it; the flag decides whether a tree
 * selection may still replace the path. Existence is looked up on each check, so a directory that
 * is removed later stops being usable.
 */
#include "rapid/MOutputDirectory.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/MessageBoxes.h"

namespace {

bool IsDirectory(const std::string& path) {
  std::error_code error;
  // The error_code overload turns a failed lookup into false instead of an exception.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

void MOutputDirectory::Start(const char* dialogDirectory) {
  const char* home = std::getenv("HOME");
  if (dialogDirectory != nullptr && IsDirectory(dialogDirectory))
    path_ = dialogDirectory;
  else
    path_ = home != nullptr ? home : "";
  chosen_ = false;
}

void MOutputDirectory::FollowTree(const char* directory) {
  if (!chosen_ && directory != nullptr) path_ = directory;
}

void MOutputDirectory::Choose(const char* directory) {
  if (directory == nullptr) return;
  path_ = directory;
  chosen_ = true;
}

bool MOutputDirectory::IsUsable() const { return IsDirectory(path_); }

bool MOutputDirectory::CheckUsable() const {
  if (IsUsable()) return true;
  if (path_.empty())
    WarningBox("%s", "Please choose an output directory.");
  else
    WarningBox("The output directory '%s' does not exist. Please choose another one.",
               path_.c_str());
  return false;
}

std::string MOutputDirectory::File(const std::string& name) const {
  // With path_ "/tmp/a" and name "../b.cli" this gives "/tmp/b.cli"; an absolute name replaces the
  // directory.
  return (std::filesystem::path(path_) / name).lexically_normal().string();
}
