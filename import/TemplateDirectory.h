#pragma once
// TemplateDirectory: the manual conversion templates of the program directory, as the
// template list dialogs use them. Every template is the file "<name>.tpl" (the extension in
// any case) in that directory; names are plain file names, so no template lies outside it.
//
// Nothing is written when the list is only looked at: a name is reserved on disk only by
// creating its template. Failed reads and writes are results with a message naming the path;
// a failed write removes the partial file it left.
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"

class MTemplateSettings;

class TemplateDirectory {
 public:
  // The directory that holds the templates (the program's directory).
  explicit TemplateDirectory(const char* directory);

  // The names of the template files, not empty, sorted by their bytes.
  std::vector<MString> Names() const;
  // The file of template `name`: an existing file of that name whose extension is ".tpl" in
  // any case, else "<name>.tpl" → false for a name that is not plain.
  bool PathOf(const char* name, MFileName& path) const;
  // True when template `name` has a file.
  bool Exists(const char* name) const;

  // The check of a name for a new template → false with the message for an empty name, a name
  // that is not a plain file name, or one whose template exists.
  bool CheckNewName(const char* name, MString* message) const;

  // Reads template `name` into `settings` and sets `path` to its file → false, both as they
  // were, when the name is not plain or the file is missing.
  bool Use(const char* name, MTemplateSettings& settings, MFileName& path, MString* error) const;
  // Writes `settings` as the new template `name` and sets `path` to its file → false, `path`
  // as it was and no file left, when the name is refused or the write fails.
  bool Create(const char* name, const MTemplateSettings& settings, MFileName& path,
              MString* error) const;
  // Reads template `from` into `settings`, then Create(`to`).
  bool Copy(const char* from, const char* to, MTemplateSettings& settings, MFileName& path,
            MString* error) const;
  // Deletes the file of template `name` → false with a message when it cannot be deleted.
  bool Remove(const char* name, MString* error) const;

  const MString& GetDirectory() const { return directory_; }

 private:
  MString directory_;
};
