// The rules of the Organize Images dialog on a directory fixture: the project's images and the
// directory's files listed (two image sizes, a FIFO and a subdirectory among them), the marks
// and their question, Apply, and the project written afterwards read back in the new order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "project/OrganizeImagesModel.h"
#include "project/tests/ProjectFixtures.h"

namespace {

using project_test::ImageSpec;
using project_test::ScratchDirectory;
using project_test::WriteImageFile;

// The model is given the project once in SetUp, and the tests then scan, mark and apply through
// the model alone. The fixture's own project_ stays available to show what the model leaves
// untouched.
class OrganizeImagesModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the images are added, so that boxes shown during the setup are caught as
    // well.
    previous_ = vx::platform::SetMessageBoxSink(&boxes_);
    // The project: positions 0 and 2; the directory besides: positions 2 and 4 of the same
    // series, one of another size, a file that is no image, a FIFO and a subdirectory.
    WriteImageFile(dir_.Path("p0.img"), {.position = 0.0f});
    WriteImageFile(dir_.Path("p2.img"), {.position = 2.0f});
    WriteImageFile(dir_.Path("d2.img"), {.position = 2.0f});
    WriteImageFile(dir_.Path("d4.img"), {.position = 4.0f});
    WriteImageFile(dir_.Path("big.img"), {.position = 6.0f, .rows = 8, .columns = 12});
    // The text begins with the image tag, so recognising a file by its tag alone would list it.
    dir_.Write("notes.txt", "QUORVANDEEL_IMAGE_FILE but no header");
    // Opening a FIFO for reading blocks until a writer appears. A scan that opened this entry like
    // a file would hang the test.
    ASSERT_EQ(::mkfifo(dir_.Path("pipe.img").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.Path("sub.img"));
    project_.GetPath() = dir_.Path("p.vpj").c_str();
    ASSERT_TRUE(project_.AddImageFile(dir_.Name("p0.img")));
    ASSERT_TRUE(project_.AddImageFile(dir_.Name("p2.img")));
    // Comes last, because the model takes its first records from the images that the project holds
    // at this point.
    model_.SetProject(project_);
  }
  // The sink is a member of the fixture, so the previous one must be back before the fixture is
  // destroyed.
  void TearDown() override { vx::platform::SetMessageBoxSink(previous_); }

  // The names of the listed records with their marks: "+" in the project, "a"/"r" to be added
  // or removed.
  std::vector<std::string> Listing() const {
    std::vector<std::string> out;
    for (const ImageRecord& r : model_.GetRecords())
      out.push_back(std::string(r.file.GetNameWithExtension()) + (r.inProject ? "+" : "") +
                    (r.change == ImageRecord::kAdd      ? "a"
                     : r.change == ImageRecord::kRemove ? "r"
                                                        : ""));
    return out;
  }
  // Looked up anew for each mark, since a scan can change the positions. An unlisted name gives
  // -1, which becomes a huge index once cast to uint32_t.
  int IndexOf(const char* name) const {
    for (size_t k = 0; k < model_.GetRecords().size(); ++k)
      if (std::string(model_.GetRecords()[k].file.GetNameWithExtension()) == name) return int(k);
    return -1;
  }

  ScratchDirectory dir_;
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::MessageBoxSink* previous_ = nullptr;
  MProjectData project_;
  OrganizeImagesModel model_;
};

TEST_F(OrganizeImagesModelTest, ListsTheProjectAndTheDirectorysRegularImageFiles) {
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.img+"}));
  EXPECT_EQ(model_.GetProjectKey().xSize, 10);
  // With true, only files that fit the project's image size are listed. The project's own files
  // lie in this directory too but are not listed a second time.
  model_.ScanDirectory(dir_.Directory().c_str(), true);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.img+", "d2.img", "d4.img"}))
      << "the FIFO, the folder, the text and the other size are not listed";
  // A new scan replaces the files found by the last one. The directory's files follow the
  // project's in name order, so big.img comes before d2.img.
  model_.ScanDirectory(dir_.Directory().c_str(), false);
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"p0.img+", "p2.img+", "big.img", "d2.img", "d4.img"}));
  // The other size is listed but cannot be added.
  EXPECT_FALSE(model_.Add(uint32_t(IndexOf("big.img"))));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            "The image file big.img cannot be added to the project.\nIt is not compatible with "
            "the images already in the project.");
  // The refusal is a plain message and not the question about changing the project, so it does not
  // count as consent.
  EXPECT_FALSE(model_.IsConfirmed());
}

// The question comes with the first mark. After No it is asked again at the next mark, after Yes
// no more.
TEST_F(OrganizeImagesModelTest, MarksAskOnceAndApplyWritesTheNewOrder) {
  model_.ScanDirectory(dir_.Directory().c_str(), true);
  // Declined: nothing marked.
  boxes_.Answer(IDNO);
  EXPECT_FALSE(model_.Add(uint32_t(IndexOf("d4.img"))));
  EXPECT_FALSE(model_.IsConfirmed());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.img+", "d2.img", "d4.img"}));
  // Agreed once: d2 takes p2's position, d4 comes and goes again.
  boxes_.Answer(IDYES);
  // d2.img and p2.img both lie at position 2, so adding the one marks the other for removal.
  EXPECT_TRUE(model_.Add(uint32_t(IndexOf("d2.img"))));
  EXPECT_TRUE(model_.Add(uint32_t(IndexOf("d4.img"))));
  // Removing a file that was only marked to be added takes the mark off and leaves it listed as a
  // plain directory file.
  EXPECT_TRUE(model_.Remove(uint32_t(IndexOf("d4.img"))));
  // The first box is the declined question and the second the agreed one. The two marks after it
  // brought no further box.
  EXPECT_EQ(boxes_.Boxes().size(), 2u) << "one question";
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.imgr", "d2.img+a", "d4.img"}));
  // Browsing again drops the unmarked file and keeps the marked ones.
  model_.ScanDirectory(dir_.Path("sub.img").c_str(), true);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.imgr", "d2.img+a"}));

  ASSERT_TRUE(model_.Apply());
  // Apply changes only the project inside the model. Nothing reaches the disk before the Write
  // below.
  MProjectData& changed = model_.GetProject();
  ASSERT_TRUE(changed.Write());
  MProjectData read;
  ASSERT_TRUE(read.Read(dir_.Name("p.vpj")));
  std::vector<std::string> names;
  for (const MString& name : read.ImageFiles()) names.push_back(name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"p0.img", "d2.img"}));
  EXPECT_EQ(project_.ImageFiles().size(), 2u) << "the document's record is left alone";
  EXPECT_STREQ(project_.ImageFiles()[1].c_str(), "p2.img");
}

TEST_F(OrganizeImagesModelTest, AnApplyThatLeavesNoImageIsRefused) {
  // One answer is enough for both removals, as the first Yes covers the second mark.
  boxes_.Answer(IDYES);
  EXPECT_TRUE(model_.Remove(0));
  EXPECT_TRUE(model_.Remove(1));
  EXPECT_FALSE(model_.Apply());
  EXPECT_EQ(boxes_.Boxes().back().text, "The project must keep at least one image file.");
  // The refused Apply must leave the list whole, not stop after the first of the two removals.
  EXPECT_EQ(model_.GetProject().ImageFiles().size(), 2u);
}

TEST_F(OrganizeImagesModelTest, MalformedImageFilesAreNotListed) {
  const std::string header = "QUORVANDEEL_IMAGE_FILE";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty.img", ""},
      {"tag.img", header},
      {"cut.img", header + " 1.3\nX_SIZE ushort 10\n"},
      {"nul.img", std::string(200, '\0')},
  };
  // A directory apart from the fixture's, so that its valid images cannot appear in the listing at
  // the end.
  ScratchDirectory other("_bad");
  for (const Case& c : cases) other.Write(c.name, c.bytes);
  // A header whose width is 0: a written image with its X_SIZE digits replaced, the header's
  // length kept.
  WriteImageFile(other.Path("zero.img"), {.position = 1.0f});
  std::string bytes = other.Read("zero.img");
  size_t at = bytes.find("X_SIZE");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the key, so it finds the first digit of that key's value and not one from
  // an earlier line.
  at = bytes.find_first_of("0123456789", at);
  const size_t end = bytes.find_first_not_of("0123456789", at);
  // Blanks fill the place of the lost digits: a width of 10 becomes a blank and 0. What follows
  // the number keeps its offset, and the width is the only thing wrong.
  bytes.replace(at, end - at, std::string(end - at - 1, ' ') + "0");
  other.Write("zero.img", bytes);
  ImageRecord record;
  for (const Case& c : cases) EXPECT_FALSE(record.Read(other.Name(c.name))) << c.name;
  EXPECT_FALSE(record.Read(other.Name("zero.img")));
  // Scanning with false leaves the size comparison out, so the files must be dropped because they
  // cannot be read.
  model_.ScanDirectory(other.Directory().c_str(), false);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p0.img+", "p2.img+"}));
}

TEST_F(OrganizeImagesModelTest, TheStatusLineCountsTheProjectAndTheDirectory) {
  model_.ScanDirectory(dir_.Directory().c_str(), true);
  // The directory is shown in lower case. The two compatible files are d2.img and d4.img.
  MString text = model_.StatusText("/TMP/Scans", true);
  EXPECT_STREQ(text.c_str(), "2 image files in project. 2 compatible image files in /tmp/scans.");
  text = model_.StatusText("/tmp/%s%n", false);
  EXPECT_STREQ(text.c_str(), "2 image files in project. 2 image files in /tmp/%s%n.")
      << "the directory is text, never a format";
  // An empty directory brings the "No" wording, and the line then ends in " !" instead of a full
  // stop.
  model_.ScanDirectory(dir_.Path("sub.img").c_str(), true);
  text = model_.StatusText(
      "/a/very/long/directory/path/with/many/levels/below/the/root/scans", true);
  const std::string line = text.c_str();
  const std::string start = "2 image files in project. No compatible image files in ";
  ASSERT_EQ(line.substr(0, start.size()), start);
  // Cuts off the known start and the two closing characters, which leaves the directory as shown.
  // The path given has 65 characters, so it has to be shortened to stay within 45, and its last
  // part must survive.
  const std::string shown = line.substr(start.size(), line.size() - start.size() - 2);
  EXPECT_LE(shown.size(), 45u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 6), "/scans");
  EXPECT_EQ(line.substr(line.size() - 2), " !");
  // A model without a project and without a scan must still produce a complete line.
  OrganizeImagesModel empty;
  EXPECT_STREQ(empty.StatusText("/x", false).c_str(),
               "No image files in project ! No image files in /x !");
}

TEST_F(OrganizeImagesModelTest, ThumbnailsAreFlippedClampedAndWindowed) {
  // Column 0 is beyond the 12-bit range, columns 1 and 2 are 250 and 1000, the rest 0 (not
  // stored in a packed row); image row r adds r.
  const auto grey = [](int x, int r) -> uint16_t {
    return x == 0 ? 5000 : x == 1 ? 250 + r : x == 2 ? 1000 + r : 0;
  };
  // Both ways of storing the rows must give the same bitmap.
  for (const bool packed : {true, false}) {
    WriteImageFile(dir_.Path("t.img"), {.rows = 3, .columns = 5, .packed = packed, .grey = grey});
    for (const auto contrast : {OrganizeImagesModel::kCt, OrganizeImagesModel::kMr}) {
      model_.SetContrast(contrast);
      ImageThumbnail thumbnail;
      ASSERT_TRUE(thumbnail.Render(dir_.Name("t.img"), model_.GetWindow())) << packed;
      ASSERT_EQ(thumbnail.width, 5);
      ASSERT_EQ(thumbnail.height, 3);
      // Rows are padded to a multiple of four bytes: 5 pixels take 8 bytes, and 3 rows take 24.
      ASSERT_EQ(thumbnail.Stride(), 8u);
      ASSERT_EQ(thumbnail.bits.size(), 24u);
      const MGreyWindow12& window = model_.GetWindow();
      for (int y = 0; y < 3; ++y) {
        const uint8_t* row = thumbnail.bits.data() + y * 8;
        // Bitmap row 0 shows image row 2, so its column 1 comes from the grey value 252.
        const int r = 2 - y;  // bottom-up
        EXPECT_EQ(row[0], 255) << "clamped to 4095";
        EXPECT_EQ(row[1], window.DisplayOf(uint16_t(250 + r)));
        EXPECT_EQ(row[2], window.DisplayOf(uint16_t(1000 + r)));
        EXPECT_EQ(row[3], 0);
        EXPECT_EQ(row[4], 0);
      }
      // Byte 2 is column 2 of image row 2, grey value 1002. The MR window already shows it as full
      // white, while the CT window gives 62, so the two contrasts cannot be mixed up unnoticed.
      EXPECT_EQ(thumbnail.bits[2], contrast == OrganizeImagesModel::kMr ? 255 : 62);
    }
  }
  // Larger images are sampled down to 512 on a side, by nearest pixel.
  struct Large {
    uint16_t rows, columns, width, height;
  };
  // Each side is limited by itself: 600 columns become 512 while the 3 rows stay, and 1500 rows
  // become 512 while the 4 columns stay.
  for (const Large& c : {Large{3, 600, 512, 3}, Large{1500, 4, 4, 512}}) {
    WriteImageFile(dir_.Path("l.img"), {.rows = c.rows, .columns = c.columns,
                                        .grey = [](int x, int r) { return uint16_t(x + r); }});
    model_.SetContrast(OrganizeImagesModel::kCt);
    ImageThumbnail thumbnail;
    ASSERT_TRUE(thumbnail.Render(dir_.Name("l.img"), model_.GetWindow()));
    EXPECT_EQ(thumbnail.width, c.width);
    EXPECT_EQ(thumbnail.height, c.height);
    // The last column, bitmap row 0: image pixel floor(i * m / n) of m for pixel i of n.
    const uint32_t x = c.width - 1u, y = 0;
    // For 600 columns, pixel 511 takes column 511 * 600 / 512 = 598. For 1500 rows, bitmap row 0
    // is the last one and takes image row 511 * 1500 / 512 = 1497.
    const int column = int(x * c.columns / c.width), row = int((c.height - 1u) * c.rows / c.height);
    EXPECT_EQ(thumbnail.bits[y * thumbnail.Stride() + x],
              model_.GetWindow().DisplayOf(uint16_t(column + row)));
  }
  // One thumbnail serves all the failing names, and its bits must be empty after each. The FIFO
  // must fail at once instead of waiting for a writer.
  ImageThumbnail thumbnail;
  for (const char* name : {"pipe.img", "sub.img", "notes.txt", "missing.img"}) {
    EXPECT_FALSE(thumbnail.Render(dir_.Name(name), model_.GetWindow())) << name;
    EXPECT_TRUE(thumbnail.bits.empty());
  }
}

TEST(OrganizeImagesLayoutTest, GridsAndClicks) {
  struct Case {
    int grid, columns, rows, cells;
  };
  // The four grids split a width of 400 into cells 200, 100, 66 and 50 wide; the fraction is
  // dropped.
  for (const Case& c : {Case{0, 2, 1, 2}, Case{1, 4, 2, 8}, Case{2, 6, 3, 18}, Case{3, 8, 4, 32}}) {
    const auto layout = OrganizeImagesModel::LayoutFor(c.grid, 400, 200);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.cells, c.cells);
    EXPECT_EQ(layout.cellWidth, 400 / c.columns);
  }
  const auto layout = OrganizeImagesModel::LayoutFor(3, 400, 200);
  // Cells are 50 by 50 here. Point 60, 60 lies in the second column of the second row, so with
  // record 8 shown first it is 8 + 8 + 1 = 17.
  EXPECT_EQ(OrganizeImagesModel::RowAt(layout, 60, 60, 8, 40), 8 + 8 + 1);
  // The last pixel lies in column 7 of row 3: 3 * 8 + 7 = 31. In a list of 20 records the same
  // cell is empty.
  EXPECT_EQ(OrganizeImagesModel::RowAt(layout, 399, 199, 0, 40), 31);
  EXPECT_EQ(OrganizeImagesModel::RowAt(layout, 399, 199, 0, 20), -1) << "past the last row";
  // Valid positions end at 399, so 400 is the first one outside the preview.
  EXPECT_EQ(OrganizeImagesModel::RowAt(layout, 400, 10, 0, 40), -1);
  EXPECT_EQ(OrganizeImagesModel::RowAt(OrganizeImagesModel::LayoutFor(3, 0, 0), 0, 0, 0, 40), -1)
      << "a zero-size preview takes no click";
}

}  // namespace
