#include "platform/ui/ResourceFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/FileSystem.h"
#include "platform/gdi/PngFile.h"

namespace vx::ui {
namespace {

constexpr uintmax_t kMaxFileSize = 16u << 20;
constexpr size_t kBitmapFileHeader = 14;

const char* FileOf(uint32_t type, const char*& extension) {
  switch (type) {
    case RT_DIALOG:
      extension = ".xrc";
      return "dialogs";
    case RT_MENU:
      extension = ".xrc";
      return "menus";
    case RT_BITMAP:
      extension = ".bmp";
      return "bitmaps";
    case RT_GROUP_ICON:
      extension = ".png";
      return "icons";
    case RT_TOOLBAR:
      extension = ".bin";
      return "toolbars";
    default:
      return nullptr;
  }
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  if (!vx::platform::IsRegularFile(path.c_str())) return false;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && bytes.size() == size;
}

// The file of resource `id` in `folder`: "<id><extension>", else the first by name of the
// files "<id>-<name><extension>" (layouts carry a name after their id, such as
// "181-worker-progress.xrc", so that a reader finds one without the numbers) → empty when none.
std::string FileWithId(const std::string& folder, uint32_t id, const char* extension) {
  const std::string number = std::to_string(id);
  const std::string exact = folder + "/" + number + extension;
  if (vx::platform::IsRegularFile(exact.c_str())) return exact;
  std::error_code error;
  std::string found;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string ext = extension;
    if (name.size() > number.size() + 1 + ext.size() && name.compare(0, number.size(), number) == 0 &&
        name[number.size()] == '-' && name.compare(name.size() - ext.size(), ext.size(), ext) == 0 &&
        (found.empty() || it->path().string() < found))
      found = it->path().string();
  }
  return found;
}

}  // namespace

bool ResourceFolder::Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const {
  auto known = files_.find({type, id});
  if (known == files_.end()) {
    const char* extension = nullptr;
    const char* subfolder = FileOf(type, extension);
    std::string bytes;
    const std::string stem =
        subfolder != nullptr ? folder_ + "/" + subfolder + "/" + std::to_string(id) : "";
    const std::string file =
        subfolder != nullptr ? FileWithId(folder_ + "/" + subfolder, id, extension) : "";
    if (!file.empty() && ReadWhole(file, bytes)) {
      // A bitmap file carries a file header before the packed DIB; its offset to the pixels
      // must lie within the file.
      if (type == RT_BITMAP && bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto byte = [&](size_t k) { return uint32_t(uint8_t(bytes[k])); };
        const uint32_t pixels = bytes.size() >= kBitmapFileHeader
                                    ? byte(10) | byte(11) << 8 | byte(12) << 16 | byte(13) << 24
                                    : 0;
        if (bytes.size() < kBitmapFileHeader + 40 || pixels < kBitmapFileHeader + 40 ||
            pixels > bytes.size()) {
          bytes.clear();
        } else {
          bytes.erase(0, kBitmapFileHeader);
        }
      }
    } else if (type == RT_BITMAP && ReadWhole(stem + ".png", bytes)) {
      std::string dib;
      vx::platform::PngToPackedDib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   dib);
      bytes = std::move(dib);
    }
    if (!bytes.empty()) known = files_.emplace(std::make_pair(type, id), std::move(bytes)).first;
  }
  if (known != files_.end()) {
    data = reinterpret_cast<const uint8_t*>(known->second.data());
    size = uint32_t(known->second.size());
    return true;
  }
  return fallback_ != nullptr && fallback_->Find(type, id, data, size);
}

std::string FindResourceFolder(const std::string& programPath) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  for (const std::filesystem::path& candidate :
       {folder / "resources", folder.parent_path() / "share" / "vexora" / "resources"}) {
    if (vx::platform::IsDirectory(candidate.c_str())) return candidate.string();
  }
  return std::string();
}

}  // namespace vx::ui
