#pragma once
// MOutputDirectory: the output directory of a wizard's file page. It starts at the directory
// last used in dialogs, follows the directory selected in the folder tree until the user
// chooses one himself, and is usable only when it names a directory that exists: an empty or
// missing one makes the page ask the user again.
#include <string>

class MOutputDirectory {
 public:
  // `dialogDirectory` when it is a directory that exists, else the home directory; the
  // directory follows the tree again.
  void Start(const char* dialogDirectory);
  // The directory selected in the folder tree: it becomes the output directory unless the user
  // chose one with Choose.
  void FollowTree(const char* directory);
  void Choose(const char* directory);

  const std::string& Path() const { return path_; }
  // Whether Path is a directory that exists.
  bool IsUsable() const;
  // IsUsable, else false with the warning "The output directory '%s' does not exist. Please
  // choose another one." ("Please choose an output directory." when it is empty).
  bool CheckUsable() const;
  // `name` in the directory, without "." and ".." steps.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
  bool chosen_ = false;
};
