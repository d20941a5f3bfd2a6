#pragma once
// The program's window resources as files of a folder: dialog templates in
// "dialogs/<id>.xrc" or "dialogs/<id>-<name>.xrc" (the layouts carry a name after their id),
// menus in "menus/<id>.xrc" (or with a name the same way), bitmaps in "bitmaps/<id>.bmp" (a bitmap
// file, or the packed DIB alone) or else "bitmaps/<id>.png" (given as the packed DIB of the
// picture, see PngToPackedDib), icons in "icons/<id>.png" (the PNG file as it is) and toolbars
// in "toolbars/<id>.bin" (the toolbar resource's bytes as they are, see CToolBar). Other
// types, and ids the folder has no file for, go to the fallback module (the compiled-in
// strings), when there is one.
//
// The folder lies beside the program: "<program folder>/resources" in the build tree and in a
// flat installation, "<prefix>/share/vexora/resources" for a program in "<prefix>/bin".
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/ResourceModule.h"

namespace vx::ui {

class ResourceFolder : public vx::platform::ResourceModule {
 public:
  explicit ResourceFolder(std::string folder, HMODULE fallback = nullptr)
      : folder_(std::move(folder)), fallback_(fallback) {}

  // A file is read once and kept; files larger than 16 MiB, unreadable files, bitmap files
  // whose header or pixel offset does not fit their size and PNG bitmaps that cannot be read
  // count as missing.
  bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const override;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  HMODULE fallback_;
  mutable std::map<std::pair<uint32_t, uint32_t>, std::string> files_;
};

// The resource folder of the program at `programPath` (its full path): the first of the
// places above that is a folder → empty when there is none.
std::string FindResourceFolder(const std::string& programPath);

}  // namespace vx::ui
