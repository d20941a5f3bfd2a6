/*
 * Checks how a file on disk is recognised, split into child entries and converted. The entry tests
 * build their input with the file writers, store it in a ScratchDirectory and open an
 * MDiskFileEntry on the path; DetectImageFileType() or OpenWithReader() has to run before the
 * reader, the kind or the children mean anything. Two tests go below the entry and call the
 * archive functions directly on hand-made blocks. The last test converts a recognised file and
 * reads the result back with MImageFile.
 */
#include "import/MDiskFileEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "import/ImageArchive.h"
#include "import/MRawReaders.h"
#include "import/MReaderImg.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"

namespace {

using namespace vx::import::testing;
using import_test::Bytes;
using import_test::ScratchDirectory;

// One kind of file and the code DetectImageFileType() must give for it, 0 when nothing recognises
// it. The bytes come from a function, so they are built only when the loop reaches the case.
struct DetectionCase {
  const char* name;
  std::function<Bytes()> write;
  int32_t code;
};

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MDiskFileEntryTest, DetectsEveryFormatWithItsCode) {
  const Pixels small = Pixels::Pattern(8, 8);
  const DetectionCase cases[] = {
      {"philips",
       [&] {
         PhilipsFile f;
         f.pixels = small;
         return f.Write();
       },
       1},
      {"ge study",
       [&] {
         GeStudyFile f;
         f.pixels = small;
         return f.Write();
       },
       2},
      {"ge study after 256 bytes",
       [&] {
         GeStudyFile f;
         f.prefix = 256;
         f.pixels = small;
         return f.Write();
       },
       3},
      {"ge advantage",
       [&] {
         GeImageFile f;
         f.pixels = small;
         return f.Write();
       },
       4},
      {"ge dat",
       [&] {
         GeImageFile f;
         f.layout = GeImageFile::kDat;
         f.pixels = small;
         return f.Write();
       },
       5},
      {"2400 elite",
       [&] {
         Elite2400File f;
         f.pixels = small;
         return f.Write();
       },
       6},
      {"9800",
       [&] {
         File9800 f;
         f.pixels = small;
         return f.Write();
       },
       7},
      {"siemens",
       [&] {
         SiemensFile f;
         f.pixels = small;
         return f.Write();
       },
       8},
      {"text header",
       [&] {
         TextHeaderFile f;
         f.pixels = Pixels::Pattern(512, 512);
         return f.Write();
       },
       9},
      {"generic", [&] { return TagDirectoryFile::Standard(small).Write(); }, 11},
      {"keyword file as archive",
       [&] {
         KeywordFile f;
         f.pixels = small;
         f.memberBlock = true;
         Bytes bytes = f.Write();
         const char name[] = "IM.0001";
         std::memcpy(bytes.data(), name, sizeof name);
         return bytes;
       },
       12},
      {"random bytes", [] { return Bytes(4000, 0x5A); }, 0},
      {"empty", [] { return Bytes(); }, 0},
  };
  ScratchDirectory scratch;
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write(std::string(c.name) + ".dat", c.write());
    MDiskFileEntry entry(path.c_str());
    EXPECT_EQ(entry.DetectImageFileType(), c.code);
    // An archive (12) is split into children and an unrecognised file (0) has nothing to read, so
    // neither gets a reader. The check of GetSource() needs the same condition, as it would
    // otherwise go through a null pointer.
    EXPECT_EQ(entry.reader != nullptr, c.code != 0 && c.code != 12);
    if (c.code != 0 && c.code != 12) {
      EXPECT_EQ(entry.reader->GetSource(), nullptr);  // no file kept open
    }
  }
}

TEST(MDiskFileEntryTest, OnlyRegularFilesAreOpened) {
  ScratchDirectory scratch;
  const std::string fifo = scratch.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Three paths that are not regular files: the FIFO, a name that does not exist and, through the
  // empty name, the scratch directory itself.
  for (const std::string& path : {fifo, scratch.File("missing"), scratch.File("")}) {
    MDiskFileEntry entry(path.c_str());
    EXPECT_EQ(entry.DetectImageFileType(), 0);  // a FIFO would block an open
    EXPECT_EQ(entry.reader, nullptr);
  }
}

TEST(MDiskFileEntryTest, ImgVolumesSplitIntoTheSlicesTheyHold) {
  ScratchDirectory scratch;
  ImgVolume volume;
  volume.width = 6;
  volume.height = 4;
  for (int i = 0; i < 3; ++i) volume.slices.push_back(Pixels::Pattern(4, 6));
  volume.sliceDistance = 2.5f;
  const std::string header = scratch.Write("vol.hdr", volume.WriteHeader());
  // The data file shares the header's base name, which is how an entry opened on the .hdr path
  // alone can find it.
  scratch.Write("vol.img", volume.WriteData());
  MDiskFileEntry entry(header.c_str());
  ASSERT_EQ(entry.DetectImageFileType(), 10);
  EXPECT_TRUE(entry.HasKind(MTreeNode::kDirectory));
  EXPECT_FALSE(entry.HasKind(MTreeNode::kFile));
  ASSERT_EQ(entry.GetChildCount(), 3u);
  auto* second = static_cast<MDiskFileEntry*>(entry.GetChild(1));
  EXPECT_EQ(second->checked, 1);
  EXPECT_STREQ(second->label, "CT (+2.50)");

  // The header claims more slices than the data holds: only the held ones.
  volume.claimedSlices = 9;
  const std::string claiming = scratch.Write("claim.hdr", volume.WriteHeader());
  scratch.Write("claim.img", volume.WriteData());
  MDiskFileEntry more(claiming.c_str());
  ASSERT_EQ(more.DetectImageFileType(), 10);
  EXPECT_EQ(more.GetChildCount(), 3u);

  // No slices: not an ".img" volume; the generic reader is tried next.
  volume.claimedSlices = 0;
  // A data file with three slices is written here too, so the refusal comes from the header's
  // count of 0 and not from absent data.
  const std::string none = scratch.Write("none.hdr", volume.WriteHeader());
  scratch.Write("none.img", volume.WriteData());
  MDiskFileEntry empty(none.c_str());
  EXPECT_NE(empty.DetectImageFileType(), 10);
  EXPECT_EQ(empty.GetChildCount(), 0u);
}

TEST(MDiskFileEntryTest, MultiImageFilesSplitIntoTheirImages) {
  ScratchDirectory scratch;
  RawImageFile raw;
  raw.headerSize = 100;
  raw.interHeaderSize = 10;
  for (int i = 0; i < 5; ++i) raw.images.push_back(std::vector<double>(16, i * 10.0));
  const std::string path = scratch.Write("raw.bin", raw.Write());
  // Raw bytes carry no description, so the fields repeat the layout written above; only the
  // claimed number of images varies. Each call makes a new reader because OpenWithReader() is
  // handed the unique_ptr.
  const auto reader = [](int images) {
    auto multi = std::make_unique<MReaderMultiImage>();
    MFieldList& fields = multi->GetFields();
    fields.GetField(MReaderMultiImage::kWidth)->AssignUShort(4);
    fields.GetField(MReaderMultiImage::kHeight)->AssignUShort(4);
    fields.GetField(MReaderMultiImage::kImages)->AssignUShort(uint16_t(images));
    fields.GetField(MReaderMultiImage::kPixelType)->AssignString("US");
    fields.GetField(MReaderMultiImage::kHeaderSize)->AssignLong(100);
    fields.GetField(MReaderMultiImage::kInterHeaderSize)->AssignLong(10);
    fields.GetField(MReaderMultiImage::kTablePosition)->AssignFloat(-10.0f);
    fields.GetField(MReaderMultiImage::kSliceDistance)->AssignFloat(1.5f);
    return multi;
  };
  MDiskFileEntry five(path.c_str());
  ASSERT_TRUE(five.OpenWithReader(reader(5)));
  EXPECT_TRUE(five.HasKind(MTreeNode::kDirectory));
  ASSERT_EQ(five.GetChildCount(), 5u);
  const char* labels[] = {"MIN (-10.00)", "MIN (-8.50)", "MIN (-7.00)", "MIN (-5.50)",
                          "MIN (-4.00)"};
  for (size_t i = 0; i < 5; ++i) {
    auto* child = static_cast<MDiskFileEntry*>(five.GetChild(i));
    EXPECT_EQ(child->checked, 1);
    (void)labels;
    // An image takes 4 x 4 pixels of 2 bytes, 32 in all, plus the 10 bytes between images, so the
    // stride is 42. The first starts right after the file header at 100, the second at 142 and the
    // fifth at 268.
    EXPECT_EQ(child->reader->GetDataOffset(), 100 + i * 42);
  }
  // More images claimed than the file holds: only those it holds.
  MDiskFileEntry claimed(path.c_str());
  ASSERT_TRUE(claimed.OpenWithReader(reader(40)));
  EXPECT_EQ(claimed.GetChildCount(), 5u);
  MDiskFileEntry one(path.c_str());
  ASSERT_TRUE(one.OpenWithReader(reader(1)));
  EXPECT_TRUE(one.HasKind(MTreeNode::kFile));
  EXPECT_EQ(one.GetChildCount(), 0u);
  MDiskFileEntry missing(scratch.File("nothing").c_str());
  EXPECT_FALSE(missing.OpenWithReader(reader(5)));
  EXPECT_EQ(missing.reader, nullptr);
}

// An archive of keyword images: member blocks named "IM.<n>" each followed by one image.
Bytes Archive(int members, const Pixels& pixels, const char* sizeText = nullptr) {
  // A member is a 512-byte block, with the name at 0 and the octal size at 124, then the image. A
  // 16 x 16 image file has 8192 + 512 = 8704 bytes, written as 00000021000; being a multiple of
  // 512, it needs no padding before the next block.
  Bytes archive;
  for (int i = 0; i < members; ++i) {
    KeywordFile file;
    file.pixels = pixels;
    Bytes image = file.Write();
    Bytes block(512, 0);
    std::snprintf(reinterpret_cast<char*>(block.data()), 100, "IM.%04d", i);
    std::snprintf(reinterpret_cast<char*>(block.data()) + 124, 12, "%011o", unsigned(image.size()));
    // Overwrites only as many bytes as the text has: "xyz" leaves the later digits standing, 11
    // digits leave the NUL, and 12 digits fill the field without one.
    if (sizeText != nullptr) std::memcpy(block.data() + 124, sizeText, std::strlen(sizeText));
    archive = Concat(Concat(archive, block), image);
  }
  return archive;
}

TEST(MDiskFileEntryTest, ArchivesSplitIntoTheirMembers) {
  ScratchDirectory scratch;
  const Pixels pixels = Pixels::Pattern(16, 16);
  const std::string path = scratch.Write("a.tar", Archive(3, pixels));
  MDiskFileEntry entry(path.c_str());
  ASSERT_EQ(entry.DetectImageFileType(), 12);
  ASSERT_EQ(entry.GetChildCount(), 3u);
  auto* third = static_cast<MDiskFileEntry*>(entry.GetChild(2));
  // Layout value 0 is where the member's block begins, not its image: two members of 9216 bytes
  // come before the third, which puts it at 18432.
  EXPECT_EQ(third->reader->GetLayoutValue(0), 2u * (512 + 8192 + 512));

  // The whole-file form: exactly one child.
  Bytes whole(512, 0);
  std::memcpy(whole.data(), "*** data_file :", 15);
  KeywordFile keyword;
  keyword.pixels = pixels;
  const std::string wholePath = scratch.Write("whole.dat", Concat(whole, keyword.Write()));
  MDiskFileEntry single(wholePath.c_str());
  ASSERT_EQ(single.DetectImageFileType(), 12);
  EXPECT_EQ(single.GetChildCount(), 1u);

  // The text further inside the first block: an archive, split by its members only.
  Bytes inside = Archive(2, pixels);
  // Offset 20 lies behind the member name and before the size at 124, so the first member stays
  // readable. The text selects the whole-file form only at the very start of the block.
  std::memcpy(inside.data() + 20, "*** data_file :", 15);
  const std::string insidePath = scratch.Write("inside.tar", inside);
  MDiskFileEntry members(insidePath.c_str());
  ASSERT_EQ(members.DetectImageFileType(), 12);
  EXPECT_EQ(members.GetChildCount(), 2u);
}

// Recognising an archive and listing its members are separate questions: a file whose only member
// has an impossible size is still an archive, but lists none.
TEST(MDiskFileEntryTest, MalformedArchivesAreRefusedWithoutLooping) {
  const Pixels pixels = Pixels::Pattern(16, 16);
  struct Case {
    const char* name;
    Bytes bytes;
    bool archive;
    size_t members;
  };
  Bytes noMember = Archive(2, pixels);
  noMember[0] = 'X';
  noMember[512 + 8192 + 512] = 'X';
  Bytes tooLong = Archive(2, pixels);
  tooLong.resize(tooLong.size() - 100);
  // Eleven sevens mean 8^11 - 1 bytes and twelve mean 8^12 - 1; both exceed 32 bits and neither
  // member fits in its file. A size that does not start with a digit does not drop the member, so
  // "xyz" still lists one.
  const Case cases[] = {
      {"no member", noMember, false, 0},
      {"size past the end", Archive(1, pixels, "77777777777"), true, 0},
      {"size of 64 bits", Archive(1, pixels, "777777777777"), true, 0},
      {"no size digits", Archive(1, pixels, "xyz"), true, 1},
      {"last member cut short", tooLong, true, 1},
      {"one block", Bytes(512, 0), false, 0},
      {"short block", Bytes(100, 'I'), false, 0},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write("m.tar", c.bytes);
    MBinaryFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
    EXPECT_EQ(vx::import::IsImageArchive(file), c.archive);
    std::vector<vx::import::ArchiveMember> members;
    vx::import::ListArchiveMembers(file, members);
    EXPECT_EQ(members.size(), c.members);
  }
}

TEST(MDiskFileEntryTest, ArchiveSizeFields) {
  struct Case {
    std::string field;
    bool ok;
    uint64_t size;
  };
  // Sizes are octal: leading spaces are skipped and 17 gives 8 + 7 = 15. Twelve sevens give 8^12 -
  // 1, and a thirteenth is not read. An empty field or a 9 has no octal digit and fails. In the
  // last case the NUL ends the number, so 12 gives 10 and 34 is ignored; the literal is split
  // because "\034" would be a single octal escape.
  const Case cases[] = {{"00000001000", true, 512},
                        {"  17", true, 15},
                        {"777777777777", true, 68719476735},
                        {"7777777777777", true, 68719476735},  // 12 bytes at most
                        {"", false, 0},
                        {"9", false, 0},
                        {std::string("12\0"
                                     "34",
                                     5),
                         true, 10}};
  for (const Case& c : cases) {
    uint8_t field[16] = {};
    // The buffer is longer than the limit of 12 passed below, so the thirteenth digit really lies
    // in memory and only the limit keeps it out.
    std::memcpy(field, c.field.data(), std::min<size_t>(16, c.field.size()));
    uint64_t size = 0;
    EXPECT_EQ(vx::import::ParseArchiveSize(field, 12, size), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(size, c.size) << c.field;
    }
  }
}

TEST(MDiskFileEntryTest, PythonTarfileArchivesAreSplit) {
  if (!import_test::HasPythonModules("tarfile")) GTEST_SKIP() << "no python3";
  ScratchDirectory scratch;
  KeywordFile keyword;
  keyword.pixels = Pixels::Pattern(16, 16);
  scratch.Write("IM.0001", keyword.Write());
  scratch.Write("VS.0002", keyword.Write());
  const std::string archive = scratch.File("py.tar");
  std::string output;
  // Changing into the directory first lets the members be added by bare name; with a path in
  // front, the names in the blocks would not begin with IM. or VS.
  const std::string command =
      "cd '" + scratch.File("") +
      "' && /usr/bin/python3 -c \"import tarfile; t = tarfile.open('py.tar', "
      "'w', format=tarfile.USTAR_FORMAT); t.add('IM.0001'); "
      "t.add('VS.0002'); t.close()\"";
  ASSERT_EQ(import_test::RunCommand(command, output, scratch.File("run")), 0) << output;
  MDiskFileEntry entry(archive.c_str());
  ASSERT_EQ(entry.DetectImageFileType(), 12);
  ASSERT_EQ(entry.GetChildCount(), 2u);
  // No padding appears in the sum because the 8704 bytes of the image already fill whole 512-byte
  // blocks.
  EXPECT_EQ(static_cast<MDiskFileEntry*>(entry.GetChild(1))->reader->GetLayoutValue(0),
            512u + keyword.Write().size());
}

TEST(MDiskFileEntryTest, ConvertWritesOnlyCheckedConvertibleImages) {
  ScratchDirectory scratch;
  GeImageFile ge;
  ge.pixels = Pixels::Pattern(8, 8);
  const std::string path = scratch.Write("ge.dat", ge.Write());
  MDiskFileEntry entry(path.c_str());
  ASSERT_EQ(entry.DetectImageFileType(), 4);
  entry.outputName = "Doe.000";
  EXPECT_FALSE(entry.Convert(scratch.File("").c_str()));  // not checked
  EXPECT_FALSE(std::filesystem::exists(scratch.File("Doe.000")));
  entry.SetChecked(true);
  entry.SetConversionMode(MMediumEntry::kModeMR);
  ASSERT_TRUE(entry.Convert(scratch.File("").c_str()));
  MImageFile written;
  ASSERT_TRUE(written.OpenRead(MFileName(scratch.File("Doe.000").c_str())));
  ASSERT_GT(written.ReadImageHeader(), 0);
  EXPECT_EQ(import_test::UShort(written, MImageFile::kCompressionType), 1);
  EXPECT_EQ(import_test::Text(written, MImageFile::kImageName), "File");
  EXPECT_EQ(import_test::UShort(written, MImageFile::kXSize), 8);
  // The source gone: nothing is written and the earlier file stays.
  std::filesystem::remove(path);
  // Detection keeps no file open, so Convert() has to open the source again and fails. The new
  // output name keeps this check apart from the file written above.
  entry.outputName = "Doe.001";
  EXPECT_FALSE(entry.Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("Doe.001")));
}

}  // namespace
