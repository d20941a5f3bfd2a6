/*
 * Exports one mask of a small synthetic volume through ExportTo3dd and reads the resulting 3dd
 * file back. The fixture builds the segmentation, the series record and five image files in a
 * scratch directory, with grey values computed from the pixel's indices, so that a misplaced row,
 * column or slice shows in the pixels. Expected pixels are not compared directly: they go through
 * a reference file written with M3ddFile, so both sides undergo the same coding. Refused exports
 * are run from a table of spoilers, and that test calls SetUp again for each row, so SetUp has to
 * rebuild whatever a spoiler damaged.
 */
#include "surface/files/MaskExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MSegmentation.h"
#include "foundation/OrientationCode.h"
#include "platform/MessageBoxService.h"
#include "surface/files/M3ddFile.h"
#include "surface/labels/MLabelSet.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

constexpr uint16_t kImageColumns = 14;  // the image files' width
constexpr uint16_t kColumns = 16;       // the volume's row length, rounded up to 4
constexpr uint16_t kRows = 12;
constexpr uint16_t kSlices = 5;
// The step is 1.5, while the tilt tables and the untilted volume below use 10, 11, 12, 13, 14.
// Only slice 0 agrees in both sets, so a result read from the wrong set is noticed.
constexpr float kPositions[kSlices] = {10.0f, 11.5f, 13.0f, 14.5f, 16.0f};
constexpr uint16_t kMask = 3;

// The grey value of column x, volume row y (bottom-up) of slice s; air (0) left of column 2.
uint16_t Grey(int x, int y, int s) {
  // The three weights differ, so swapping or mirroring an index changes the value: Grey(5, 3, 2)
  // is 900 + 300 + 75 + 14 = 1289. The largest value in the volume is Grey(13, 11, 4) = 1983, well
  // under the upper threshold 4095.
  return x < 2 ? 0 : static_cast<uint16_t>(900 + 60 * x + 25 * y + 7 * s);
}

// Mask 3: a triangle in slices 2 and 3, not symmetric in any axis, and in slice 3 a piece of
// the bottom row and a patch reaching through the padding columns to the last column. Mask 0
// covers slice 1.
bool InMask(int x, int y, int s) {
  // The right edge moves with both the row and the slice: in slice 2 row 3 covers columns 4 to 6
  // and row 8 covers 4 to 11; in slice 3 the same rows reach 7 and 12.
  const bool triangle = (s == 2 || s == 3) && y >= 3 && y <= 8 && x >= 4 && x <= 4 + (y - 3) + s;
  const bool bottom = s == 3 && y == 0 && x >= 5 && x <= 7;
  const bool right = s == 3 && (y == 5 || y == 6) && x >= 13;
  return triangle || bottom || right;
}

// The frame the export blanks. It cuts into the mask on purpose: the bottom piece at y = 0 and
// column 15 of the right patch are mask pixels that must still come out as 0.
bool OnBorder(int x, int y) { return x == 0 || y == 0 || x == kColumns - 1 || y == kRows - 1; }

// A directory per test and process, emptied on construction and deleted on destruction. The
// process id keeps parallel runs of the same test from deleting each other's files.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("maskexport_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(getpid());
    // Parameterised tests have slashes in their names, which would otherwise turn the name into
    // nested directories.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::path(testing::TempDir()) / name;
    // Leftovers of an aborted run under the same name would show up in Listing() and upset the
    // comparison of directory contents.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }

  std::string Directory() const { return path_.string(); }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  MFileName Name(const std::string& name) const { return MFileName(Path(name).c_str()); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order; two listings can only be compared
    // once sorted.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

// Writes the image file of slice s as the scanner import does: file row r is volume row
// rows - 1 - r. Even slices are row-compressed, odd ones plain.
void WriteImageFile(const std::string& path, int s, uint16_t rows = kRows,
                    uint16_t columns = kImageColumns) {
  // The rows and columns parameters exist for the failure table, which needs files whose size does
  // not fit the volume.
  MImage16 plain(rows, columns);
  // Turns the picture over: with 12 rows, file row 0 receives volume row 11 and file row 11
  // receives volume row 0.
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < columns; ++x) plain.GetPixels()[r * columns + x] = Grey(x, rows - 1 - r, s);
  MImageFile file;
  file.SetFloat(MImageFile::kSlicePos, kPositions[s]);
  file.SetFloat(MImageFile::kPixelSize, 0.7f);
  // ASSERT_* returns from this function only. The caller carries on, with the failure recorded
  // against the test.
  ASSERT_TRUE(file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite));
  if (s % 2 == 0) {
    MCompressedImage packed;
    // SetPlain takes the image by unique_ptr, so it is given a heap copy and the local one stays
    // intact.
    auto copy = std::make_unique<MImage16>(rows, columns);
    std::copy(plain.GetPixels(), plain.GetPixels() + plain.GetPixelCount(), copy->GetPixels());
    copy->SetPixelsValid(true);
    packed.SetPlain(std::move(copy));
    uint16_t lowest = 0, highest = 0;
    ASSERT_GT(packed.Compress(0, 4095, lowest, highest), 0u);
    file.SetFromImage(packed);
    ASSERT_GT(file.WriteHeader(), 0);
    ASSERT_TRUE(file.WriteImage(packed));
  } else {
    plain.SetPixelsValid(true);
    file.SetFromImage(plain);
    ASSERT_GT(file.WriteHeader(), 0);
    ASSERT_TRUE(file.WriteImage(plain));
  }
  ASSERT_TRUE(file.Close());
}

// The grey image the export must write for slice s: rows in volume order when flipped (else
// in file order), the padding columns 0, raised by one, the mask imposed, the border 0.
MImage16 ExpectedSlice(MSegmentation& seg, int s, bool flip, bool raise, uint16_t low,
                       uint16_t high) {
  MImage16 image(kRows, kColumns);
  for (int y = 0; y < kRows; ++y) {
    // The mask is looked up by volume row y whether or not the image is flipped. Without the flip,
    // mask row y therefore meets file row y, which holds the grey values of volume row 11 - y.
    MMaskRow& row = *seg.GetRow(static_cast<uint16_t>(y), static_cast<uint16_t>(s));
    row.FindRun(0);
    for (int x = 0; x < kColumns; ++x) {
      // Columns 14 and 15 exist in the volume but not in the image files, so they start from 0
      // even where the mask covers them.
      uint16_t v = x < kImageColumns ? Grey(x, flip ? y : kRows - 1 - y, s) : 0;
      // A threshold starting at 0 leaves no value below it to push outside pixels to. Raising the
      // pixels and the level by one makes room: air outside the mask goes 0, 1 and then back to
      // low - 1 = 0.
      if (raise) ++v;
      const bool inside = (row.GetBitsAt(x) & (1u << kMask)) != 0;
      // One level: only the lower side matters. With low 1200, an outside pixel of 1289 becomes
      // 1199, and the padding pixel x = 14, y = 5 of slice 3, inside the mask with value 0,
      // becomes 1201.
      if (high == 0xFFFF) {
        if (!inside && v >= low) v = low - 1;
        if (inside && v <= low) v = low + 1;
      } else if (!inside) {
        // Two levels: an outside pixel is moved only if it lies in the band, so one brighter than
        // high keeps its value. Inside pixels are pulled strictly between the levels: for 1100 to
        // 1700, the mask pixel x = 12, y = 8 of slice 3 is 1841 and becomes 1699.
        if (v >= low && v <= high) v = low - 1;
      } else if (v <= low) {
        v = low + 1;
      } else if (v >= high) {
        v = high - 1;
      }
      // Comes after the mask is imposed, so that the border wins over mask pixels lying on it.
      if (OnBorder(x, y)) v = 0;
      image.GetPixels()[y * kColumns + x] = v;
    }
  }
  image.SetPixelsValid(true);
  return image;
}

// Holds a complete, exportable series. Tests change one aspect of it and call Export(), which
// writes mask.3dd into the scratch directory.
class MaskExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(seg.Create(kColumns, kRows, kSlices, 0, 0, 0));
    for (uint16_t s = 0; s < kSlices; ++s)
      for (uint16_t y = 0; y < kRows; ++y)
        for (uint16_t x = 0; x < kColumns; ++x)
          if (InMask(x, y, s)) {
            // One run per pixel, with the mask given as a bit: 1u << 3 is 8. The braces keep the
            // macro's hidden else away from the surrounding if.
            ASSERT_TRUE(seg.GetRow(y, s)->InsertRun(x, x, 1u << kMask, 0));
          }
    // A second mask in a slice next to the exported one. If the export mixed up mask bits, slice 1
    // would enter the file and the slice count would no longer be 2.
    for (uint16_t y = 0; y < kRows; ++y) ASSERT_TRUE(seg.GetRow(y, 1)->InsertRun(0, 15, 1, 0));
    seg.UseMask(kMask)->SetThreshold(1200, 4095, 0, 1);

    // Get() on a fresh handle supplies the object to fill in, here and for the volume below.
    MGeometryRecord& geometry = *series.geometry.Get();
    geometry.pixelSize = 0.7f;
    // Copies four characters, so the terminating zero goes along with the three letters.
    std::copy_n("LTA", 4, geometry.orientation);
    series.patientName = "Doe^Jane";
    series.institute = "Clinic";
    series.directory = dir.Directory().c_str();
    for (int s = 0; s < kSlices; ++s) {
      const std::string name = "slice" + std::to_string(s) + ".img";
      // Names are appended, relative to series.directory. Calling SetUp a second time therefore
      // needs a fresh series first, or the list would hold ten names.
      series.imageNames.emplace_back(name.c_str());
      WriteImageFile(dir.Path(name), s);
    }
  }

  // An image volume loaded at kPositions, with tilt tables whose corrected positions are
  // 10 .. 14, in tilt state `state`.
  void GiveVolumeTiltTables(int32_t state) {
    MImageVolume& volume = *series.volume.Get();
    ASSERT_TRUE(volume.Create(kColumns, kRows, kSlices));
    for (uint16_t s = 0; s < kSlices; ++s) ASSERT_TRUE(volume.SetSlicePosition(s, kPositions[s]));
    MTiltTable& tables = *volume.GetTiltHelper();
    ASSERT_TRUE(tables.Allocate(kSlices));
    tables.untiltedRows = kRows;
    tables.tiltedRows = kRows + 3;
    // In each slice shift and complement add up to 3, the difference between the 15 tilted and 12
    // untilted rows.
    const int32_t shift[kSlices] = {0, 1, 1, 2, 3};
    for (int s = 0; s < kSlices; ++s) {
      tables.shift[s] = shift[s];
      tables.complement[s] = 3 - shift[s];
      tables.untiltedPositions[s] = kPositions[s];
      tables.correctedPositions[s] = 10.0f + s;
    }
    // Comes last because the correction works from the tables and positions filled in above. State
    // 0 leaves the volume as it was created.
    if (state != 0) {
      ASSERT_TRUE(volume.ApplyTiltCorrection(state));
    }
  }

  bool Export(uint8_t flip = 1, const MLabelSet* labels = nullptr, uint8_t positionsOnly = 0) {
    return ExportTo3dd(seg, kMask, dir.Name("mask.3dd"), series, flip, labels, positionsOnly);
  }

 public:
  // Open to the failure table's spoilers.

  ScratchDirectory dir;
  // Public because the spoilers are lambdas taking a MaskExportTest&. A derived test class may not
  // reach protected members through a reference to its base.
  MSegmentation seg;
  MMaskExportSeries series;
  ScriptMessageBoxSink sink;
  // Declared after sink, which it refers to, so it is destroyed first and never outlives it.
  ScopedMessageBoxSink useSink{sink};
};

TEST_F(MaskExportTest, TheHeaderDescribesTheMaskAndTheSeries) {
  struct Case {
    uint8_t flip;
    // Flipping the rows exchanges top and bottom, so the second letter of LTA becomes B.
    const char* orientation;
  } const cases[] = {{1, "LBA"}, {0, "LTA"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Export(c.flip)) << int(c.flip);
    M3ddFile file;
    file.SetReadLabels(false);
    ASSERT_TRUE(file.OpenRead(dir.Name("mask.3dd")));
    uint16_t x = 0, y = 0, z = 0;
    // The starting values 9 and 1 differ from the expected ones, so a getter that reported success
    // without storing anything would be caught.
    uint8_t rightHanded = 9;
    float pixelSize = 0, tilt = 1, unused = 0;
    char orientation[256] = {}, patient[256] = {}, institute[256] = {};
    EXPECT_TRUE(file.GetUShort(M3ddFile::kXSize, x));
    EXPECT_TRUE(file.GetUShort(M3ddFile::kYSize, y));
    EXPECT_TRUE(file.GetUShort(M3ddFile::kZSize, z));
    EXPECT_TRUE(file.GetFloat(M3ddFile::kPixelSize, pixelSize));
    EXPECT_TRUE(file.GetFloat(M3ddFile::kGantryTilt, tilt));
    EXPECT_TRUE(file.GetString(M3ddFile::kOrientation, orientation));
    EXPECT_TRUE(file.GetUByte(M3ddFile::kRightHanded, rightHanded));
    EXPECT_TRUE(file.GetString(M3ddFile::kPatientName, patient));
    EXPECT_TRUE(file.GetString(M3ddFile::kInstitute, institute));
    // These two fields belong to tilted series only; with a tilt of 0 they must be absent, not
    // merely zero.
    EXPECT_FALSE(file.GetFloat(M3ddFile::kGtZBase, unused));
    EXPECT_FALSE(file.GetFloat(M3ddFile::kGtYSize, unused));
    EXPECT_EQ(x, kColumns);
    EXPECT_EQ(y, kRows);
    EXPECT_EQ(z, 2);
    EXPECT_FLOAT_EQ(pixelSize, 0.7f);
    EXPECT_FLOAT_EQ(tilt, 0.0f);
    EXPECT_STREQ(orientation, c.orientation);
    EXPECT_EQ(rightHanded, OrientationIsRightHanded(c.orientation) ? 1 : 0);
    EXPECT_STREQ(patient, "Doe^Jane");
    EXPECT_STREQ(institute, "Clinic");
    // Columns 4 .. 15, rows 0 .. 8, slices 2 .. 3 renumbered from 0.
    EXPECT_EQ(std::vector<uint16_t>(file.GetBox(), file.GetBox() + 6),
              (std::vector<uint16_t>{4, 15, 0, 8, 0, 1}));
    EXPECT_FLOAT_EQ(file.GetSlicePosition(0), kPositions[2]);
    EXPECT_FLOAT_EQ(file.GetSlicePosition(1), kPositions[3]);
  }
  // Holds over both exports: a successful one shows no message box.
  EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(MaskExportTest, SlicesAreTheImagesWithTheMaskImposed) {
  struct Case {
    // low and high are the mask's thresholds; level and upper are what the slices must be written
    // with. In these rows a high of 4095 or more means no upper level (0xFFFF), and a low of 0
    // raises both pixels and levels by one, so 0 to 1700 becomes 1 to 1701.
    uint16_t low, high;
    uint8_t flip;
    bool raise;
    uint16_t level, upper;
  } const cases[] = {
      {1200, 4095, 1, false, 1200, 0xFFFF}, {1200, 4095, 0, false, 1200, 0xFFFF},
      {0, 4095, 1, true, 1, 0xFFFF},        {0, 5000, 1, true, 1, 0xFFFF},
      {1100, 1700, 1, false, 1100, 1700},   {0, 1700, 1, true, 1, 1701},
  };
  for (const Case& c : cases) {
    seg.GetMask(kMask)->SetThreshold(c.low, c.high, 0, 1);
    ASSERT_TRUE(Export(c.flip)) << c.low << " " << c.high;
    {
      // The block closes and destroys the writer before the same file is opened for reading.
      M3ddFile reference;
      reference.SetUShort(M3ddFile::kXSize, kColumns);
      reference.SetUShort(M3ddFile::kYSize, kRows);
      reference.SetUShort(M3ddFile::kZSize, 2);
      ASSERT_TRUE(reference.OpenWrite(dir.Name("reference.3dd")));
      for (int s = 2; s <= 3; ++s)
        ASSERT_TRUE(
            reference.WriteSlice(ExpectedSlice(seg, s, c.flip != 0, c.raise, c.level, c.upper),
                                 c.level, c.upper, kPositions[s], false));
      ASSERT_TRUE(reference.CloseFile());
    }
    M3ddFile exported, reference;
    exported.SetReadLabels(false);
    reference.SetReadLabels(false);
    ASSERT_TRUE(exported.OpenRead(dir.Name("mask.3dd")));
    ASSERT_TRUE(reference.OpenRead(dir.Name("reference.3dd")));
    for (uint32_t i = 0; i < 2; ++i) {
      MImage32 got, want;
      EXPECT_FLOAT_EQ(exported.ReadSlice(i, got), kPositions[2 + i]);
      EXPECT_FLOAT_EQ(reference.ReadSlice(i, want), kPositions[2 + i]);
      // std::equal walks as many pixels of want as got has, so the size has to be settled first.
      ASSERT_EQ(got.GetPixelCount(), uint32_t(kRows) * kColumns);
      EXPECT_TRUE(
          std::equal(got.GetPixels(), got.GetPixels() + got.GetPixelCount(), want.GetPixels()))
          << c.low << " " << c.high << " flip " << int(c.flip) << " slice " << i;
      // With the rows in volume order and one level the object is exactly the mask within
      // the border, which is always outside, over the image's own columns. A mask pixel
      // raised just over the level beside a dark pixel outside (the padding columns, or a
      // band's upper level beside a brighter pixel) lies within a hundredth of a pixel of the
      // outline, which the coding stores as 0: the comparison above covers those.
      if (c.flip == 0 || c.upper != 0xFFFF) continue;
      // A positive value marks the object. In slice 3, x = 6, y = 0 is a mask pixel but lies on
      // the border, so it is expected outside; x = 13, y = 5 is expected inside.
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kImageColumns; ++x)
          EXPECT_EQ(got.GetPixels()[y * kColumns + x] > 0,
                    InMask(x, y, 2 + int(i)) && !OnBorder(x, y))
              << c.low << " " << c.high << " x " << x << " y " << y << " slice " << i;
    }
  }
}

TEST_F(MaskExportTest, ATiltedSeriesGivesTheKeptSlicePositionAndTheTiltedRows) {
  struct Case {
    int32_t state;
    // The slice position that the correction keeps: the last slice, 16, for states 0 and 1, and
    // the first, 10, for state -1. The last corrected position is 14, so 16 also shows that the
    // untilted positions are used.
    float base;
  } const cases[] = {
      {0, kPositions[kSlices - 1]}, {1, kPositions[kSlices - 1]}, {-1, kPositions[0]}};
  for (const Case& c : cases) {
    // A new volume per case, so that no correction is applied on top of the previous case's.
    series.volume = MHandle<MImageVolume>();
    GiveVolumeTiltTables(c.state);
    series.geometry.Get()->gantryTilt = 12.5f;
    ASSERT_TRUE(Export()) << c.state;
    M3ddFile file;
    file.SetReadLabels(false);
    ASSERT_TRUE(file.OpenRead(dir.Name("mask.3dd")));
    float base = 0, rows = 0, tilt = 0;
    EXPECT_TRUE(file.GetFloat(M3ddFile::kGantryTilt, tilt));
    EXPECT_TRUE(file.GetFloat(M3ddFile::kGtZBase, base));
    EXPECT_TRUE(file.GetFloat(M3ddFile::kGtYSize, rows));
    EXPECT_FLOAT_EQ(tilt, 12.5f);
    EXPECT_FLOAT_EQ(base, c.base) << c.state;
    EXPECT_FLOAT_EQ(rows, float(kRows + 3));
  }
}

TEST_F(MaskExportTest, LabelsOfTheMaskTravelAndWidenTheSliceRange) {
  constexpr int32_t kNoVolume = -2;
  constexpr int32_t kOwnPositions = 2;
  auto label = [](MLabelSet& set, int slot, const char* text, int mask, float bottom, float top) {
    MLabelFont& l = set.labels[slot];
    l.SetText(text);
    // Labels count masks from 1, so mask 3 is stored as 4.
    l.maskNumber = mask + 1;
    l.zBottom = bottom;
    l.zTop = top;
    l.startX = 600;
    l.startY = 600;
    l.endX = 1200;
    l.endY = 600;
    l.pixelSize = 0.7f;
    set.MarkSlotUsed(slot);
  };
  struct Case {
    const char* what;
    float bottom, top;
    // -1, 0, 1: a volume with tilt tables in that state; kNoVolume: the images' positions
    // count; kOwnPositions: a volume at 10 .. 14 without tilt tables.
    int32_t volume;
    // The slices expected in the file, as first slice and count. A label's bottom counts from the
    // first slice at or above it: 10.2 leads to slice 1 at 11.5, whereas 11.2 leads to slice 2 at
    // 12 on the corrected positions but to slice 1 on the untilted ones. Heights beyond either end
    // stop at slice 0 or 4.
    uint16_t zFrom, zSize;
  } const cases[] = {
      {"below the mask", 10.2f, 11.0f, kNoVolume, 1, 3},
      {"below the first slice", 2.0f, 3.0f, kNoVolume, 0, 4},
      {"above the last slice", 13.0f, 99.0f, kNoVolume, 2, 3},
      {"inside the mask's slices", 13.0f, 14.5f, kNoVolume, 2, 2},
      {"on corrected positions", 11.2f, 11.2f, -1, 2, 2},
      {"on corrected positions, tilted upwards", 11.2f, 11.2f, 1, 2, 2},
      {"on untilted positions", 11.2f, 11.2f, 0, 1, 3},
      {"on the volume's own positions", 11.2f, 11.2f, kOwnPositions, 2, 2},
  };
  for (const Case& c : cases) {
    series.volume = MHandle<MImageVolume>();
    if (c.volume == kOwnPositions) {
      MImageVolume& volume = *series.volume.Get();
      ASSERT_TRUE(volume.Create(kColumns, kRows, kSlices));
      for (uint16_t s = 0; s < kSlices; ++s) ASSERT_TRUE(volume.SetSlicePosition(s, 10.0f + s));
    } else if (c.volume != kNoVolume) {
      GiveVolumeTiltTables(c.volume);
    }
    MLabelSet labels;
    // Its range covers the whole volume, so every case would grow to five slices if another mask's
    // label were counted.
    label(labels, 2, "OTHER", 0, 1.0f, 99.0f);
    label(labels, 5, "MINE", kMask, c.bottom, c.top);
    ASSERT_TRUE(Export(1, &labels)) << c.what;

    M3ddFile file;
    file.SetReadLabels(false);
    ASSERT_TRUE(file.OpenRead(dir.Name("mask.3dd"))) << c.what;
    uint16_t z = 0;
    EXPECT_TRUE(file.GetUShort(M3ddFile::kZSize, z));
    EXPECT_EQ(z, c.zSize) << c.what;
    // The box spans the widened range, counted from 0, and not just the slices that hold mask
    // pixels.
    EXPECT_EQ(file.GetBox()[M3ddFile::kZFrom], 0) << c.what;
    EXPECT_EQ(file.GetBox()[M3ddFile::kZTo], c.zSize - 1) << c.what;
    // The stored positions are those of the image files even where the label was placed by the
    // volume's 10 to 14.
    for (uint16_t i = 0; i < c.zSize; ++i)
      EXPECT_FLOAT_EQ(file.GetSlicePosition(i), kPositions[c.zFrom + i]) << c.what;
    file.CloseFile();

    M3ddFile withLabels;
    ASSERT_TRUE(withLabels.OpenRead(dir.Name("mask.3dd"))) << c.what;
    // Only bit 0 is set: the label from slot 5 moves to slot 0 and the other mask's label stays
    // behind.
    EXPECT_EQ(withLabels.GetLabels().slotMask, 1u) << c.what;
    EXPECT_STREQ(withLabels.GetLabel(0).text, "MINE") << c.what;
    EXPECT_EQ(withLabels.GetLabel(0).maskNumber, kMask + 1) << c.what;
  }
}

TEST_F(MaskExportTest, PositionsOnlyReadsTheFirstImageAndStoresPositions) {
  // Images 3 and 4 lose their pixel data; their headers still give the positions.
  for (int s = 3; s < kSlices; ++s) {
    const std::string path = dir.Path(series.imageNames[s].c_str());
    // Slice 3 belongs to the mask, so the export below can only succeed if its pixels are not
    // read. Slice 2, the first one exported, is left whole.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 40);
  }
  ASSERT_TRUE(Export(1, nullptr, 1));
  M3ddFile file;
  file.SetReadLabels(false);
  ASSERT_TRUE(file.OpenRead(dir.Name("mask.3dd")));
  EXPECT_FLOAT_EQ(file.GetSlicePosition(0), kPositions[2]);
  EXPECT_FLOAT_EQ(file.GetSlicePosition(1), kPositions[3]);
  // Both records are the 4 bytes of their positions.
  const std::string bytes = dir.Read("mask.3dd");
  const uint32_t headerSize = file.GetHeaderSize();
  // An exact size, so even one stored pixel byte would break the equality.
  EXPECT_EQ(bytes.size(), headerSize + 12u + 2 * 4 + 2 * 4);
}

TEST_F(MaskExportTest, FailuresWriteNoFileAndKeepThePreviousOne) {
  struct Case {
    const char* what;
    // Damages the fixture after SetUp. An ASSERT_* inside a spoiler leaves the lambda only, and
    // the export is still tried.
    std::function<void(MaskExportTest&)> spoil;
    uint16_t mask = kMask;
  } const cases[] = {
      {"an empty mask", [](MaskExportTest&) {}, 7},
      {"an index that names no mask", [](MaskExportTest&) {}, 16},
      {"no geometry", [](MaskExportTest& t) { t.series.geometry = MHandle<MGeometryRecord>(); }},
      {"an unusable orientation",
       [](MaskExportTest& t) { std::copy_n("RBX", 4, t.series.geometry.Get()->orientation); }},
      {"a tilt without tilt tables",
       [](MaskExportTest& t) { t.series.geometry.Get()->gantryTilt = 5.0f; }},
      {"a tilt-corrected mask volume",
       [](MaskExportTest& t) {
         MHandle<MTiltTable> tables;
         MTiltTable& tt = *tables.Get();
         ASSERT_TRUE(tt.Allocate(kSlices));
         tt.untiltedRows = kRows;
         tt.tiltedRows = kRows + 1;
         // One row for each slice, matching the difference between tiltedRows and untiltedRows.
         for (int s = 0; s < kSlices; ++s) tt.complement[s] = 1;
         ASSERT_TRUE(t.seg.ApplyTiltCorrection(tables, 1));
       }},
      {"fewer image files than slices", [](MaskExportTest& t) { t.series.imageNames.resize(3); }},
      {"a missing image file",
       [](MaskExportTest& t) { std::filesystem::remove(t.dir.Path("slice3.img")); }},
      {"an image file without SLICE_POS",
       [](MaskExportTest& t) {
         const std::string path = t.dir.Path("slice2.img");
         MCompressedImage image;
         {
           // Scoped so that the file is closed before the same path is opened for writing. Slice 2
           // is even and thus row-compressed, hence the MCompressedImage.
           MImageFile in;
           ASSERT_TRUE(in.Open(MFileName(path.c_str()), MBinaryFile::ModeRead));
           ASSERT_NE(in.ReadImageHeader(), MHeaderFile::kReadFailed);
           ASSERT_TRUE(in.ReadImage(image));
         }
         MImageFile out;
         // The image goes back unchanged, but the slice position is not set again, so the new
         // header lacks it.
         out.SetFromImage(image);
         ASSERT_TRUE(out.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite));
         ASSERT_GT(out.WriteHeader(), 0);
         ASSERT_TRUE(out.WriteImage(image));
         ASSERT_TRUE(out.Close());
       }},
      {"an image file cut short",
       [](MaskExportTest& t) {
         const std::string path = t.dir.Path("slice3.img");
         std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
       }},
      {"an image of other rows",
       [](MaskExportTest& t) { WriteImageFile(t.dir.Path("slice2.img"), 2, kRows - 1); }},
      {"an image wider than the volume",
       [](MaskExportTest& t) { WriteImageFile(t.dir.Path("slice3.img"), 3, kRows, kColumns + 2); }},
  };
  for (const Case& c : cases) {
    // SetUp appends image names and fills the geometry, so it must start from an empty series. It
    // also rewrites the five image files that the previous spoiler may have cut, replaced or
    // removed.
    series = MMaskExportSeries();
    SetUp();
    {
      std::ofstream old(dir.Path("mask.3dd"), std::ios::binary | std::ios::trunc);
      old << "PREVIOUS";
    }
    // Taken before the spoiler runs. Comparing the names afterwards also reveals temporary files
    // left behind by a refused export.
    const std::vector<std::string> before = dir.Listing();
    c.spoil(*this);
    EXPECT_FALSE(ExportTo3dd(seg, c.mask, dir.Name("mask.3dd"), series, 1, nullptr, 0)) << c.what;
    EXPECT_EQ(dir.Read("mask.3dd"), "PREVIOUS") << c.what;
    std::vector<std::string> after = dir.Listing();
    // Here the spoiler itself removed slice3.img. The name is put back in its sorted place, before
    // slice4.img, so that only the export's own traces count.
    if (std::string(c.what) == "a missing image file")
      after.insert(std::find(after.begin(), after.end(), "slice4.img"), "slice3.img");
    EXPECT_EQ(after, before) << c.what;
  }
}

}  // namespace
