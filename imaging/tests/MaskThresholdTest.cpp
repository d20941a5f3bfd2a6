/*
 * Checks ThresholdMask, which sets or clears one mask's bit in a voxel according to its windowed
 * display byte, against a voxel-by-voxel calculation made here. RandomSeries makes grey rows from
 * a seed, LoadVolume puts them into an MImageVolume, and the fixture keeps them together with the
 * starting masks and the segmentation. A fixture test usually sets a threshold, runs ThresholdMask
 * and compares ReadMasks with Expected, which starts from the same masks. The volume has to be
 * loaded before the segmentation is filled, because Reset takes the slice order from it.
 */
#include "imaging/MaskThreshold.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/MProgress.h"
#include "foundation/tests/ScopedThreads.h"
#include "app/RecordingProgressDisplay.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MTiltTable.h"
#include "imaging/tests/MaskEditFixture.h"
#include "scene/MGreyWindow12.h"

namespace {

using namespace maskfixture;

constexpr uint16_t kX = 24, kY = 10, kZ = 4;
// Bits of masks 0, 2, 5 and 15, alone or combined. 0x10004 adds a bit above the sixteen masks, so
// a threshold that touched more than its own bit would show in the comparison.
const std::vector<uint32_t> kPalette = {0x1, 0x4, 0x5, 0x20, 0x8000, 0x10004};

// The series: per stored slice and row either no pixels or raw 12-bit values (some above 4095)
// over columns first .. last; the rest of the row is background.
struct Series {
  struct Row {
    bool empty = true;
    uint16_t first = 0, last = 0;
    std::vector<uint16_t> grey;
  };
  std::vector<Row> rows;  // kY × z + y
  const Row& At(uint32_t y, uint32_t z) const { return rows[kY * z + y]; }

  // The display value the volume shows at (x, y, z): the window's byte of the value clipped to
  // 4095, and 0 for background.
  uint8_t Display(const MGreyWindow12& window, uint32_t x, uint32_t y, uint32_t z) const {
    const Row& r = At(y, z);
    if (r.empty || x < r.first || x > r.last) return 0;
    const uint16_t g = r.grey[x - r.first];
    return window.GetTable()[g < 4095 ? g : 4095];
  }
};

Series RandomSeries(uint32_t seed) {
  Series s;
  s.rows.resize(size_t(kY) * kZ);
  Noise noise(seed);
  for (Series::Row& r : s.rows) {
    if (noise.Next(6) == 0) continue;
    r.empty = false;
    const uint16_t a = uint16_t(noise.Next(kX)), b = uint16_t(noise.Next(kX));
    // As long as Next(n) stays below n, first ≤ last holds whichever branches are taken, since 0 ≤
    // min(a, b) ≤ max(a, b) ≤ kX - 1. With a = b and neither end widened, the run is one pixel
    // long.
    r.first = noise.Next(3) == 0 ? 0 : (a < b ? a : b);
    r.last = noise.Next(3) == 0 ? kX - 1 : (a < b ? b : a);
    for (uint32_t x = r.first; x <= r.last; ++x) r.grey.push_back(uint16_t(noise.Next(5000)));
  }
  return s;
}

void LoadVolume(MImageVolume& volume, const Series& s, const MGreyWindow12& window) {
  ASSERT_TRUE(volume.Create(kX, kY, kZ));
  uint16_t min = 4096, max = 0;
  for (uint16_t z = 0; z < kZ; ++z) {
    ASSERT_TRUE(volume.SetSlicePosition(z, float(z)));
    for (uint16_t y = 0; y < kY; ++y) {
      const Series::Row& r = s.At(y, z);
      ASSERT_GE(
          volume.SetRun(y, z, r.empty ? nullptr : r.grey.data(), r.first, r.last, window, min, max),
          0);
    }
  }
  ASSERT_TRUE(volume.BuildSliceGrid());
}

MGreyWindow12 Window(uint16_t low, uint16_t high) {
  MGreyWindow12 window;
  window.SetRange(low, high);
  return window;
}

class MaskThreshold : public testing::Test {
 protected:
  void SetUp() override {
    series_ = RandomSeries(3);
    LoadVolume(volume_, series_, window_);
    masks_ = RandomMasks(kX, kY, kZ, 4, kPalette);
    Reset();
  }
  // The segmentation emptied and given the masks again.
  void Reset() {
    // Create has to come first because it empties the segmentation; slice order and masks are then
    // put into the new one. Thresholds are expected to survive this: two tests below set one once
    // and call Reset before thresholding again.
    ASSERT_TRUE(segmentation_.Create(kX, kY, kZ, 0, 0, 0));
    ASSERT_TRUE(segmentation_.SetSliceOrder(volume_.GetSliceOrder()));
    WriteMasks(segmentation_, masks_, 5);
  }
  // The masks after thresholding `bit` to low8 .. high8 in the slices not skipped.
  DenseMasks Expected(uint32_t bit, uint8_t low8, uint8_t high8,
                      const std::vector<bool>& skipped = {}) const {
    DenseMasks d = masks_;
    for (uint32_t z = 0; z < kZ; ++z) {
      if (z < skipped.size() && skipped[z]) continue;
      for (uint32_t y = 0; y < kY; ++y)
        for (uint32_t x = 0; x < kX; ++x) {
          const uint8_t v = series_.Display(window_, x, y, z);
          uint32_t& bits = d.At(x, y, z);
          // Compares display bytes, not grey values. With bit 0x4, a voxel holding 0x10004 becomes
          // 0x10000 outside the range and stays as it is inside. If low8 > high8 nothing matches,
          // and the bit is cleared in all slices not skipped.
          bits = low8 <= v && v <= high8 ? bits | bit : bits & ~bit;
        }
    }
    return d;
  }

  MGreyWindow12 window_ = Window(1000, 2000);
  Series series_;
  MImageVolume volume_;
  DenseMasks masks_;
  MSegmentation segmentation_;
};

TEST_F(MaskThreshold, SelectsTheWindowedRangeOfTheMasksPairZeroInEverySlice) {
  struct Case {
    uint16_t index;
    uint16_t low, high;
    uint8_t low8, high8;
  };
  // The bytes are worked out by hand from the window 1000 .. 2000: 1250 lies a quarter of the way
  // up, 255 × 0.25 = 63.75, shown as 64; 1700 gives 178.5, shown as 179. Values outside the window
  // show 0 or 255.
  const Case cases[] = {
      {2, 1250, 4095, 64, 255},
      {2, 1500, 1600, 128, 153},
      {2, 0, 1000, 0, 0},         // background shows 0 and is selected too
      {2, 2000, 5000, 255, 255},  // a high above 4095 counts as 4095
      {2, 1700, 1200, 179, 51},   // an empty range clears the mask
      {MMaskTable::kCurrentMask, 1100, 1900, 26, 230},
      {15, 1100, 1900, 26, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " " << c.low << ".." << c.high);
    Reset();
    // Has to precede GetMask, so that kCurrentMask stands for mask 5, whose bit 0x20 is in the
    // palette.
    ASSERT_TRUE(segmentation_.SetCurrent(5));
    MMask* mask = segmentation_.GetMask(c.index);
    ASSERT_TRUE(mask->SetThreshold(c.low, c.high, 0, 1));
    EXPECT_EQ(window_.DisplayOf(c.low < 4095 ? c.low : 4095), c.low8);
    EXPECT_EQ(window_.DisplayOf(c.high < 4095 ? c.high : 4095), c.high8);
    // Filling the masks may have set the flag; clearing it makes the check below depend on
    // ThresholdMask alone.
    segmentation_.SetModified(false);
    ASSERT_TRUE(ThresholdMask(segmentation_, c.index, volume_, window_, kThresholdAllTitle));
    EXPECT_TRUE(segmentation_.IsModified());
    EXPECT_EQ(ReadMasks(segmentation_),
              Expected(segmentation_.GetMaskBit(c.index), c.low8, c.high8));
  }
}

// The single run must be split at columns 10 and 20: mask 1's bit 0x2 joins 0x1 in the middle,
// giving 0x3, and 0x1 goes on to either side. For this the default window has to give 500 a lower
// byte than 2500.
TEST(MaskThresholdRuns, KeepsTheOtherMasksBitsInTheSameRuns) {
  const MGreyWindow12 window;
  MImageVolume volume;
  ASSERT_TRUE(volume.Create(100, 1, 1));
  ASSERT_TRUE(volume.SetSlicePosition(0, 0.0f));
  std::vector<uint16_t> grey(100, 500);
  for (int x = 10; x <= 19; ++x) grey[x] = 3000;
  uint16_t min = 4096, max = 0;
  ASSERT_EQ(volume.SetRun(0, 0, grey.data(), 0, 99, window, min, max), 100);
  ASSERT_TRUE(volume.BuildSliceGrid());
  MSegmentation s;
  ASSERT_TRUE(s.Create(100, 1, 1, 0, 0, 0));
  ASSERT_TRUE(s.GetRow(0, 0)->InsertRun(0, 99, 0x1, 0));
  ASSERT_TRUE(s.GetMask(1)->SetThreshold(2500, 4095, 0, 1));
  ASSERT_TRUE(ThresholdMask(s, 1, volume, window, kThresholdAllTitle));
  const MMaskRow& row = *s.GetRow(0, 0);
  std::vector<std::tuple<int, int, uint32_t>> runs;
  for (uint16_t i = 0; i < row.GetCount(); ++i)
    runs.emplace_back(row.GetRun(i).first, row.GetRun(i).last, row.GetRun(i).bits);
  EXPECT_EQ(runs, (std::vector<std::tuple<int, int, uint32_t>>{
                      {0, 9, 0x1}, {10, 19, 0x3}, {20, 99, 0x1}}));
}

// Thresholds take effect through the display byte. In the cases above 1500 .. 1600 covers the
// bytes 128 .. 153, so about four neighbouring grey values share a byte and cannot be told apart.
TEST_F(MaskThreshold, ThresholdsOnTheSameByteSelectTheSameVoxels) {
  // The lowest and highest grey values of the byte of a voxel inside the ramp; the next byte
  // leaves that voxel out.
  uint16_t inRamp = 0;
  // Keeps the last match, so the value is known to occur as a voxel. The margins of 100 keep both
  // searches below inside the ramp, where they meet another byte before reaching its ends.
  for (const Series::Row& r : series_.rows)
    for (uint16_t g : r.grey)
      if (g > 1100 && g < 1900) inRamp = g;
  ASSERT_NE(inRamp, 0);
  uint16_t g1 = inRamp, g2 = inRamp;
  while (window_.DisplayOf(g1 - 1) == window_.DisplayOf(inRamp)) --g1;
  while (window_.DisplayOf(g2 + 1) == window_.DisplayOf(inRamp)) ++g2;
  ASSERT_LT(g1, g2);
  const uint16_t g3 = g2 + 1;
  // Uses EXPECT because ASSERT is not allowed in a lambda that returns a value. Each call begins
  // with Reset, so the order in which EXPECT_EQ evaluates its two arguments has no effect.
  auto maskFor = [this](uint16_t low) {
    Reset();
    EXPECT_TRUE(segmentation_.GetMask(2)->SetThreshold(low, 4095, 0, 1));
    EXPECT_TRUE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdAllTitle));
    return ReadMasks(segmentation_);
  };
  EXPECT_EQ(maskFor(g1), maskFor(g2));
  EXPECT_NE(maskFor(g2), maskFor(g3));
  // Everything at or below the window's lower end is its byte 0.
  EXPECT_EQ(maskFor(300), maskFor(1000));
}

TEST_F(MaskThreshold, LeavesTheSkippedSlicesAlone) {
  ASSERT_TRUE(segmentation_.GetMask(2)->SetThreshold(1300, 1800, 0, 1));
  const uint8_t low8 = window_.DisplayOf(1300), high8 = window_.DisplayOf(1800);
  const uint8_t skip[kZ] = {0, 1, 0, 7};
  ASSERT_TRUE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdAllTitle, skip, kZ));
  EXPECT_EQ(ReadMasks(segmentation_), Expected(0x4, low8, high8, {false, true, false, true}));
  // A list shorter than the volume skips only the slices it names.
  Reset();
  // Slices 2 and 3 lie past the end of the list, so slice 3 is thresholded this time although
  // skip[3] is 7.
  ASSERT_TRUE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdAllTitle, skip, 2));
  EXPECT_EQ(ReadMasks(segmentation_), Expected(0x4, low8, high8, {false, true}));
}

TEST_F(MaskThreshold, EveryThreadCountGivesTheMasksOfOne) {
  ASSERT_TRUE(segmentation_.GetMask(2)->SetThreshold(1300, 1800, 0, 1));
  const uint8_t low8 = window_.DisplayOf(1300), high8 = window_.DisplayOf(1800);
  const uint8_t skip[kZ] = {0, 0, 1, 0};
  for (const char* threads : {"1", "2", "3", "8"}) {
    SCOPED_TRACE(threads);
    // Named so that it lives until the end of the pass; a temporary would be destroyed before the
    // threshold runs.
    ScopedThreads use{std::string(threads)};
    Reset();
    ASSERT_TRUE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdAllTitle, skip, kZ));
    EXPECT_EQ(ReadMasks(segmentation_), Expected(0x4, low8, high8, {false, false, true, false}));
  }
}

TEST_F(MaskThreshold, RefusesAnUnknownMaskAnUnloadedVolumeOrAnotherLayout) {
  segmentation_.SetModified(false);
  EXPECT_FALSE(ThresholdMask(segmentation_, 16, volume_, window_, kThresholdAllTitle));
  EXPECT_FALSE(
      ThresholdMask(segmentation_, MMaskTable::kNoMask, volume_, window_, kThresholdAllTitle));

  struct Layout {
    const char* what;
    uint16_t x, y, z;
  };
  for (const Layout& l :
       {Layout{"one column more", kX + 1, kY, kZ}, Layout{"one row fewer", kX, kY - 1, kZ},
        Layout{"one slice more", kX, kY, kZ + 1}}) {
    SCOPED_TRACE(l.what);
    MImageVolume other;
    ASSERT_TRUE(other.Create(l.x, l.y, l.z));
    EXPECT_FALSE(ThresholdMask(segmentation_, 2, other, window_, kThresholdAllTitle));
  }

  // Rows moved into a tilt layout of the same row count are still another layout.
  MHandle<MTiltTable> tables;
  ASSERT_TRUE(tables.Get()->Allocate(kZ));
  // Equal row counts keep the sizes the same, so a check of the dimensions alone would let this
  // segmentation through.
  tables.Get()->untiltedRows = tables.Get()->tiltedRows = kY;
  MSegmentation tilted;
  MakeSegmentation(tilted, masks_, {0, 1, 2, 3}, 6);
  ASSERT_TRUE(tilted.ApplyTiltCorrection(tables, 1));
  EXPECT_FALSE(ThresholdMask(tilted, 2, volume_, window_, kThresholdAllTitle));
  EXPECT_EQ(ReadMasks(tilted), masks_);

  // Unloading comes last because the calls above need the loaded volume. The two checks at the end
  // cover all the refused calls on segmentation_: neither flag nor masks may have changed.
  volume_.Unload();
  EXPECT_FALSE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdAllTitle));
  EXPECT_FALSE(segmentation_.IsModified());
  EXPECT_EQ(ReadMasks(segmentation_), masks_);
}

TEST(MaskThresholdTilt, ThresholdsTheTiltCorrectedLayout) {
  const MGreyWindow12 window = Window(1000, 2000);
  const Series series = RandomSeries(8);
  MImageVolume volume;
  LoadVolume(volume, series, window);
  volume.GetGeometry().Get()->gantryTilt = 20.0f;
  volume.GetGeometry().Get()->pixelSize = 0.5f;
  ASSERT_TRUE(volume.CorrectGantryTilt());
  ASSERT_TRUE(volume.ApplyTiltCorrection(1));
  const uint16_t rows = volume.GetSize(1);
  ASSERT_GT(rows, kY);

  MSegmentation s;
  ASSERT_TRUE(s.Create(kX, kY, kZ, 0, 0, 0));
  ASSERT_TRUE(s.SetSliceOrder(volume.GetSliceOrder()));
  ASSERT_TRUE(s.ApplyTiltCorrection(volume.GetTiltTables(), 1));
  // The masks are made for the corrected row count and written after the correction, so the added
  // rows take part too.
  const DenseMasks start = RandomMasks(kX, rows, kZ, 9, kPalette);
  WriteMasks(s, start, 10);
  ASSERT_TRUE(s.GetMask(0)->SetThreshold(1200, 1700, 0, 1));
  ASSERT_TRUE(ThresholdMask(s, 0, volume, window, kThresholdAllTitle));

  const uint8_t low8 = window.DisplayOf(1200), high8 = window.DisplayOf(1700);
  // The series has just kY rows per slice, so the expected bytes are read from the corrected
  // volume; the identity table hands them over unchanged.
  std::vector<uint8_t> identity(256), slice(size_t(kX) * rows);
  for (int i = 0; i < 256; ++i) identity[i] = uint8_t(i);
  DenseMasks expected = start;
  for (uint16_t z = 0; z < kZ; ++z) {
    ASSERT_TRUE(volume.GetSlice(z, slice.data(), uint32_t(slice.size()), identity.data()));
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < kX; ++x) {
        const uint8_t v = slice[y * kX + x];
        uint32_t& bits = expected.At(x, y, z);
        bits = low8 <= v && v <= high8 ? bits | 0x1 : bits & ~0x1u;
      }
  }
  EXPECT_EQ(ReadMasks(s), expected);
}

TEST_F(MaskThreshold, ReportsOneStepWithAPositionPerSlice) {
  RecordingProgressDisplay screen;
  MProgress::Instance().SetDisplay(&screen);
  ASSERT_TRUE(ThresholdMask(segmentation_, 2, volume_, window_, kThresholdNewMaskTitle));
  EXPECT_FALSE(ThresholdMask(segmentation_, 16, volume_, window_, kThresholdAllTitle));
  // screen is a local object and the MProgress instance outlives it, so the display is taken away
  // before the test ends.
  MProgress::Instance().SetDisplay(nullptr);
  EXPECT_EQ(MProgress::Instance().GetOpenCount(), 0);

  std::vector<std::string> texts;
  for (const RecordingProgressDisplay::Update& u : screen.GetUpdates())
    if (texts.empty() || texts.back() != u.statusText) texts.push_back(u.statusText);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "Thresholding new mask with default values.",
                "Thresholding new mask with default values. (Calculating thresholds)", "Ready."}));
  // Four slices advance the position by 100 / 4 = 25 each; another kZ changes this list.
  EXPECT_EQ(screen.GetPositionsShown(), (std::vector<int32_t>{0, 0, 25, 50, 75, 100, 100, 0}));
}

}  // namespace
