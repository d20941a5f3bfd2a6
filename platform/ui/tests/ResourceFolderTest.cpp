// Window resources found as files beside the program: the places looked at, the files read,
// bitmap files, and what counts as missing.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/PngFile.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed and complete when the statement ends and can be
// read at once. Binary mode keeps the bytes as given.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Copies by length, so zero bytes inside a resource are compared too and a missing terminator does
// no harm.
std::string Text(const uint8_t* data, uint32_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A PNG of 2 x 1 pixels, red and half-transparent blue.
std::string Png() {
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  std::string bytes(1024, '\0');
  // Goes in as the room in the buffer and comes back as the bytes written, to which the string is
  // then cut.
  png_alloc_size_t size = bytes.size();
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

// Gives each test an empty folder in the temporary directory. The process id keeps test runs going
// on at the same time apart; removing the folder afterwards keeps the tests of one run apart.
class ResourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vx_resources_" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(root_, error);
  }
  fs::path root_;
};

// Checks the order of the places by adding them from last to first: nothing gives an empty string,
// the shared folder is then found, and the folder beside the program overrides it. The program
// file itself is never created, so the path alone decides.
TEST_F(ResourceFolderTest, TheFolderLiesBesideTheProgramOrUnderItsPrefix) {
  EXPECT_EQ(vx::ui::FindResourceFolder((root_ / "bin" / "vexora").string()), "");
  fs::create_directories(root_ / "share" / "vexora" / "resources");
  EXPECT_EQ(vx::ui::FindResourceFolder((root_ / "bin" / "vexora").string()),
            (root_ / "share" / "vexora" / "resources").string());
  fs::create_directories(root_ / "bin" / "resources");
  EXPECT_EQ(vx::ui::FindResourceFolder((root_ / "bin" / "vexora").string()),
            (root_ / "bin" / "resources").string());
}

// Answers for the single pair of type 6 and id 7, which has no file in the test folder, so a hit
// shows that the folder passed the question on.
class Fallback : public vx::platform::ResourceModule {
 public:
  bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const override {
    if (type != 6 || id != 7) return false;
    data = reinterpret_cast<const uint8_t*>(text_);
    // The length of "Hello" without its terminator.
    size = 5;
    return true;
  }

 private:
  const char* text_ = "Hello";
};

TEST_F(ResourceFolderTest, FilesAreReadByTypeAndId) {
  Write(root_ / "dialogs" / "132.xrc", "<resource/>");
  Write(root_ / "menus" / "128.xrc", "<menu/>");
  std::string dib(40, '\x01');
  // The file header is 2 + 8 + 4 = 14 bytes. Its offset 0x36 is 54, which is 14 plus the 40 bytes
  // of the DIB: exactly the end of the file, and still accepted.
  Write(root_ / "bitmaps" / "5.bmp",
        "BM" + std::string(8, '\0') + std::string("\x36\0\0\0", 4) + dib);
  // Has no "BM" header, so the bytes are expected back unchanged.
  Write(root_ / "bitmaps" / "6.bmp", dib);
  // 22 bytes in all, which leaves 8 after the file header, too few for a DIB header.
  Write(root_ / "bitmaps" / "7.bmp", "BM" + std::string(20, '\0'));
  // The offset 0xFF is 255, far past the 54 bytes the file has.
  Write(root_ / "bitmaps" / "8.bmp",
        "BM" + std::string(8, '\0') + std::string("\xFF\0\0\0", 4) + dib);
  fs::create_directories(root_ / "dialogs" / "140.xrc");
  // Layouts named after their id: the first name wins; another id's prefix or a bare dash
  // does not count.
  Write(root_ / "dialogs" / "181-worker-progress.xrc", "<worker/>");
  Write(root_ / "dialogs" / "181-zzz.xrc", "<later/>");
  Write(root_ / "dialogs" / "1810-other.xrc", "<other/>");
  Write(root_ / "dialogs" / "18-.xrc", "<bare/>");
  Write(root_ / "dialogs" / "18-x.txt", "<text/>");
  const std::string png = Png();
  Write(root_ / "bitmaps" / "9.png", png);
  Write(root_ / "bitmaps" / "6.png", png);  // the bitmap file of the id comes first
  Write(root_ / "bitmaps" / "10.png", "\x89PNG but no picture");
  Write(root_ / "icons" / "128.png", png);
  // The length is given because the bytes contain zeros, at the first of which a plain string
  // literal would end.
  const std::string toolbar("\x01\0\x10\0\x0F\0\x01\0\x01\xE1", 10);
  Write(root_ / "toolbars" / "257.bin", toolbar);
  // Declared before the folder that is given its address, so it is destroyed after it.
  Fallback fallback;
  vx::ui::ResourceFolder folder(root_.string(), &fallback);
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(folder.Find(RT_DIALOG, 132, data, size));
  EXPECT_EQ(Text(data, size), "<resource/>");
  ASSERT_TRUE(folder.Find(RT_MENU, 128, data, size));
  EXPECT_EQ(Text(data, size), "<menu/>");
  ASSERT_TRUE(folder.Find(RT_DIALOG, 181, data, size));
  EXPECT_EQ(Text(data, size), "<worker/>");
  // Three names begin with 18 and none counts: a bare dash, a wrong extension, and the longer ids
  // 181 and 1810.
  EXPECT_FALSE(folder.Find(RT_DIALOG, 18, data, size));
  ASSERT_TRUE(folder.Find(RT_BITMAP, 5, data, size));
  EXPECT_EQ(Text(data, size), dib);  // the file header is gone
  ASSERT_TRUE(folder.Find(RT_BITMAP, 6, data, size));
  EXPECT_EQ(Text(data, size), dib);
  EXPECT_FALSE(folder.Find(RT_BITMAP, 7, data, size));    // a header without its DIB
  EXPECT_FALSE(folder.Find(RT_BITMAP, 8, data, size));    // pixels beyond the end
  EXPECT_FALSE(folder.Find(RT_DIALOG, 140, data, size));  // a folder, not a file
  // A PNG bitmap is given as its packed DIB, an icon as the PNG itself.
  ASSERT_TRUE(folder.Find(RT_BITMAP, 9, data, size));
  std::string pngDib;
  ASSERT_TRUE(vx::platform::PngToPackedDib(reinterpret_cast<const uint8_t*>(png.data()), png.size(),
                                           pngDib));
  EXPECT_EQ(Text(data, size), pngDib);
  // The file exists and starts like a PNG but cannot be decoded, which counts as missing.
  EXPECT_FALSE(folder.Find(RT_BITMAP, 10, data, size));
  ASSERT_TRUE(folder.Find(RT_GROUP_ICON, 128, data, size));
  EXPECT_EQ(Text(data, size), png);
  // 9.png lies in the bitmaps folder, and an icon is not looked for there.
  EXPECT_FALSE(folder.Find(RT_GROUP_ICON, 9, data, size));
  ASSERT_TRUE(folder.Find(RT_TOOLBAR, 257, data, size));  // the bytes as they are
  EXPECT_EQ(Text(data, size), toolbar);
  EXPECT_FALSE(folder.Find(RT_DIALOG, 999, data, size));
  ASSERT_TRUE(folder.Find(6, 7, data, size));  // the fallback's
  EXPECT_EQ(Text(data, size), "Hello");
  // Read once: a file removed later is still there.
  fs::remove(root_ / "dialogs" / "132.xrc");
  EXPECT_TRUE(folder.Find(RT_DIALOG, 132, data, size));
}

class InstalledLayoutsTest : public vx::ui::testing::UiTest {};

TEST_F(InstalledLayoutsTest, TheBuildPutsTheProgramsLayoutsBesideIt) {
  // The link names the running binary, so the result does not depend on the working directory.
  const std::string folder =
      vx::ui::FindResourceFolder(fs::read_symlink("/proc/self/exe").string());
  ASSERT_FALSE(folder.empty());
  vx::ui::ResourceFolder resources(folder);
  // The folder object is a local, so the previous resources are put back before it goes out of
  // scope.
  HMODULE previous = vx::platform::SetProgramResources(&resources);
  CDialog dialog(132);
  script_.Then([](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.kind, vx::ui::ModalRun::Kind::kDialog);
    // The value given here is what DoModal returns below.
    static_cast<CDialog*>(run.window)->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  vx::platform::SetProgramResources(previous);
}

TEST_F(InstalledLayoutsTest, IconsComeFromTheFolderAndGoToTheirWindows) {
  vx::ui::ResourceFolder resources(
      vx::ui::FindResourceFolder(fs::read_symlink("/proc/self/exe").string()));
  HMODULE previous = vx::platform::SetProgramResources(&resources);
  HICON icon = ::LoadIcon(nullptr, 128);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(::LoadIcon(nullptr, 128), icon);  // shared
  EXPECT_EQ(::LoadIcon(nullptr, 9999), nullptr);
  ASSERT_TRUE(icon->icon.IsOk());
  EXPECT_EQ(icon->icon.GetWidth(), 48);
  // The drawing layer's picture shows the face colour where the icon is transparent.
  HDC dc = vx::platform::CreateCompatibleDC(nullptr);
  HBITMAP before = vx::platform::SelectObject(dc, icon->bitmap);
  // The corner is transparent in the icon and so takes the face colour, while (24, 4), in the
  // middle column near the top, lies on the drawing.
  EXPECT_EQ(vx::platform::GetPixel(dc, 0, 0), vx::platform::GetSysColor(COLOR_3DFACE));
  EXPECT_NE(vx::platform::GetPixel(dc, 24, 4), vx::platform::GetSysColor(COLOR_3DFACE));
  // The bitmap belongs to the shared icon, so it is taken out of the device context before that is
  // deleted.
  vx::platform::SelectObject(dc, before);
  vx::platform::DeleteDC(dc);

  CDialog dialog(132);
  ASSERT_TRUE(dialog.Create(132));
  // Returns the icon held before, here none. The large and small icons are kept apart, so the
  // small one is still null after this.
  EXPECT_EQ(dialog.SetIcon(icon, TRUE), nullptr);
  EXPECT_EQ(dialog.GetIcon(TRUE), icon);
  EXPECT_EQ(dialog.GetIcon(FALSE), nullptr);
  EXPECT_EQ(dialog.SetIcon(nullptr, TRUE), icon);
  dialog.DestroyWindow();
  vx::platform::SetProgramResources(previous);
}

}  // namespace
