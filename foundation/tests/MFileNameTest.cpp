/*
 * Checks a file name object that takes a path apart into drive, directory, name and extension,
 * accepts both kinds of slash, and builds a native path from the parts again. The first group
 * works on text alone: splitting, setting, comparing, matching and resolving relative paths. The
 * fixture tests then use real files below a scratch directory to check existence, removal,
 * directory creation, copying and temporary names. Some of them touch state shared by the whole
 * process, namely the current directory, TMPDIR and the temporary name counter, and put back the
 * first two before checking results.
 */
#include "foundation/MFileName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MString.h"
#include "foundation/tests/ScratchDirectory.h"

namespace {

// A part for comparison: "-" stands for an absent part.
std::string Part(const char* part) { return part ? std::string(part) : std::string("-"); }

std::string PartOf(const char* path, const MPathPart& part) {
  // A part is a start and a length within the path it was split from, not a text of its own, so
  // the caller has to pass that same path.
  return part.IsPresent() ? std::string(path + part.start, part.length) : std::string("-");
}

// One path and the parts expected from it. dirOnly tells the splitter that the last component is a
// directory, which is not visible in a path without a trailing separator.
struct SplitCase {
  const char* path;
  bool dirOnly;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

// The last dot starts the extension, so a.b.c gives a.b and .c, but a name ending in dots, as in
// b.. or .., has none. A leading dot makes .profile an extension without a name, and a lone dot is
// a directory. A server name takes the place of the drive. With dirOnly, head.ima stays whole
// inside the directory.
const SplitCase kSplitCases[] = {
    {"C:\\data\\head.ima", false, "C:", "\\data\\", "head", ".ima"},
    {"\\\\server\\share\\x.txt", false, "\\\\server", "\\share\\", "x", ".txt"},
    {"C:\\data\\", false, "C:", "\\data\\", "-", "-"},
    {"C:\\a\\..", false, "C:", "\\a\\", "..", "-"},
    {"/home/u/scan.ima", false, "-", "/home/u/", "scan", ".ima"},
    {"C:/data\\mixed/x.y", false, "C:", "/data\\mixed/", "x", ".y"},
    {"sub\\file.txt", false, "-", "sub\\", "file", ".txt"},
    {"C:file.txt", false, "C:", "-", "file", ".txt"},
    {"file", false, "-", "-", "file", "-"},
    {"a.b.c", false, "-", "-", "a.b", ".c"},
    {"/a/.profile", false, "-", "/a/", "-", ".profile"},
    {"/a/b..", false, "-", "/a/", "b..", "-"},
    {".", false, "-", ".", "-", "-"},
    {".", true, "-", ".", "-", "-"},
    {"C:\\data\\head.ima", true, "C:", "\\data\\head.ima", "-", "-"},
    {"/tmp", true, "-", "/tmp", "-", "-"},
    {"\\\\server", true, "\\\\server", "-", "-", "-"},
    {"C:", false, "C:", "-", "-", "-"},
};

TEST(MFileName, SplitPathFindsTheFourParts) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(std::string(c.path) + (c.dirOnly ? " (directory)" : ""));
    MPathSplit parts;
    ASSERT_TRUE(MFileName::SplitPath(c.path, c.dirOnly, parts));
    EXPECT_EQ(PartOf(c.path, parts.drive), c.drive);
    EXPECT_EQ(PartOf(c.path, parts.directory), c.directory);
    EXPECT_EQ(PartOf(c.path, parts.name), c.name);
    EXPECT_EQ(PartOf(c.path, parts.extension), c.extension);

    // The object must arrive at the same four parts as the static split, with a null pointer for
    // each absent one.
    const MFileName name(c.path, c.dirOnly);
    EXPECT_EQ(Part(name.GetDrive()), c.drive);
    EXPECT_EQ(Part(name.GetDirectory()), c.directory);
    EXPECT_EQ(Part(name.GetName()), c.name);
    EXPECT_EQ(Part(name.GetExtension()), c.extension);
  }
}

TEST(MFileName, SetPathRefusesNothingToSplitAndOverlongPaths) {
  MPathSplit parts;
  EXPECT_FALSE(MFileName::SplitPath(nullptr, false, parts));
  EXPECT_FALSE(MFileName::SplitPath("", false, parts));
  // A refused split leaves the parts absent, so a caller that reads them anyway finds nothing.
  EXPECT_FALSE(parts.drive.IsPresent() || parts.name.IsPresent());

  MFileName name("C:\\x.txt");
  // Refusing the new path also drops the old one: the name does not keep C:\x.txt but becomes
  // empty.
  EXPECT_FALSE(name.SetPath(nullptr, false));
  EXPECT_TRUE(name.IsEmpty());

  // 1 + 254 + 5 characters make the longest path accepted; one more d below gives 261 and is
  // refused.
  const std::string longest = "/" + std::string(254, 'd') + "/a.bc";  // 260 characters
  ASSERT_TRUE(name.SetPath(longest.c_str(), false));
  EXPECT_EQ(std::string(name.GetPath()), longest);
  const std::string tooLong = "/" + std::string(255, 'd') + "/a.bc";
  EXPECT_FALSE(name.SetPath(tooLong.c_str(), false));
  EXPECT_TRUE(name.IsEmpty());
}

TEST(MFileName, APathThatWouldOutgrowTheBufferIsBuiltEmpty) {
  // 1 + 250 + 1 gives a directory of 252 characters, which leaves room for a short file name but
  // not for a long one.
  const std::string directory = "/" + std::string(250, 'd') + "/";
  MFileName name(nullptr, directory.c_str(), "abcdefg", ".ext");
  EXPECT_STREQ(name.GetPath(), "");  // 252 + 7 + 4 characters
  // Only the built path is empty. The parts are still held, so the directory alone can be read in
  // full.
  EXPECT_EQ(std::strlen(name.GetDirectoryPath(true)), 252u);
  // A shorter name makes the same object usable again: 252 + 3 + 4 is 259.
  name.SetName("abc", 256);
  EXPECT_EQ(std::strlen(name.GetPath()), 259u);
  EXPECT_STREQ(name.GetNameWithExtension(), "abc.ext");
}

TEST(MFileName, GetPathBuildsANativePath) {
  // Backslashes turn into slashes, and a separator is put between a drive and a relative
  // directory, so D:sub becomes D:/sub. directoryKeep and directoryDrop are the directory with and
  // without its last separator; the root keeps its slash in both, as it would otherwise be empty.
  struct Case {
    const char* path;
    bool dirOnly;
    const char* full;
    const char* directoryKeep;
    const char* directoryDrop;
    const char* nameWithExtension;
  };
  const Case cases[] = {
      {"C:\\a\\b\\", false, "C:/a/b/", "C:/a/b/", "C:/a/b", ""},
      {"C:\\data\\head.ima", false, "C:/data/head.ima", "C:/data/", "C:/data", "head.ima"},
      {"sub\\file.txt", false, "sub/file.txt", "sub/", "sub", "file.txt"},
      {"D:sub\\file.txt", false, "D:/sub/file.txt", "D:/sub/", "D:/sub", "file.txt"},
      {"\\\\server\\share\\x.txt", false, "//server/share/x.txt", "//server/share/",
       "//server/share", "x.txt"},
      {"/home/u/.profile", false, "/home/u/.profile", "/home/u/", "/home/u", ".profile"},
      {"/", true, "/", "/", "/", ""},
      {"file", false, "file", "", "", "file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MFileName name(c.path, c.dirOnly);
    EXPECT_STREQ(name.GetPath(), c.full);
    EXPECT_STREQ(name.GetDirectoryPath(true), c.directoryKeep);
    EXPECT_STREQ(name.GetDirectoryPath(false), c.directoryDrop);
    EXPECT_STREQ(name.GetNameWithExtension(), c.nameWithExtension);
  }
}

TEST(MFileName, ConditionalSeparatorsJoinPartsSetOneByOne) {
  // None of the parts carries a separator or a dot, so the path shows what is added between them.
  MFileName name("D:", "dir", "name", "ext");
  EXPECT_STREQ(name.GetPath(), "D:/dir/name.ext");
  name.SetName(nullptr, 0);
  EXPECT_STREQ(name.GetPath(), "D:/dir/.ext");  // the extension alone still names a file
  // With neither name nor extension left, no separator follows the directory either.
  name.SetExtension(nullptr, 0);
  EXPECT_STREQ(name.GetPath(), "D:/dir");
}

TEST(MFileName, SettersCleanNamesAndExtensions) {
  MFileName name;
  // SetName takes the whole text as a name, so the dot is replaced by a blank just like the hash
  // sign. SetFileName below splits at the dot first and cleans the two halves separately.
  name.SetName("scan 1.ima#", 256);
  EXPECT_STREQ(name.GetName(), "scan 1 ima ");
  name.SetFileName("scan 1.ima#", 256, 256);
  EXPECT_STREQ(name.GetName(), "scan 1");
  EXPECT_STREQ(name.GetExtension(), ".ima ");
  name.SetFileName("other", 256, 256);
  EXPECT_STREQ(name.GetName(), "other");
  EXPECT_STREQ(name.GetExtension(), ".ima ");  // a text without dot keeps the extension
  // The limits count characters, and the one for the extension includes its dot: 3 leaves .gh from
  // .ghijk.
  name.SetFileName("abcdef.ghijk", 3, 3);
  EXPECT_STREQ(name.GetName(), "abc");
  EXPECT_STREQ(name.GetExtension(), ".gh");
  // A null text clears the whole object, unlike a text without a dot, which leaves the extension
  // alone.
  name.SetFileName(nullptr, 256, 256);
  EXPECT_TRUE(name.IsEmpty());

  // These marks are all allowed in a name and come through unchanged.
  name.SetName("&$%'-_@~!()?*Az09", 256);
  EXPECT_STREQ(name.GetName(), "&$%'-_@~!()?*Az09");
  // Each refused character becomes one blank, so the length stays the same: the byte 0xE9 and the
  // slash give two blanks, the colon and the backslash one each.
  name.SetName("a\xE9/b:c\\d", 256);
  EXPECT_STREQ(name.GetName(), "a  b c d");
  // An extension may contain further dots; only the slash is replaced.
  name.SetExtension(".t.x/", 256);
  EXPECT_STREQ(name.GetExtension(), ".t.x ");
  // An empty text makes the name present but empty, which differs from the null pointer an absent
  // name returns.
  name.SetName("", 256);
  EXPECT_STREQ(name.GetName(), "");
  EXPECT_FALSE(name.IsEmpty());
  name.SetPath("C:\\Ä\\x y#.z", false);  // parsing does not clean
  EXPECT_STREQ(name.GetName(), "x y#");
}

TEST(MFileName, CopiesAreDeepAndMovesKeepTheParts) {
  MFileName original("C:\\a\\b.c");
  MFileName copy(original);
  // The copy was taken before this change and must still answer b.
  original.SetName("z", 256);
  EXPECT_STREQ(copy.GetName(), "b");
  MFileName assigned;
  assigned = copy;
  // Assigning an object to itself must not clear the parts before they are read.
  assigned.Assign(assigned);
  EXPECT_STREQ(assigned.GetPath(), "C:/a/b.c");
  assigned = "x.y";
  EXPECT_STREQ(assigned.GetPath(), "x.y");
  MFileName moved(std::move(copy));
  // The source of a move is left empty, not merely unspecified, and the test relies on that.
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_STREQ(moved.GetPath(), "C:/a/b.c");
}

TEST(MFileName, StaysValidWhenItsBytesAreMoved) {
  // Raw storage for two objects, aligned as the type demands, so that one can be moved by copying
  // its bytes alone, without calling a constructor or telling the object.
  alignas(MFileName) unsigned char first[sizeof(MFileName)];
  alignas(MFileName) unsigned char second[sizeof(MFileName)];
  auto* name = new (first) MFileName("/data/head.ima");
  std::memcpy(second, first, sizeof first);
  // Clearing and destroying the first object must take nothing away from the bytes copied out, so
  // the parts cannot depend on memory that is released here.
  name->Clear();
  name->~MFileName();
  // Overwrites the old place, so a pointer still leading back into it would yield wrong characters
  // instead of passing by luck.
  std::memset(first, 0xCD, sizeof first);
  auto* moved = std::launder(reinterpret_cast<MFileName*>(second));
  EXPECT_STREQ(moved->GetPath(), "/data/head.ima");
  // Objects in raw storage are not destroyed by leaving the scope, so the destructor is called by
  // hand.
  moved->~MFileName();
}

TEST(MFileName, CompareSelectsPartsAndToleratesOneTrailingSeparator) {
  struct Case {
    const char* a;
    const char* b;
    // The flags choose which parts take part; with 0 nothing is compared and any two names are
    // equal. Case is ignored unless kCaseSensitive is added, and both kinds of slash count as the
    // same. One trailing separator makes no difference, but two do.
    uint32_t flags;
    bool equal;
    // Defaults to false, so only the rows about bare directories have to name it.
    bool dirOnly = false;
  };
  const Case cases[] = {
      {"\\a\\b\\x", "\\a\\b\\x", MFileName::kAllParts, true},
      {"\\a\\b\\", "\\a\\b", MFileName::kDirectory, true, true},
      {"\\a\\c\\", "\\a\\b", MFileName::kDirectory, false, true},
      {"\\a\\b\\\\", "\\a\\b", MFileName::kDirectory, false, true},
      {"C:\\A\\File.TXT", "c:/a/file.txt", MFileName::kAllParts, true},
      {"C:\\A\\File.TXT", "c:/a/file.txt", MFileName::kAllParts | MFileName::kCaseSensitive, false},
      {"C:\\a\\x.txt", "D:\\b\\x.txt", MFileName::kName | MFileName::kExtension, true},
      {"C:\\a\\x.txt", "D:\\b\\x.txt", MFileName::kDrive, false},
      {"C:\\a\\x", "C:\\a\\x.txt", MFileName::kExtension, false},  // one part absent
      {"x", "y", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const MFileName a(c.a, c.dirOnly), b(c.b, c.dirOnly);
    EXPECT_EQ(a.Compare(b, c.flags), c.equal);
    // Compared in both directions, since a missing part or an additional separator may be on
    // either side.
    EXPECT_EQ(b.Compare(a, c.flags), c.equal);
  }
  EXPECT_TRUE(MFileName("C:\\a\\x.t").IsSame(MFileName("c:\\A\\X.T")));
  EXPECT_TRUE(MFileName::ComparePart(nullptr, nullptr, 0));
  // Two absent parts are equal, while an absent part differs from any present one.
  EXPECT_FALSE(MFileName::ComparePart("a", nullptr, 0));
}

TEST(MFileName, WildcardsMatchTheCommonLength) {
  // Only the shorter of part and pattern is compared, without regard to case, so HE matches head
  // and HEAD matches he. A question mark stands for one character: sc?x fails on scan at the final
  // n. A null pattern asks for nothing. An absent extension is matched by .* but not by .x or by
  // an empty pattern.
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
    bool nameMatches;
    bool extensionMatches;
  };
  const Case cases[] = {
      {"a.txt", "*", ".*", true, true},
      {"a", "*", ".*", true, true},       // no extension: ".*" still matches
      {".txt", "*", ".t?t", true, true},  // no name: "*" matches
      {"x.tat", "X", ".t?t", true, true},
      {"x.tmp", "x", ".t?t", true, false},
      {"head.ima", "HE", ".IMA", true, true},  // agrees with the beginning of the part
      {"he.ima", "HEAD", ".im", true, true},   // the part agrees with the pattern's beginning
      {"scan.ima", "sc?x", ".*", false, true},
      {"a", "b", nullptr, false, true},
      {"a", nullptr, ".x", true, false},
      {"a", "", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MFileName name(c.path);
    EXPECT_EQ(name.MatchName(c.name), c.nameMatches);
    EXPECT_EQ(name.MatchExtension(c.extension), c.extensionMatches);
    // Match holds only when both halves do, so the expected value is worked out from the two
    // columns.
    EXPECT_EQ(name.Match(c.name, c.extension), c.nameMatches && c.extensionMatches);
  }
}

TEST(MFileName, MakeShortNameCutsAndReplaces) {
  // Up to eight characters stay, while a longer name is cut to seven, so abcdefghi becomes
  // abcdefg. In mode 0 the hyphen and the blank turn into underscores and the name ends at its
  // first dot; mode 2 leaves ab-c.d as it is.
  struct Case {
    const char* name;
    int32_t mode;
    const char* result;
  };
  const Case cases[] = {
      {"patient_name", 0, "patient"},
      {"ab-c.d", 0, "ab_c"},
      {"ab-c.d", 1, "ab_c"},
      {"ab-c.d", 2, "ab-c.d"},
      {"abcdefgh", 0, "abcdefgh"},
      {"abcdefghi", 5, "abcdefg"},
      {"a b", 0, "a_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed, not set: the setters would blank the dot this test needs.
    const std::string path = std::string("/x/") + c.name + ".e";
    // The added .e takes the role of the extension, so a dot inside the name stays part of the
    // name when the path is split.
    MFileName name(path.c_str());
    name.MakeShortName(c.mode);
    EXPECT_STREQ(name.GetName(), c.result);
  }
}

TEST(MFileName, ApplyRelativeResolvesDirectorySteps) {
  // Parts missing from the relative path are taken from the base: y keeps .txt, and a path ending
  // in a separator keeps file.txt. A leading separator replaces the directory but not the drive. A
  // new drive alone does not restart the directory, so D:sub still continues from a\b. Only the
  // steps . and .. are special; .x is an ordinary directory.
  struct Case {
    const char* base;
    const char* relative;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\a\\b\\file.txt", "..\\c\\x.dat", "C:/a/c/x.dat"},
      {"C:\\a\\b\\file.txt", ".\\d\\", "C:/a/b/d/file.txt"},
      {"C:\\a\\b\\file.txt", "y", "C:/a/b/y.txt"},
      {"C:\\a\\b\\file.txt", "\\root\\y.z", "C:/root/y.z"},
      {"C:\\a\\b\\file.txt", "D:sub\\", "D:/a/b/sub/file.txt"},
      {"C:\\a\\b\\file.txt", "..\\..\\..\\q\\z", "C:/z.txt"},  // nothing left to step back
      {"/a/b.c/f", "../g/h", "/a/g/h"},
      {"/a/b/f", ".x/./y/h", "/a/b/.x/y/h"},
      {"f.txt", "s/t/g", "s/t/g.txt"},  // relative to the current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
    MFileName name(c.base);
    name.ApplyRelative(MFileName(c.relative));
    EXPECT_STREQ(name.GetPath(), c.result);
  }
}

// --- File system ------------------------------------------------------------------------------

class MFileNameFiles : public ::testing::Test {
 protected:
  // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs without a
  // usable directory.
  void SetUp() override { ASSERT_TRUE(scratch_.IsValid()); }
  MFileName NameOf(const std::string& relative, bool dirOnly = false) const {
    // The name is a directory if relative ends in a slash or dirOnly is set. Otherwise the last
    // component is taken as a file name, whatever is on disk.
    return MFileName(scratch_.Path(relative).c_str(), dirOnly);
  }
  // GoogleTest creates a new fixture object for each test, so this member is constructed anew
  // every time.
  ScratchDirectory scratch_;
};

TEST_F(MFileNameFiles, ARelativePathWithAFolderStaysBelowTheCurrentDirectory) {
  std::filesystem::create_directory(scratch_.Path("sub"));
  scratch_.WriteFile("sub/x.img", "inside");
  // The current directory belongs to the whole process. It is saved here and restored before the
  // first assertion, because a failing ASSERT would return early and leave later tests in the
  // wrong place.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path(""));
  MBinaryFile file;
  const bool read = file.OpenRead(MFileName("sub\\x.img"));
  // Six characters are read into seven zeroed bytes, so the text is always terminated.
  char text[7] = {};
  const int32_t got = read ? file.Read8(text, 6) : 0;
  file.Close();
  // The forward slash is used for writing and the backslash for the check that follows; both have
  // to reach the same file in sub.
  const bool written = file.OpenWrite(MFileName("sub/y.img")) && file.WriteString("new");
  const bool closed = file.Close();
  const bool exists = MFileName("sub\\y.img").Exists();
  std::filesystem::current_path(previous);

  // The results were only collected above, and are judged now that the current directory is back.
  ASSERT_TRUE(read);
  EXPECT_EQ(got, 6);
  EXPECT_STREQ(text, "inside");
  EXPECT_TRUE(written && closed);
  EXPECT_TRUE(exists);
  EXPECT_EQ(scratch_.ReadFile("sub/y.img"), "new");
}

TEST_F(MFileNameFiles, ExistsAndGetFileSizeTellFilesFromDirectories) {
  scratch_.WriteFile("f.bin", "12345");
  std::filesystem::create_directory(scratch_.Path("d"));
  EXPECT_TRUE(NameOf("f.bin").Exists());
  EXPECT_EQ(NameOf("f.bin").GetFileSize(), 5);
  EXPECT_FALSE(NameOf("g.bin").Exists());
  // -1 marks a missing file, so it cannot be mistaken for an empty one, whose size is 0. A
  // directory gives -1 as well.
  EXPECT_EQ(NameOf("g.bin").GetFileSize(), -1);
  EXPECT_TRUE(NameOf("d/").Exists());
  // Without a trailing slash, only the flag makes this the name of a directory.
  EXPECT_TRUE(NameOf("d", true).Exists());
  EXPECT_FALSE(NameOf("d").Exists());  // a directory named like a file cannot be read
  EXPECT_EQ(NameOf("d/").GetFileSize(), -1);
  EXPECT_FALSE(NameOf("e/").Exists());
  EXPECT_FALSE(MFileName().Exists());
}

TEST_F(MFileNameFiles, RemoveReportsWhatHappened) {
  scratch_.WriteFile("f.bin", "x");
  EXPECT_TRUE(NameOf("f.bin").Remove());
  EXPECT_FALSE(scratch_.Exists("f.bin"));
  // Removing a file that is already gone counts as a failure.
  EXPECT_FALSE(NameOf("f.bin").Remove());

  // Two nested directories hold nothing else, while a also gets a file. Removing c therefore
  // empties b, which goes as well, and the clearing stops at a.
  std::filesystem::create_directories(scratch_.Path("a/b/c"));
  scratch_.WriteFile("a/keep", "x");
  EXPECT_TRUE(NameOf("a/b/c/").Remove());
  EXPECT_FALSE(scratch_.Exists("a/b"));  // the emptied parent goes too
  EXPECT_TRUE(scratch_.Exists("a/keep"));
  EXPECT_FALSE(NameOf("a/").Remove());  // not empty
  EXPECT_FALSE(NameOf("missing/").Remove());
}

TEST_F(MFileNameFiles, CreateDirectoriesMakesEveryLevel) {
  EXPECT_TRUE(NameOf("x/y/z/").CreateDirectories());
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("x/y/z")));
  EXPECT_TRUE(NameOf("x/y/z/").CreateDirectories());  // existing levels are no error
  // The flag turns w into a directory to be created; without it w would be a file name and only x
  // would be made.
  EXPECT_TRUE(NameOf("x/w", true).CreateDirectories());
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("x/w")));
  // With a file name present, only the directories leading to it are created, not the file.
  EXPECT_TRUE(NameOf("p/q/file.txt").CreateDirectories());
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path("p/q")));
  EXPECT_FALSE(scratch_.Exists("p/q/file.txt"));

  scratch_.WriteFile("plain", "x");
  // A plain file stands where a directory is needed, so the levels below cannot be made.
  EXPECT_FALSE(NameOf("plain/sub/").CreateDirectories());
  // The reason is the system's text for the first level refused, not for the levels below it.
  MString error;
  EXPECT_FALSE(NameOf("plain/sub/deeper/").CreateDirectories(&error));
  // Making plain itself fails because the name exists. Trying the level below it would report that
  // plain is not a directory, and that later text must not replace the first.
  EXPECT_STREQ(error, std::strerror(EEXIST));
}

TEST_F(MFileNameFiles, CopyFromReplacesTheTargetOnlyWithACompleteCopy) {
  const std::string data(200000, 'k');
  scratch_.WriteFile("src.bin", data);
  // The target already exists with other content, so a successful copy has to replace it
  // completely.
  scratch_.WriteFile("dst.bin", "old");
  EXPECT_TRUE(NameOf("dst.bin").CopyFrom(NameOf("src.bin")));
  EXPECT_EQ(scratch_.ReadFile("dst.bin"), data);

  // Names are compared without regard to case, so this counts as copying a file onto itself. It
  // succeeds without reading anything, even where no file SRC.BIN exists.
  EXPECT_TRUE(NameOf("src.bin").CopyFrom(NameOf("SRC.BIN")));  // the same name: nothing to do
  EXPECT_EQ(scratch_.ReadFile("src.bin"), data);
  // Two spellings of one file: the copy goes through a fresh file, so nothing is lost.
  EXPECT_TRUE(NameOf("./src.bin").CopyFrom(NameOf("src.bin")));
  EXPECT_EQ(scratch_.ReadFile("src.bin"), data);

  EXPECT_FALSE(NameOf("dst.bin").CopyFrom(NameOf("missing.bin")));
  // A missing source must not cost the target its content.
  EXPECT_EQ(scratch_.ReadFile("dst.bin"), data);
  // The target's directory is not created on the way; the copy simply fails.
  EXPECT_FALSE(NameOf("nodir/dst.bin").CopyFrom(NameOf("src.bin")));

  // Only the two files remain: no temporary file is left behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path(""))) {
    (void)entry;
    ++entries;
  }
  // The entries are src.bin and dst.bin. Counting after the failed copies shows that those cleaned
  // up as well.
  EXPECT_EQ(entries, 2);
}

TEST_F(MFileNameFiles, MakeTempNameCreatesEachNameExclusively) {
  MFileName name;
  // The result is the number after the one used, ready for the next call: starting at 1 makes
  // number 1 and returns 2. Null for the prefix and the extension gives ~qor and .tmp.
  EXPECT_EQ(name.MakeTempName(scratch_.Path("").c_str(), nullptr, nullptr, 1), 2);
  EXPECT_EQ(std::string(name.GetPath()), scratch_.Path("~qor1.tmp"));
  EXPECT_TRUE(scratch_.Exists("~qor1.tmp"));
  // The file is really created, with no content, which is what reserves the name.
  EXPECT_EQ(name.GetFileSize(), 0);

  // The file made above now takes number 1, and so does a file that was there already.
  scratch_.WriteFile("~qor2.tmp", "taken");
  // Starting again at 1, the search passes 1 and 2, makes 3 and returns 4.
  EXPECT_EQ(name.MakeTempName(scratch_.Path("").c_str(), nullptr, nullptr, 1), 4);
  EXPECT_EQ(std::string(name.GetNameWithExtension()), "~qor3.tmp");
  // A number that is taken is skipped, and the file there keeps its content.
  EXPECT_EQ(scratch_.ReadFile("~qor2.tmp"), "taken");

  EXPECT_EQ(name.MakeTempName(scratch_.Path("").c_str(), "~qortag", ".bak", 7), 8);
  EXPECT_EQ(std::string(name.GetNameWithExtension()), "~qortag7.bak");
  // 65535 is the largest number the 16-bit result can hold, so this start is the last that can
  // return its successor without wrapping.
  EXPECT_EQ(name.MakeTempName(scratch_.Path("").c_str(), "my mask", ".3dd", 65534), 65535);
  EXPECT_EQ(std::string(name.GetNameWithExtension()), "my mask65534.3dd");
}

TEST_F(MFileNameFiles, TheSharedCounterMovesPastEachNameMade) {
  MFileName first, second;
  // The counter is shared within the process and other calls may have moved it, so its start is
  // unknown. The expected names are worked out from the returned value.
  const uint16_t next =
      first.MakeTempName(scratch_.Path("").c_str(), nullptr, nullptr, MFileName::kSharedCounter);
  // The sums are done in int, so the cast brings them back to 16 bits and the comparison also
  // holds when the counter passes from 65535 to 0.
  EXPECT_EQ(
      second.MakeTempName(scratch_.Path("").c_str(), nullptr, nullptr, MFileName::kSharedCounter),
      static_cast<uint16_t>(next + 1));
  EXPECT_EQ(std::string(first.GetNameWithExtension()),
            "~qor" + std::to_string(static_cast<uint16_t>(next - 1)) + ".tmp");
  EXPECT_EQ(std::string(second.GetNameWithExtension()), "~qor" + std::to_string(next) + ".tmp");
  EXPECT_TRUE(first.Exists());
  EXPECT_TRUE(second.Exists());
}

TEST_F(MFileNameFiles, MakeTempNameUsesTheTemporaryDirectoryWhenNoneIsGiven) {
  const char* previous = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer getenv returned. After that, the
  // pointer serves only to tell whether the variable was set.
  const std::string saved = previous ? previous : "";
  // The last argument allows an existing value to be replaced.
  setenv("TMPDIR", scratch_.Path("").c_str(), 1);
  MFileName name;
  name.MakeTempName(nullptr, nullptr, nullptr, 5);
  // A variable that was absent has to be removed again, since an empty TMPDIR is not the same as
  // none. This happens before the checks so that later tests see the old environment.
  if (previous)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(std::string(name.GetPath()), scratch_.Path("~qor5.tmp"));
  EXPECT_TRUE(scratch_.Exists("~qor5.tmp"));
}

TEST_F(MFileNameFiles, MakeTempNameInAMissingDirectoryKeepsTheNameUncreated) {
  MFileName name;
  // No file can be made here, yet the call returns the next number and keeps the name it tried.
  // Callers learn about the failure only by asking whether the file exists.
  EXPECT_EQ(name.MakeTempName(scratch_.Path("none/").c_str(), nullptr, nullptr, 9), 10);
  EXPECT_EQ(std::string(name.GetPath()), scratch_.Path("none/~qor9.tmp"));
  EXPECT_FALSE(name.Exists());
}

TEST(MFileName, SetsItselfFromTheProgramAndTheCurrentDirectory) {
  MFileName program;
  ASSERT_TRUE(program.SetFromProgramPath());
  // Ties the test to the name of its executable: renaming the test program means changing this
  // text too.
  EXPECT_STREQ(program.GetName(), "foundation_tests");
  EXPECT_TRUE(program.Exists());

  MFileName current;
  ASSERT_TRUE(current.SetFromCurrentDirectory());
  // The current directory is taken as a directory as a whole, so its last component is not
  // mistaken for a file name.
  EXPECT_EQ(current.GetName(), nullptr);
  // The form without a trailing separator is needed, because std::filesystem treats a path ending
  // in a slash as different from the same path without it.
  EXPECT_EQ(std::filesystem::path(current.GetDirectoryPath(false)),
            std::filesystem::current_path());
}

}  // namespace
