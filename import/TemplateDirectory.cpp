#include "import/TemplateDirectory.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "import/MTemplateSettings.h"
#include "platform/FileSystem.h"

namespace {

// The name of a directory entry whose extension is ".tpl" in any case, empty otherwise.
std::string TemplateNameOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (strcasecmp(extension.c_str(), MTemplateSettings::kExtension) != 0) return {};
  return file.stem().string();
}

bool SetError(MString* error, const MString& message) {
  if (error != nullptr) *error = message;
  return false;
}

}  // namespace

TemplateDirectory::TemplateDirectory(const char* directory) {
  directory_ = directory == nullptr ? "" : directory;
}

std::vector<MString> TemplateDirectory::Names() const {
  std::vector<std::string> found;
  std::error_code code;
  for (std::filesystem::directory_iterator it(directory_.c_str(), code), end; !code && it != end;
       it.increment(code)) {
    if (!it->is_regular_file(code)) continue;
    std::string name = TemplateNameOf(it->path().filename());
    if (!name.empty() && MTemplateSettings::IsPlainTemplateName(name.c_str()))
      found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  std::vector<MString> names(found.size());
  for (size_t i = 0; i < found.size(); ++i) names[i] = found[i].c_str();
  return names;
}

bool TemplateDirectory::PathOf(const char* name, MFileName& path) const {
  MFileName plain;
  if (!MTemplateSettings::TemplatePath(name, plain, directory_.c_str())) return false;
  if (!vx::platform::IsRegularFile(plain.GetPath())) {
    std::error_code code;
    for (std::filesystem::directory_iterator it(directory_.c_str(), code), end; !code && it != end;
         it.increment(code)) {
      const std::filesystem::path file = it->path().filename();
      if (TemplateNameOf(file) == name && it->is_regular_file(code))
        return path.SetPath(it->path().string().c_str(), false);
    }
  }
  path = plain;
  return true;
}

bool TemplateDirectory::Exists(const char* name) const {
  MFileName path;
  return PathOf(name, path) && vx::platform::IsRegularFile(path.GetPath());
}

bool TemplateDirectory::CheckNewName(const char* name, MString* message) const {
  const char* text = nullptr;
  if (name == nullptr || name[0] == '\0')
    text = "Please provide a name for the new template.";
  else if (!MTemplateSettings::IsPlainTemplateName(name))
    text = "The name you provided is not a plain file name, please provide another name.";
  else if (Exists(name))
    text = "The name you provided already exists, please provide another name.";
  if (text == nullptr) return true;
  if (message != nullptr) *message = text;
  return false;
}

bool TemplateDirectory::Use(const char* name, MTemplateSettings& settings, MFileName& path,
                            MString* error) const {
  MFileName file;
  if (!PathOf(name, file) || !vx::platform::IsRegularFile(file.GetPath()))
    return SetError(error,
                    MString("The template %s cannot be found.", name == nullptr ? "" : name));
  settings.ReadSettings(file.GetPath());
  path = file;
  return true;
}

bool TemplateDirectory::Create(const char* name, const MTemplateSettings& settings, MFileName& path,
                               MString* error) const {
  MString message;
  if (!CheckNewName(name, &message)) {
    if (error != nullptr) *error = message;
    return false;
  }
  MFileName file;
  if (!PathOf(name, file))
    return SetError(error, MString("The template %s cannot be found.", name));
  if (!settings.WriteSettings(file.GetPath())) {
    vx::platform::RemoveFile(file.GetPath());
    return SetError(error, MString("The template could not be written to %s.", file.GetPath()));
  }
  path = file;
  return true;
}

bool TemplateDirectory::Copy(const char* from, const char* to, MTemplateSettings& settings,
                             MFileName& path, MString* error) const {
  MFileName source;
  return Use(from, settings, source, error) && Create(to, settings, path, error);
}

bool TemplateDirectory::Remove(const char* name, MString* error) const {
  MFileName file;
  if (!PathOf(name, file) || !file.Remove())
    return SetError(error,
                    MString("The template %s could not be deleted.", name == nullptr ? "" : name));
  return true;
}
