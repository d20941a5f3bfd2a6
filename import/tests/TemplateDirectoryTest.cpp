// The manual conversion templates of a program directory: listing, names for new templates,
// use, create, copy and delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "import/MTemplateSettings.h"
#include "import/TemplateDirectory.h"

namespace {

using import_test::Bytes;
using import_test::ScratchDirectory;

// Turns the MString names into std::string so that a whole listing can be compared at once, in the
// order Names() returns it.
std::vector<std::string> Listed(const TemplateDirectory& templates) {
  std::vector<std::string> names;
  for (const MString& name : templates.Names()) names.push_back(name.c_str());
  return names;
}

// Covers which directory entries count as templates and how PathOf answers for a listed, an
// unlisted and an unusable name.
TEST(TemplateDirectory, ListsTemplateFilesWhateverTheExtensionCase) {
  ScratchDirectory dir;
  const TemplateDirectory templates(dir.File("").c_str());
  EXPECT_TRUE(templates.Names().empty());
  // Two names differ only in the case of the extension; "notes.txt" has another one, ".tpl" has
  // nothing before it and "tpl" has no dot, so two of the five may be listed.
  for (const char* file : {"Head.TPL", "abdomen.tpl", "notes.txt", ".tpl", "tpl"})
    dir.Write(file, Bytes{});
  // A folder with the right extension must stay out of the list too.
  std::filesystem::create_directories(dir.File("folder.tpl"));
  // "Head" comes before "abdomen" because capitals sort before small letters by character code.
  EXPECT_EQ(Listed(templates), (std::vector<std::string>{"Head", "abdomen"}));
  MFileName path;
  // A listed template is found under the spelling its file has on disk; a name without a file
  // still succeeds and gets the lower-case extension.
  ASSERT_TRUE(templates.PathOf("Head", path));
  EXPECT_EQ(std::string(path.GetPath()), dir.File("Head.TPL"));
  ASSERT_TRUE(templates.PathOf("Knee", path));
  EXPECT_EQ(std::string(path.GetPath()), dir.File("Knee.tpl"));
  EXPECT_FALSE(templates.PathOf("../Knee", path));
}

TEST(TemplateDirectory, NewNamesMustBePlainAndFree) {
  ScratchDirectory dir;
  dir.Write("Head.TPL", Bytes{});
  const TemplateDirectory templates(dir.File("").c_str());
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"", "Please provide a name for the new template."},
      {"a/b", "The name you provided is not a plain file name, please provide another name."},
      {"..", "The name you provided is not a plain file name, please provide another name."},
      {"Head", "The name you provided already exists, please provide another name."},
      {"Knee", nullptr},
  };
  // A null message marks a name that must be accepted, so the text is compared for refused names
  // alone.
  for (const auto& c : cases) {
    MString message;
    EXPECT_EQ(templates.CheckNewName(c.name, &message), c.message == nullptr) << c.name;
    if (c.message != nullptr) {
      EXPECT_STREQ(message.c_str(), c.message) << c.name;
    }
  }
  // Looking at the names reserved nothing.
  EXPECT_EQ(Listed(templates), std::vector<std::string>{"Head"});
}

TEST(TemplateDirectory, CreateCopyUseAndDelete) {
  ScratchDirectory dir;
  const TemplateDirectory templates(dir.File("").c_str());
  MReaderTemplate defaults;
  MFileName path;
  ASSERT_TRUE(templates.Create("Spine", defaults, path, nullptr));
  EXPECT_EQ(std::string(path.GetPath()), dir.File("Spine.tpl"));
  MReaderTemplate read;
  // These values differ from what Create has just written, so the checks after Use prove that the
  // file was read.
  read.imageWidth = 7;
  read.swapType = 0;
  MFileName used;
  ASSERT_TRUE(templates.Use("Spine", read, used, nullptr));
  EXPECT_EQ(read.imageWidth, 512);
  EXPECT_EQ(read.imageHeight, 512);
  EXPECT_STREQ(read.pixelType.c_str(), "US");
  EXPECT_EQ(read.swapType, 7);
  // A copy holds the source's values under the new name.
  MReaderTemplate source;
  source.imageWidth = 256;
  // The upper-case extension makes Copy find its source by listed name, while the copy itself gets
  // ".tpl".
  ASSERT_TRUE(source.WriteSettings(dir.File("Head.TPL").c_str()));
  MReaderTemplate copied;
  ASSERT_TRUE(templates.Copy("Head", "Head2", copied, path, nullptr));
  EXPECT_EQ(std::string(path.GetPath()), dir.File("Head2.tpl"));
  // Reading into a fresh object checks the file on disk and not what Copy left in its argument.
  MReaderTemplate back;
  back.ReadSettings(dir.File("Head2.tpl").c_str());
  EXPECT_EQ(back.imageWidth, 256);
  MString error;
  EXPECT_FALSE(templates.Copy("Head", "Head", copied, path, &error));
  EXPECT_STREQ(error.c_str(), "The name you provided already exists, please provide another name.");
  // A write that fails is reported with its path and leaves the caller's path alone.
  std::filesystem::create_directories(dir.File("Blocked.tpl"));
  // The folder of that name makes the write fail; path still holds Head2.tpl from the successful
  // Copy above.
  EXPECT_FALSE(templates.Create("Blocked", defaults, path, &error));
  EXPECT_NE(std::string(error.c_str()).find("Blocked.tpl"), std::string::npos);
  EXPECT_EQ(std::string(path.GetPath()), dir.File("Head2.tpl"));
  EXPECT_FALSE(templates.Use("Missing", read, used, &error));
  // Deleting every template leaves an empty list.
  for (const char* name : {"Head", "Head2", "Spine"}) EXPECT_TRUE(templates.Remove(name, nullptr));
  // The folder Blocked.tpl is still there and must not appear.
  EXPECT_TRUE(templates.Names().empty());
  EXPECT_FALSE(templates.Remove("Spine", &error));
}

}  // namespace
