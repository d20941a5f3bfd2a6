#include "imaging/MImageVolume.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/tests/VolumeFixture.h"

namespace {

constexpr double kPi = 3.14159265359;

MGreyWindow12 TestWindow() {
  MGreyWindow12 window;
  window.SetRange(1000, 3000);
  return window;
}

// A lut that tells every value apart from the background written for columns without one.
std::vector<uint8_t> TestLut() {
  std::vector<uint8_t> lut(256);
  for (int b = 0; b < 256; ++b) lut[b] = static_cast<uint8_t>(b * 7 + 3);
  lut[0] = 250;
  return lut;
}

std::vector<uint8_t> RunValues(const MImageRun& run) {
  if (!run.HasValues()) return {};
  const uint8_t* values = run.GetValues();
  return std::vector<uint8_t>(values, values + run.GetLast() - run.GetFirst() + 1);
}

std::vector<uint8_t> SliceOf(const MImageVolume& volume, uint16_t slice, const uint8_t* lut) {
  std::vector<uint8_t> bytes(volume.GetSize(0) * volume.GetSize(1));
  EXPECT_TRUE(volume.GetSlice(slice, bytes.data(), static_cast<uint32_t>(bytes.size()), lut));
  return bytes;
}

// The slice as the dense series says it should read with its rows moved down by `shift`
// (volume row r holds series row r - shift) in a slice of `rows` rows.
std::vector<uint8_t> DenseSlice(const DenseSeries& s, const MGreyWindow12& window, uint32_t slice,
                                const uint8_t* lut, int32_t shift, uint32_t rows) {
  std::vector<uint8_t> bytes(s.rowLength * rows);
  for (uint32_t r = 0; r < rows; ++r) {
    const int32_t from = static_cast<int32_t>(r) - shift;
    for (uint32_t x = 0; x < s.rowLength; ++x) {
      const int v = from >= 0 && from < s.rows ? s.Display(window, x, from, slice) : -1;
      bytes[r * s.rowLength + x] = v < 0 ? lut[0] : lut[v];
    }
  }
  return bytes;
}

TEST(MImageRun, FillClipsGreyValuesAndMapsThemThroughTheWindow) {
  const MGreyWindow12 window = TestWindow();
  const uint8_t* table = window.GetTable();
  const struct {
    const char* what;
    std::vector<uint16_t> pixels;
    uint16_t first, last;
    int32_t wantLength;
    uint16_t wantMin, wantMax;
  } cases[] = {
      {"values above 4095 count as 4095",
       {100, 1000, 2000, 3000, 4095, 4096, 65535},
       3,
       9,
       7,
       100,
       4095},
      {"one column", {2000}, 5, 5, 1, 2000, 2000},
      {"range kept from before", {1500, 1600}, 0, 1, 2, 1500, 1600},
  };
  for (const auto& c : cases) {
    MImageRun run;
    uint16_t min = 4096, max = 0;
    EXPECT_EQ(run.Fill(c.pixels.data(), c.first, c.last, window, min, max), c.wantLength) << c.what;
    EXPECT_EQ(min, c.wantMin) << c.what;
    EXPECT_EQ(max, c.wantMax) << c.what;
    EXPECT_EQ(run.GetFirst(), c.first) << c.what;
    EXPECT_EQ(run.GetLast(), c.last) << c.what;
    std::vector<uint8_t> want;
    for (uint16_t v : c.pixels) want.push_back(table[v < 4095 ? v : 4095]);
    EXPECT_EQ(RunValues(run), want) << c.what;
  }
  EXPECT_EQ(table[4095], 255);
}

TEST(MImageRun, FillWithoutPixelsOrWithReversedColumnsEmptiesTheRun) {
  const MGreyWindow12 window = TestWindow();
  const uint16_t pixels[] = {2000, 2001, 2002};
  const struct {
    const char* what;
    const uint16_t* pixels;
    uint16_t first, last;
    int32_t want;
  } cases[] = {
      {"null pixels", nullptr, 4, 6, 0},
      {"last before first", pixels, 6, 4, -1},
  };
  for (const auto& c : cases) {
    MImageRun run;
    uint16_t min = 4096, max = 0;
    ASSERT_EQ(run.Fill(pixels, 10, 12, window, min, max), 3);
    min = 4096;
    max = 0;
    EXPECT_EQ(run.Fill(c.pixels, c.first, c.last, window, min, max), c.want) << c.what;
    EXPECT_FALSE(run.HasValues()) << c.what;
    EXPECT_EQ(run.GetFirst(), 0) << c.what;
    EXPECT_EQ(run.GetLast(), 0) << c.what;
    EXPECT_EQ(min, 4096) << c.what;
    EXPECT_EQ(max, 0) << c.what;
  }
}

TEST(MImageRun, MoveFromTakesValuesOnlyFromARunThatHasThem) {
  const MGreyWindow12 window = TestWindow();
  const uint16_t a[] = {1200, 1300};
  const uint16_t b[] = {2500};
  uint16_t min = 4096, max = 0;
  MImageRun source, target;
  source.Fill(a, 7, 8, window, min, max);
  target.Fill(b, 2, 2, window, min, max);
  const std::vector<uint8_t> moved = RunValues(source);

  target.MoveFrom(source);
  EXPECT_EQ(RunValues(target), moved);
  EXPECT_EQ(target.GetFirst(), 7);
  EXPECT_EQ(target.GetLast(), 8);
  EXPECT_FALSE(source.HasValues());
  EXPECT_EQ(source.GetFirst(), 0);
  EXPECT_EQ(source.GetLast(), 0);

  target.MoveFrom(source);
  EXPECT_EQ(RunValues(target), moved);
  EXPECT_EQ(target.GetFirst(), 7);
}

TEST(MImageVolume, NewVolumeHoldsNothing) {
  MImageVolume volume;
  for (uint32_t axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(volume.GetSize(axis), 0);
    EXPECT_EQ(volume.GetGridSize(axis), 0);
  }
  EXPECT_FALSE(volume.HasRuns());
  EXPECT_EQ(volume.GetTiltState(), 0);
  EXPECT_EQ(volume.GetRun(0, 0), nullptr);
  float position = 0;
  EXPECT_FALSE(volume.GetSlicePosition(0, position));
  EXPECT_FALSE(volume.GetStoredSlicePosition(0, position));
  EXPECT_FALSE(volume.SetSlicePosition(0, 1.0f));
  EXPECT_FALSE(volume.BuildSliceGrid());
  EXPECT_FALSE(volume.CorrectGantryTilt());
  EXPECT_EQ(volume.GetGeometry().GetPtr(), nullptr);
  EXPECT_EQ(volume.GetSliceOrder().GetPtr(), nullptr);
}

TEST(MImageVolume, AHandleMakesAnEmptyVolumeOnFirstUseAndSharesIt) {
  MHandle<MImageVolume> project;
  MImageVolume* volume = project.Get();
  ASSERT_NE(volume, nullptr);
  EXPECT_FALSE(volume->HasRuns());
  EXPECT_EQ(volume->GetSize(0), 0);
  ASSERT_TRUE(volume->Create(8, 2, 3));
  const MHandle<MImageVolume> view = project;
  EXPECT_EQ(project.GetRefCount(), 2);
  EXPECT_EQ(view.GetPtr()->GetPayload().GetSize(2), 3);
}

TEST(MImageVolume, CreateMakesEmptyRunsAndReplacesAnEarlierVolume) {
  const MGreyWindow12 window = TestWindow();
  MImageVolume volume;
  const uint16_t pixels[] = {2000, 2100};
  uint16_t min = 4096, max = 0;
  ASSERT_TRUE(volume.Create(16, 3, 2));
  ASSERT_EQ(volume.SetRun(2, 1, pixels, 4, 5, window, min, max), 2);

  const uint16_t sizes[3] = {8, 5, 4};
  ASSERT_TRUE(volume.Create(sizes));
  for (uint32_t axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(volume.GetSize(axis), sizes[axis]);
    EXPECT_EQ(volume.GetGridSize(axis), sizes[axis]);
  }
  EXPECT_TRUE(volume.HasRuns());
  for (uint16_t k = 0; k < 4; ++k)
    for (uint16_t r = 0; r < 5; ++r) {
      const MImageRun* run = volume.GetRun(r, k);
      ASSERT_NE(run, nullptr);
      EXPECT_FALSE(run->HasValues());
    }
  EXPECT_EQ(volume.GetRun(5, 0), nullptr);
  EXPECT_EQ(volume.GetRun(0, 4), nullptr);
}

TEST(MImageVolume, SetRunRefusesWhatDoesNotFitTheVolume) {
  const MGreyWindow12 window = TestWindow();
  const uint16_t pixels[16] = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000,
                               2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
  const struct {
    const char* what;
    bool create;
    uint16_t row, slice, first, last;
    const uint16_t* pixels;
  } cases[] = {
      {"no runs yet", false, 0, 0, 0, 3, pixels},
      {"row past the slice", true, 4, 0, 0, 3, pixels},
      {"slice past the volume", true, 0, 3, 0, 3, pixels},
      {"last column past the row length", true, 1, 1, 5, 8, pixels},
      {"wider than the volume", true, 1, 1, 0, 15, pixels},
      {"last before first", true, 1, 1, 6, 2, pixels},
      {"empty row past the slice", true, 4, 0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    MImageVolume volume;
    if (c.create) {
      ASSERT_TRUE(volume.Create(8, 4, 3));
    }
    uint16_t min = 4096, max = 0;
    EXPECT_EQ(volume.SetRun(c.row, c.slice, c.pixels, c.first, c.last, window, min, max), -1)
        << c.what;
    EXPECT_EQ(min, 4096) << c.what;
    EXPECT_EQ(max, 0) << c.what;
    if (c.create) {
      for (uint16_t k = 0; k < 3; ++k)
        for (uint16_t r = 0; r < 4; ++r) EXPECT_FALSE(volume.GetRun(r, k)->HasValues()) << c.what;
    }
  }
  MImageVolume volume;
  ASSERT_TRUE(volume.Create(8, 4, 3));
  uint16_t min = 4096, max = 0;
  EXPECT_EQ(volume.SetRun(3, 2, pixels, 0, 7, window, min, max), 8) << "the whole row fits";
}

TEST(MImageVolume, GetSliceWritesEveryRowThroughTheLut) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  const DenseSeries s = MakeSeries(20, 9, {0, 1, 2, 3, 4}, 7);
  MImageVolume volume;
  uint16_t min = 4096, max = 0;
  ASSERT_TRUE(FillVolume(volume, s, window, min, max));
  EXPECT_EQ(max, 4095);
  uint16_t denseMin = 4096;
  for (const DenseSeries::Row& r : s.data)
    for (uint16_t g : r.grey) denseMin = g < denseMin ? g : denseMin;
  EXPECT_EQ(min, denseMin);
  for (uint16_t k = 0; k < s.slices; ++k)
    EXPECT_EQ(SliceOf(volume, k, lut.data()), DenseSlice(s, window, k, lut.data(), 0, s.rows))
        << "slice " << k;
}

TEST(MImageVolume, GetSliceRefusals) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  const DenseSeries s = MakeSeries(8, 4, {0, 1}, 3);
  MImageVolume volume;
  uint16_t min = 4096, max = 0;
  ASSERT_TRUE(FillVolume(volume, s, window, min, max));
  std::vector<uint8_t> bytes(32, 0x11);
  const struct {
    const char* what;
    uint16_t slice;
    uint8_t* buffer;
    uint32_t size;
    const uint8_t* lut;
  } cases[] = {
      {"slice past the volume", 2, bytes.data(), 32, lut.data()},
      {"buffer one byte short", 0, bytes.data(), 31, lut.data()},
      {"no buffer", 0, nullptr, 32, lut.data()},
      {"no lut", 0, bytes.data(), 32, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(volume.GetSlice(c.slice, c.buffer, c.size, c.lut)) << c.what;
    EXPECT_EQ(bytes, std::vector<uint8_t>(32, 0x11)) << c.what;
  }
}

TEST(MImageVolume, FreeRunLeavesBackgroundAndKeepsTheColumns) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  MImageVolume volume;
  ASSERT_TRUE(volume.Create(8, 2, 1));
  const uint16_t pixels[] = {2000, 2500, 3000};
  uint16_t min = 4096, max = 0;
  ASSERT_EQ(volume.SetRun(1, 0, pixels, 2, 4, window, min, max), 3);
  ASSERT_TRUE(volume.FreeRun(1, 0));
  const MImageRun* run = volume.GetRun(1, 0);
  EXPECT_FALSE(run->HasValues());
  EXPECT_EQ(run->GetFirst(), 2);
  EXPECT_EQ(run->GetLast(), 4);
  EXPECT_EQ(SliceOf(volume, 0, lut.data()), std::vector<uint8_t>(16, lut[0]));
  EXPECT_FALSE(volume.FreeRun(2, 0));
  EXPECT_FALSE(volume.FreeRun(0, 1));
}

// The grid slice a plain search over every stored slice finds nearest to z (the lower on a tie).
uint16_t NearestSlice(const std::vector<float>& positions, double z) {
  uint16_t best = 0;
  for (uint16_t k = 1; k < positions.size(); ++k)
    if (std::fabs(z - positions[k]) < std::fabs(z - positions[best])) best = k;
  return best;
}

TEST(MImageVolume, SliceGridMapsGridSlicesToTheNearestStoredSlices) {
  const struct {
    std::vector<float> positions;
    float spacing;
    uint16_t gridCount;
  } cases[] = {
      {{0, 1, 2, 4}, 1.0f, 5},
      {{0, 2.5f, 3, 7}, 0.5f, 15},
      {{10, 11.5f, 12, 12.5f, 20}, 0.5f, 21},
      {{0, 3, 3.5f}, 0.5f, 8},
      {{-40, -38.75f, -37.5f, -30}, 1.25f, 9},
      {{0, 0.7f, 2.1f}, 0.7f, 4},
      {{0, 0.3f, 0.9f}, 0.3f, 4},
      {{0, 1, 2.6f}, 1.0f, 3},
      {{0, 1.7f, 2.7f}, 1.0f, 4},
      {{0, 1, 3.5f, 6, 7}, 1.0f, 8},
      {{5}, 1.0f, 1},
  };
  const MGreyWindow12 window = TestWindow();
  for (const auto& c : cases) {
    const std::string what = "positions from " + std::to_string(c.positions.front()) + " to " +
                             std::to_string(c.positions.back());
    const DenseSeries s = MakeSeries(4, 2, c.positions, 1);
    MImageVolume volume;
    uint16_t min = 4096, max = 0;
    ASSERT_TRUE(FillVolume(volume, s, window, min, max)) << what;
    ASSERT_TRUE(volume.BuildSliceGrid()) << what;
    const MImageOrder* order = volume.GetSliceOrder().Get();
    ASSERT_EQ(order->gridCount, c.gridCount) << what;
    ASSERT_EQ(order->sliceCount, s.slices) << what;
    EXPECT_EQ(volume.GetGridSize(2), c.gridCount) << what;
    EXPECT_FLOAT_EQ(volume.GetGeometry().Get()->sliceSpacing, c.spacing) << what;

    std::vector<uint16_t> wantToSlice(c.gridCount);
    for (uint16_t g = 0; g < c.gridCount; ++g)
      wantToSlice[g] = g + 1 == c.gridCount
                           ? s.slices - 1
                           : NearestSlice(c.positions, c.positions[0] + double(g) * c.spacing);
    std::vector<uint16_t> wantToGrid(s.slices);
    for (uint16_t k = 0; k < s.slices; ++k) {
      int best = -1;
      for (uint16_t g = 0; g < c.gridCount; ++g) {
        const double d = std::fabs(c.positions[0] + double(g) * c.spacing - c.positions[k]);
        if (wantToSlice[g] == k &&
            (best < 0 || d < std::fabs(c.positions[0] + double(best) * c.spacing - c.positions[k])))
          best = g;
      }
      if (best < 0)
        for (best = 0; best < c.gridCount && wantToSlice[best] <= k;) ++best;
      wantToGrid[k] = static_cast<uint16_t>(best);
    }
    EXPECT_EQ(std::vector<uint16_t>(order->gridToSlice, order->gridToSlice + c.gridCount),
              wantToSlice)
        << what;
    EXPECT_EQ(std::vector<uint16_t>(order->sliceToGrid, order->sliceToGrid + s.slices), wantToGrid)
        << what;
    for (uint16_t g = 0; g < c.gridCount; ++g) {
      float position = 0;
      ASSERT_TRUE(volume.GetSlicePosition(g, position)) << what;
      EXPECT_EQ(position, c.positions[wantToSlice[g]]) << what;
      EXPECT_EQ(volume.GetGridRun(1, g), volume.GetRun(1, wantToSlice[g])) << what;
    }
    float position = 0;
    EXPECT_FALSE(volume.GetSlicePosition(c.gridCount, position)) << what;
    EXPECT_EQ(volume.GetGridRun(0, c.gridCount), nullptr) << what;
    EXPECT_EQ(volume.GetGridRun(2, 0), nullptr) << what;
  }
}

TEST(MImageVolume, HalfwayGridSliceKeepsTheLowerStoredSlice) {
  const MGreyWindow12 window = TestWindow();
  const DenseSeries s = MakeSeries(4, 2, {0, 1, 2, 4}, 1);
  MImageVolume volume;
  uint16_t min = 4096, max = 0;
  ASSERT_TRUE(FillVolume(volume, s, window, min, max));
  ASSERT_TRUE(volume.BuildSliceGrid());
  const MImageOrder* order = volume.GetSliceOrder().Get();
  EXPECT_EQ(std::vector<uint16_t>(order->gridToSlice, order->gridToSlice + 5),
            (std::vector<uint16_t>{0, 1, 2, 2, 3}));
  EXPECT_EQ(std::vector<uint16_t>(order->sliceToGrid, order->sliceToGrid + 4),
            (std::vector<uint16_t>{0, 1, 2, 4}));
}

TEST(MImageVolume, SliceGridRefusesPositionsThatCannotFormOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    std::vector<float> positions;
  } cases[] = {
      {"all equal", {5, 5, 5}},
      {"falling", {3, 2, 1}},
      {"one step back", {0, 2, 1, 3}},
      {"repeated position", {0, 1, 1, 2}},
      {"not a number", {0, nan, 2}},
      {"infinite", {0, 1, inf}},
      {"more grid slices than 65535", {0, 0.001f, 100}},
  };
  const MGreyWindow12 window = TestWindow();
  for (const auto& c : cases) {
    const DenseSeries s = MakeSeries(4, 2, c.positions, 1);
    MImageVolume volume;
    uint16_t min = 4096, max = 0;
    ASSERT_TRUE(FillVolume(volume, s, window, min, max)) << c.what;
    EXPECT_FALSE(volume.BuildSliceGrid()) << c.what;
    EXPECT_EQ(volume.GetGridRun(0, 0), nullptr) << c.what;
    float position = 0;
    EXPECT_FALSE(volume.GetSlicePosition(0, position)) << c.what;
  }
  MImageVolume empty;
  ASSERT_TRUE(empty.Create(4, 2, 0));
  EXPECT_FALSE(empty.BuildSliceGrid()) << "no slices";
}

TEST(MImageVolume, SliceGridWritesTheSpacingIntoTheSharedGeometry) {
  const MGreyWindow12 window = TestWindow();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(4, 2, {0, 2.5f, 5}, 1);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  EXPECT_EQ(project.Get()->sliceSpacing, 2.5f);
  EXPECT_EQ(project.Get()->tiltedSliceDistance,
            static_cast<float>(std::cos(20.0 * kPi / 180.0) * 2.5));
  EXPECT_TRUE(volume.GetGeometry().IsSame(project));
}

// The tilt tables a plain computation in double precision gives for the same series.
struct WantTilt {
  int32_t largest;
  std::vector<int32_t> shift;
  std::vector<float> corrected;
};

WantTilt ComputeTilt(const std::vector<float>& z, double tilt, double pixelSize) {
  WantTilt w;
  const double angle = std::fabs(tilt) * kPi / 180.0;
  w.largest = static_cast<int32_t>((z.back() - z.front()) / pixelSize * std::sin(angle));
  for (float zi : z) {
    w.shift.push_back(static_cast<int32_t>((zi - z.front()) / pixelSize * std::sin(angle)));
    w.corrected.push_back(static_cast<float>((zi - z.front()) * std::cos(angle) + z.front()));
  }
  return w;
}

TEST(MImageVolume, GantryTiltTablesShiftEachSliceByItsDistance) {
  const struct {
    const char* what;
    float tilt, pixelSize;
    std::vector<float> positions;
    int32_t wantLargest;
  } cases[] = {
      {"20 degrees, 0.5 mm, 0 .. 10 mm", 20.0f, 0.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6},
      {"negative tilt uses its size", -20.0f, 0.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6},
      {"irregular positions", 12.5f, 0.3f, {-20, -17.5f, -15, -10, 0, 2.5f}, 16},
      {"no tilt", 0.0f, 0.5f, {0, 1, 3}, 0},
  };
  const MGreyWindow12 window = TestWindow();
  for (const auto& c : cases) {
    MHandle<MGeometryRecord> project;
    project.Get()->gantryTilt = c.tilt;
    project.Get()->pixelSize = c.pixelSize;
    const DenseSeries s = MakeSeries(4, 7, c.positions, 2);
    MImageVolume volume;
    ASSERT_TRUE(LoadVolume(volume, s, window, project)) << c.what;
    const MTiltTable* t = volume.GetTiltHelper();
    ASSERT_NE(t, nullptr);
    const WantTilt want = ComputeTilt(c.positions, c.tilt, c.pixelSize);
    ASSERT_EQ(want.largest, c.wantLargest) << c.what;
    ASSERT_EQ(t->sliceCount, s.slices) << c.what;
    EXPECT_EQ(t->untiltedRows, 7) << c.what;
    EXPECT_EQ(t->tiltedRows, 7 + c.wantLargest) << c.what;
    for (uint16_t i = 0; i < s.slices; ++i) {
      EXPECT_EQ(t->shift[i], want.shift[i]) << c.what << ", slice " << i;
      EXPECT_EQ(t->complement[i], want.largest - want.shift[i]) << c.what << ", slice " << i;
      EXPECT_EQ(t->untiltedPositions[i], c.positions[i]) << c.what << ", slice " << i;
      EXPECT_NEAR(t->correctedPositions[i], want.corrected[i], 1e-5) << c.what << ", slice " << i;
    }
  }
}

TEST(MImageVolume, GantryTiltTablesAreRefusedWhereTheyCannotBeMade) {
  const MGreyWindow12 window = TestWindow();
  const struct {
    const char* what;
    float tilt, pixelSize;
    std::vector<float> positions;
  } cases[] = {
      {"no pixel size", 20.0f, 0.0f, {0, 1, 2}},
      {"negative pixel size", 20.0f, -0.5f, {0, 1, 2}},
      {"tilt not a number", std::numeric_limits<float>::quiet_NaN(), 0.5f, {0, 1, 2}},
      {"falling positions", 20.0f, 0.5f, {2, 1, 0}},
      {"more than 65535 rows", 30.0f, 0.001f, {0, 200}},
  };
  for (const auto& c : cases) {
    MHandle<MGeometryRecord> project;
    project.Get()->gantryTilt = c.tilt;
    project.Get()->pixelSize = c.pixelSize;
    const DenseSeries s = MakeSeries(4, 3, c.positions, 2);
    MImageVolume volume;
    uint16_t min = 4096, max = 0;
    ASSERT_TRUE(FillVolume(volume, s, window, min, max)) << c.what;
    volume.GetGeometry() = project;
    EXPECT_FALSE(volume.CorrectGantryTilt()) << c.what;
    EXPECT_FALSE(volume.ApplyTiltCorrection(1)) << c.what;
    EXPECT_EQ(volume.GetSize(1), 3) << c.what;
  }
}

TEST(MImageVolume, CorrectGantryTiltLeavesTheOldTablesToTheirOtherHolders) {
  const MGreyWindow12 window = TestWindow();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(4, 3, {0, 5, 10}, 2);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  MHandle<MTiltTable> masks = volume.GetTiltTables();
  const MTiltTable* before = masks.Get();
  ASSERT_TRUE(volume.CorrectGantryTilt());
  EXPECT_NE(volume.GetTiltHelper(), before);
  EXPECT_EQ(masks.Get(), before);
  EXPECT_EQ(masks.Get()->tiltedRows, 3 + 6);

  ASSERT_TRUE(volume.ApplyTiltCorrection(1));
  EXPECT_FALSE(volume.CorrectGantryTilt()) << "the rows are already corrected";
}

TEST(MImageVolume, ApplyTiltCorrectionMovesEachSlicesRows) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const std::vector<float> positions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const DenseSeries s = MakeSeries(12, 10, positions, 4);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  const WantTilt want = ComputeTilt(positions, 20.0, 0.5);
  ASSERT_EQ(want.largest, 6);
  ASSERT_EQ(want.shift.front(), 0);

  // Each state's shift of slice i, untilted rows moving down by it.
  auto shiftOf = [&](int32_t state, uint16_t i) {
    return state == 0 ? 0 : state > 0 ? want.largest - want.shift[i] : want.shift[i];
  };
  const int32_t sequence[] = {1, -1, 0, -1, 1, 0};
  for (int32_t direction : sequence) {
    ASSERT_TRUE(volume.ApplyTiltCorrection(direction)) << "to " << direction;
    EXPECT_EQ(volume.GetTiltState(), direction);
    const uint16_t rows = direction == 0 ? 10 : 16;
    EXPECT_EQ(volume.GetSize(1), rows);
    EXPECT_EQ(volume.GetGridSize(1), rows);
    for (uint16_t i = 0; i < s.slices; ++i) {
      EXPECT_EQ(SliceOf(volume, i, lut.data()),
                DenseSlice(s, window, i, lut.data(), shiftOf(direction, i), rows))
          << "state " << direction << ", slice " << i;
    }
    for (uint16_t g = 0; g < volume.GetGridSize(2); ++g) {
      float position = 0;
      ASSERT_TRUE(volume.GetSlicePosition(g, position));
      EXPECT_NEAR(position, direction == 0 ? positions[g] : want.corrected[g], 1e-5);
      EXPECT_EQ(volume.GetGridRun(rows - 1, g), volume.GetRun(rows - 1, g));
    }
  }
}

TEST(MImageVolume, StoredSlicePositionsFollowTheTiltCorrectionAndOutliveUnloading) {
  const MGreyWindow12 window = TestWindow();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  // Irregular positions: stored slice s is not grid slice s.
  const std::vector<float> positions = {0, 2, 3, 6};
  const DenseSeries s = MakeSeries(8, 4, positions, 5);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  const WantTilt want = ComputeTilt(positions, 20.0, 0.5);
  const struct {
    const char* what;
    int32_t state;
    bool unload;
  } steps[] = {{"loaded", 0, false},           {"corrected upwards", 1, false},
               {"corrected", -1, false},       {"back untilted", 0, false},
               {"corrected again", -1, false}, {"unloaded", -1, true}};
  for (const auto& step : steps) {
    if (step.unload) {
      volume.Unload();
    } else {
      ASSERT_TRUE(volume.ApplyTiltCorrection(step.state)) << step.what;
    }
    for (uint16_t slice = 0; slice < 4; ++slice) {
      float position = -1;
      ASSERT_TRUE(volume.GetStoredSlicePosition(slice, position)) << step.what;
      EXPECT_NEAR(position, step.state == 0 ? positions[slice] : want.corrected[slice], 1e-5)
          << step.what << ", slice " << slice;
    }
    float position = -1;
    EXPECT_FALSE(volume.GetStoredSlicePosition(4, position)) << step.what;
    EXPECT_EQ(position, -1) << step.what;
  }
  volume.FreeAll();
  float position = -1;
  EXPECT_FALSE(volume.GetStoredSlicePosition(0, position));
}

TEST(MImageVolume, FirstSliceMovesByTheLargestShiftForPlusOne) {
  const MGreyWindow12 window = TestWindow();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(8, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4);
  for (int32_t direction : {1, -1}) {
    MImageVolume volume;
    ASSERT_TRUE(LoadVolume(volume, s, window, project));
    const MImageRun* first = volume.GetRun(0, 0);
    const bool hadValues = first->HasValues();
    const std::vector<uint8_t> values = RunValues(*first);
    ASSERT_TRUE(volume.ApplyTiltCorrection(direction));
    const uint16_t row = direction > 0 ? 6 : 0;
    EXPECT_EQ(volume.GetRun(row, 0)->HasValues(), hadValues) << direction;
    EXPECT_EQ(RunValues(*volume.GetRun(row, 0)), values) << direction;
  }
}

TEST(MImageVolume, ZeroTiltOnlyReseatsTheRuns) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  MHandle<MGeometryRecord> project;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(8, 5, {0, 1.5f, 3}, 9);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  ASSERT_TRUE(volume.ApplyTiltCorrection(1));
  EXPECT_EQ(volume.GetSize(1), 5);
  for (uint16_t i = 0; i < 3; ++i)
    EXPECT_EQ(SliceOf(volume, i, lut.data()), DenseSlice(s, window, i, lut.data(), 0, 5));
  float position = 0;
  ASSERT_TRUE(volume.GetSlicePosition(1, position));
  EXPECT_EQ(position, 1.5f);
}

TEST(MImageVolume, ApplyTiltCorrectionRefusals) {
  const MGreyWindow12 window = TestWindow();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(8, 4, {0, 5, 10}, 4);
  const DenseSeries other = MakeSeries(8, 4, {0, 5, 10, 15}, 4);

  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  EXPECT_FALSE(volume.ApplyTiltCorrection(2)) << "no such direction";
  EXPECT_FALSE(volume.ApplyTiltCorrection(-2)) << "no such direction";
  EXPECT_TRUE(volume.ApplyTiltCorrection(0)) << "already untilted";

  MImageVolume untabled;
  uint16_t min = 4096, max = 0;
  ASSERT_TRUE(FillVolume(untabled, s, window, min, max));
  EXPECT_FALSE(untabled.ApplyTiltCorrection(1)) << "no tables";

  MImageVolume larger;
  ASSERT_TRUE(LoadVolume(larger, other, window, project));
  untabled.GetTiltTables() = larger.GetTiltTables();
  EXPECT_FALSE(untabled.ApplyTiltCorrection(1)) << "tables of another slice count";
  EXPECT_EQ(untabled.GetTiltState(), 0);

  volume.Unload();
  EXPECT_FALSE(volume.ApplyTiltCorrection(1)) << "unloaded";
  EXPECT_EQ(volume.GetTiltState(), 0);
  EXPECT_EQ(volume.GetSize(1), 4);
}

TEST(MImageVolume, UnloadReportsItsStepAndKeepsEverythingButTheRuns) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = 20.0f;
  project.Get()->pixelSize = 0.5f;
  const DenseSeries s = MakeSeries(8, 4, {0, 2, 3, 6}, 5);
  MImageVolume volume;
  ASSERT_TRUE(LoadVolume(volume, s, window, project));
  ASSERT_TRUE(volume.ApplyTiltCorrection(-1));
  const uint16_t rows = volume.GetSize(1);
  float before = 0;
  ASSERT_TRUE(volume.GetSlicePosition(3, before));

  RecordingProgressDisplay screen;
  MProgress::Instance().SetDisplay(&screen);
  ProgressBegin("Closing 3D views", false);
  volume.Unload();
  ProgressEnd();
  MProgress::Instance().SetDisplay(nullptr);

  const auto& updates = screen.GetUpdates();
  ASSERT_GE(updates.size(), 4u);
  EXPECT_EQ(updates[1].statusText, "Closing 3D views (Unloading Images)");
  EXPECT_EQ(screen.GetPositionsShown(), (std::vector<int32_t>{0, 0, 50, 100, 0}));

  EXPECT_FALSE(volume.HasRuns());
  EXPECT_EQ(volume.GetSize(0), 8);
  EXPECT_EQ(volume.GetSize(1), rows);
  EXPECT_EQ(volume.GetSize(2), 4);
  EXPECT_EQ(volume.GetTiltState(), -1);
  EXPECT_EQ(volume.GetGridRun(0, 0), nullptr);
  float position = 0;
  ASSERT_TRUE(volume.GetSlicePosition(3, position));
  EXPECT_EQ(position, before);
  EXPECT_EQ(SliceOf(volume, 1, lut.data()), std::vector<uint8_t>(8 * rows, lut[0]));
}

TEST(MImageVolume, UnloadingAndReloadingGivesTheSameVolume) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  MHandle<MGeometryRecord> project;
  project.Get()->gantryTilt = -15.0f;
  project.Get()->pixelSize = 0.25f;
  const DenseSeries s = MakeSeries(16, 12, {0, 1, 2, 4, 5, 7}, 11);

  struct Snapshot {
    uint16_t size[3], grid[3];
    int32_t tiltState;
    std::vector<float> positions;
    std::vector<std::vector<uint8_t>> slices;
    bool operator==(const Snapshot&) const = default;
  };
  auto take = [&](const MImageVolume& v) {
    Snapshot shot{};
    for (uint32_t a = 0; a < 3; ++a) {
      shot.size[a] = v.GetSize(a);
      shot.grid[a] = v.GetGridSize(a);
    }
    shot.tiltState = v.GetTiltState();
    for (uint16_t g = 0; g < v.GetGridSize(2); ++g) {
      float position = 0;
      EXPECT_TRUE(v.GetSlicePosition(g, position));
      shot.positions.push_back(position);
    }
    for (uint16_t k = 0; k < v.GetSize(2); ++k) shot.slices.push_back(SliceOf(v, k, lut.data()));
    return shot;
  };

  for (int32_t state : {-1, 0, 1}) {
    MImageVolume volume;
    ASSERT_TRUE(LoadVolume(volume, s, window, project));
    ASSERT_TRUE(volume.ApplyTiltCorrection(state));
    const Snapshot before = take(volume);

    volume.Unload();
    const int32_t saved = volume.GetTiltState();
    ASSERT_TRUE(LoadVolume(volume, s, window, project));
    ASSERT_TRUE(volume.ApplyTiltCorrection(saved));
    EXPECT_TRUE(take(volume) == before) << "tilt state " << state;
  }
}

// --- Loading from image files, in the project loader's calling order ---------------------------

// A slice of `rows` × `columns` raw pixels: air (0) left and right of a body whose columns and
// values (up to 5000, above the 12-bit range) change with the row and the slice; some rows are
// all air.
std::vector<uint16_t> ScannerSlice(uint16_t rows, uint16_t columns, uint32_t slice) {
  std::vector<uint16_t> pixels(rows * columns, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    if ((r + slice) % 5 == 0) continue;
    const uint32_t first = (r + 2 * slice) % 4;
    const uint32_t last = columns - 1 - (r * 3 + slice) % 3;
    for (uint32_t c = first; c <= last; ++c)
      pixels[r * columns + c] =
          static_cast<uint16_t>(20 + (c * 397 + r * 131 + slice * 977) % 4981);
  }
  return pixels;
}

// An image file of the slice, row-compressed as the image import writes it.
bool WriteImageFile(const std::string& path, const std::vector<uint16_t>& pixels, uint16_t rows,
                    uint16_t columns, float position) {
  auto plain = std::make_unique<MImage16>(rows, columns);
  std::copy(pixels.begin(), pixels.end(), plain->GetPixels());
  plain->SetPixelsValid(true);
  MCompressedImage image;
  image.SetPlain(std::move(plain));
  uint16_t minValue = 0, maxValue = 0;
  if (image.Compress(10, 5000, minValue, maxValue) == 0) return false;
  image.DeletePlain();
  MImageFile file;
  file.SetFromImage(image);
  file.SetFloat(MImageFile::kPixelSize, 0.5f);
  file.SetFloat(MImageFile::kSlicePos, position);
  if (!file.OpenWrite(MFileName(path.c_str()))) return false;
  const bool written = file.WriteHeader() != 0 && file.WriteImage(image);
  return file.Close() && written;
}

// Reads image file j into the volume: its position, then every decoded row bottom-up. Returns
// the number of rows SetRun refused, -1 when the file cannot be read.
int ReadImageFileInto(MImageVolume& volume, const std::string& path, uint16_t j,
                      const MGreyWindow12& window, uint16_t& min, uint16_t& max) {
  MImageFile file;
  MCompressedImage image;
  uint16_t height = 0;
  float position = 0;
  if (!file.OpenRead(MFileName(path.c_str())) || file.ReadImageHeader() == 0 ||
      !file.GetUShort(MImageFile::kYSize, height) || !file.ReadImage(image) ||
      !file.GetFloat(MImageFile::kSlicePos, position) || !volume.SetSlicePosition(j, position))
    return -1;
  int refused = 0;
  for (uint16_t r = 0; r < height; ++r) {
    uint16_t first = 0, last = 0;
    const uint16_t* row = image.GetRowValues(r, first, last);
    if (volume.SetRun(height - 1 - r, j, row != nullptr ? row + first : nullptr, first, last,
                      window, min, max) < 0)
      ++refused;
  }
  return refused;
}

class ImageFileLoad : public testing::Test {
 protected:
  std::string PathOf(int j) const {
    return (std::filesystem::path(testing::TempDir()) /
            ("volume_load_" + std::to_string(getpid()) + "_" + std::to_string(j) + ".img"))
        .string();
  }
  void TearDown() override {
    for (int j = 0; j < kImages + 1; ++j) std::filesystem::remove(PathOf(j));
  }

  static constexpr int kImages = 4;
  static constexpr uint16_t kRows = 9, kColumns = 10;
};

TEST_F(ImageFileLoad, SlicesReadFromImageFilesLandBottomUpThroughTheWindow) {
  const MGreyWindow12 window = TestWindow();
  const std::vector<uint8_t> lut = TestLut();
  const float positions[kImages] = {-12.5f, -11.25f, -10, -7.5f};
  std::vector<std::vector<uint16_t>> slices;
  for (int j = 0; j < kImages; ++j) {
    slices.push_back(ScannerSlice(kRows, kColumns, j));
    ASSERT_TRUE(WriteImageFile(PathOf(j), slices[j], kRows, kColumns, positions[j]));
  }

  // The first file sizes the volume, its width rounded up to a multiple of 4.
  MImageFile first;
  uint16_t width = 0, height = 0;
  ASSERT_TRUE(first.OpenRead(MFileName(PathOf(0).c_str())));
  ASSERT_NE(first.ReadImageHeader(), 0);
  ASSERT_TRUE(first.GetUShort(MImageFile::kXSize, width));
  ASSERT_TRUE(first.GetUShort(MImageFile::kYSize, height));
  first.Close();
  MImageVolume volume;
  ASSERT_TRUE(volume.Create(static_cast<uint16_t>((width + 3) & ~3), height, kImages));
  ASSERT_EQ(volume.GetSize(0), 12);

  uint16_t min = 4096, max = 0;
  for (int j = 0; j < kImages; ++j)
    ASSERT_EQ(ReadImageFileInto(volume, PathOf(j), static_cast<uint16_t>(j), window, min, max), 0);
  MHandle<MGeometryRecord> project;
  project.Get()->pixelSize = 0.5f;
  volume.GetGeometry() = project;
  ASSERT_TRUE(volume.BuildSliceGrid());
  ASSERT_TRUE(volume.CorrectGantryTilt());

  uint16_t wantMin = 4096, wantMax = 0;
  for (int j = 0; j < kImages; ++j) {
    std::vector<uint8_t> want(12 * kRows, lut[0]);
    for (uint32_t r = 0; r < kRows; ++r)
      for (uint32_t c = 0; c < kColumns; ++c) {
        const uint16_t v = slices[j][r * kColumns + c];
        if (v == 0) continue;
        const uint16_t clipped = v < 4095 ? v : 4095;
        wantMin = clipped < wantMin ? clipped : wantMin;
        wantMax = clipped > wantMax ? clipped : wantMax;
        want[(kRows - 1 - r) * 12 + c] = lut[window.GetTable()[clipped]];
      }
    EXPECT_EQ(SliceOf(volume, static_cast<uint16_t>(j), lut.data()), want) << "image " << j;
  }
  EXPECT_EQ(min, wantMin);
  EXPECT_EQ(max, 4095);
  EXPECT_EQ(wantMax, 4095);
  EXPECT_EQ(volume.GetGridSize(2), 5);
  float position = 0;
  ASSERT_TRUE(volume.GetSlicePosition(4, position));
  EXPECT_EQ(position, -7.5f);
}

TEST_F(ImageFileLoad, RowsOfAWiderImageAreRefused) {
  const MGreyWindow12 window = TestWindow();
  ASSERT_TRUE(WriteImageFile(PathOf(0), ScannerSlice(kRows, kColumns, 0), kRows, kColumns, 0));
  ASSERT_TRUE(WriteImageFile(PathOf(1), ScannerSlice(kRows, 16, 1), kRows, 16, 1));
  MImageVolume volume;
  ASSERT_TRUE(volume.Create(12, kRows, 2));
  uint16_t min = 4096, max = 0;
  EXPECT_EQ(ReadImageFileInto(volume, PathOf(0), 0, window, min, max), 0);
  // Every row of the wider image holding a value reaches past column 11.
  int bodies = 0;
  const std::vector<uint16_t> wide = ScannerSlice(kRows, 16, 1);
  for (uint32_t r = 0; r < kRows; ++r) bodies += wide[r * 16 + 13] != 0;
  ASSERT_GT(bodies, 0);
  EXPECT_EQ(ReadImageFileInto(volume, PathOf(1), 1, window, min, max), bodies);
  for (uint16_t r = 0; r < kRows; ++r) EXPECT_FALSE(volume.GetRun(r, 1)->HasValues());
}

}  // namespace
