/*
 * Checks a store that combines several layer files of different types. Each input takes a slot,
 * and the heights of all inputs merge into one sorted list whose records are then used to read a
 * layer of a given slot back from its file. The fixture first writes real files with square
 * outlines, so that expected boxes and heights can be computed by hand. Further tests cover inputs
 * that fail, the limit on slots and the lifetime of the store's scratch file.
 */
#include "rapid/MHistoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MessageBoxService.h"
#include "slices/MSliceLayer.h"
#include "surface/tests/TestFiles.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// Returns a new polyline that the caller must hand on; Write gives it to the layer's list and does
// not delete it. The four corners are listed once, and the closing edge comes from the kind.
// Square(10000, 20000, 100000) spans 10000 to 110000 in x.
MPolyline* Square(int32_t x0, int32_t y0, int32_t size) {
  const int32_t xy[8] = {x0, y0, x0 + size, y0, x0 + size, y0 + size, x0, y0 + size};
  MPolyline* p = new MPolyline;
  p->SetPoints(xy, 4);
  p->kind = kPolylineClosed;
  p->outer = kPolylineOuter;
  return p;
}

class MHistoryFileTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
  // directory.
  void SetUp() override { ASSERT_TRUE(scratch_.IsReady()); }

  // A file of `type` with a square of side `size` at each height of `heights`, written from the
  // top down as support generation writes.
  std::string Write(uint16_t type, const std::string& name, const std::vector<int32_t>& heights,
                    int32_t size = 100000) {
    const std::string path = scratch_.File(name);
    std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
    MSliceParams params('s');
    params.resolution = 100;
    file->SetParameters(params);
    // The parameters have to be set before this point, as the header is written here. The header
    // is attempted only if the file could be opened.
    EXPECT_TRUE(file->OpenWrite(MFileName(path.c_str())) && file->WriteHeader());
    // With no heights the loop is skipped, which yields a complete file without layers.
    for (auto it = heights.rbegin(); it != heights.rend(); ++it) {
      MSliceLayer layer;
      layer.z = *it;
      layer.polylines.AddHead(Square(10000, 20000, size));
      // Needed after the square is added, so that the layer is written with a box that covers it.
      layer.UpdateBox();
      EXPECT_TRUE(file->WriteLayer(layer, true, true)) << file->GetError();
    }
    EXPECT_TRUE(file->Finish()) << file->GetError();
    EXPECT_TRUE(file->WriteEnd());
    EXPECT_TRUE(file->Close()) << file->GetError();
    return path;
  }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink boxes_;
  ScopedMessageBoxSink scope_{boxes_};
};

TEST_F(MHistoryFileTest, InputsShareOneHeightListAndDeliverTheirLayers) {
  // The three inputs have six layers but five different heights, because 5000 occurs in two files
  // and must appear once in the list.
  const std::string cli = Write(MSliceFile::kCli, "part.cli", {0, 2500, 5000});
  const std::string ssl = Write(MSliceFile::kSsl, "part.ssl", {5000, 10000}, 200000);
  const std::string one = Write(MSliceFile::kFs, "single.fs", {7500});
  MHistoryFile store;
  ASSERT_TRUE(store.AddInputFile(cli.c_str(), MSliceFile::kCli)) << store.Error();
  ASSERT_TRUE(store.AddInputFile(MFileName(ssl.c_str()), MSliceFile::kSsl)) << store.Error();
  ASSERT_TRUE(store.AddInputFile(one.c_str(), MSliceFile::kFs)) << store.Error();
  EXPECT_EQ(store.Count(), 3);
  std::vector<int32_t> heights;
  for (const MSliceScanInfo* r = store.Layers().First(); r; r = MSortedList::Next(r))
    heights.push_back(r->z);
  EXPECT_EQ(heights, (std::vector<int32_t>{0, 2500, 5000, 7500, 10000}));
  // Thickness comes from the distance between an input's own layers: 5000 - 2500 for the first,
  // 10000 - 5000 for the second. A single layer has no distance, so a constant is used.
  EXPECT_EQ(store.GetThickness(0), 2500);
  EXPECT_EQ(store.GetThickness(1), 5000);
  EXPECT_EQ(store.GetThickness(2), MHistoryFile::kSingleLayerThickness);
  EXPECT_EQ(store.GetResolution(0), 100);
  // A file tells only what it stores; the other parameters are the reading object's.
  EXPECT_EQ(store.GetHatchSpacingX(0), MSliceParams(MSliceParams::kPartKind).hatchSpacingX);
  EXPECT_EQ(store.GetType(1), MSliceFile::kSsl);
  EXPECT_EQ(store.GetMinZ(1), 5000);
  EXPECT_EQ(store.GetMaxZ(1), 10000);
  // 10000 + 100000 = 110000 for the first input. The store's box covers all inputs and so reaches
  // 10000 + 200000 = 210000.
  EXPECT_EQ(store.GetBox(0).maxX, 110000);
  EXPECT_EQ(store.Box().maxX, 210000);
  EXPECT_EQ(store.MinZ(), 0);
  EXPECT_EQ(store.MaxZ(), 10000);
  EXPECT_STREQ(store.GetSlotName(1).GetPath(), ssl.c_str());
  EXPECT_EQ(store.GetSlotFlag(2), 1);

  const MSliceScanInfo* at5000 = store.Layers().Find(5000);
  ASSERT_NE(at5000, nullptr);
  // Both slots share this height record, yet each must deliver the layer of its own file; the
  // different square sizes tell them apart.
  for (uint16_t slot : {0, 1}) {
    MSliceLayer layer;
    ASSERT_TRUE(store.GetLayer(at5000, slot, &layer)) << store.Error();
    EXPECT_EQ(layer.z, 5000);
    ASSERT_EQ(layer.polylines.count, 1);
    EXPECT_EQ(layer.polylines.box.maxX, slot == 0 ? 110000 : 210000);
  }
  MSliceLayer none;
  // Slot 2 is in use but has no layer at 5000, while slot 3 was never filled. Both calls fail, and
  // the error text checked below belongs to the second.
  EXPECT_FALSE(store.GetLayer(at5000, 2, &none));
  EXPECT_FALSE(store.GetLayer(at5000, 3, &none));
  EXPECT_NE(std::string(store.Error()).find("not in use"), std::string::npos);

  // A reset slot takes its heights along; the others keep theirs.
  store.ResetSlot(1);
  heights.clear();
  for (const MSliceScanInfo* r = store.Layers().First(); r; r = MSortedList::Next(r))
    heights.push_back(r->z);
  // Only 10000 disappears with slot 1. The height 5000 stays because slot 0 still has a layer
  // there.
  EXPECT_EQ(heights, (std::vector<int32_t>{0, 2500, 5000, 7500}));
  EXPECT_EQ(store.GetSlotFlag(1), 0);
  EXPECT_EQ(store.Box().maxX, 110000);
  EXPECT_EQ(store.GetResolution(1), MHistoryFile::kEmptyResolution);
  EXPECT_TRUE(store.CloseSlot(2));
  EXPECT_FALSE(store.CloseSlot(2));
  // Closing slot 2 took 7500 along, which leaves 5000 of slot 0 as the highest.
  EXPECT_EQ(store.MaxZ(), 5000);
}

TEST_F(MHistoryFileTest, FailedInputsLeaveNothingBehind) {
  const std::string good = Write(MSliceFile::kCli, "good.cli", {0, 2500});
  const std::string ssl = Write(MSliceFile::kSsl, "cut.ssl", {0, 2500, 5000});
  // The copy without "END" fails its scan after recording every layer.
  std::string bytes = test_files::ReadAll(ssl);
  // Without the marker, find would return npos and substr would keep the whole text, so the file
  // would not be cut at all.
  ASSERT_NE(bytes.find("END"), std::string::npos);
  ASSERT_TRUE(test_files::WriteAll(ssl, bytes.substr(0, bytes.find("END"))));
  const std::string empty = Write(MSliceFile::kFs, "empty.fs", {});
  struct Case {
    const char* what;
    std::string path;
    uint16_t type;
  } cases[] = {
      {"missing file", scratch_.File("none.cli"), MSliceFile::kCli},
      {"unknown type", good, 1},
      {"scan failing at its end", ssl, MSliceFile::kSsl},
      {"no layer", empty, MSliceFile::kFs},
  };
  // One store serves all cases, so a slot or height left over from one failure would show in the
  // counts of the next.
  MHistoryFile store;
  for (const Case& c : cases) {
    EXPECT_FALSE(store.AddInputFile(c.path.c_str(), c.type)) << c.what;
    EXPECT_NE(*store.Error(), '\0') << c.what;
    EXPECT_EQ(store.Count(), 0) << c.what;
    EXPECT_EQ(store.Layers().Count(), 0) << c.what;
  }
  // The next input takes slot 0 and reads right.
  ASSERT_TRUE(store.AddInputFile(good.c_str(), MSliceFile::kCli)) << store.Error();
  EXPECT_EQ(store.Layers().Count(), 2);
  MSliceLayer layer;
  // Reading the highest layer shows that the slot refers to the right file after the failures, not
  // merely that the counts are right.
  EXPECT_TRUE(store.GetLayer(store.Layers().Last(), 0, &layer)) << store.Error();
}

// The same file may be added repeatedly, each time into a new slot. Slots run from 0 to 255, and
// the input after that is refused without changing the count. All share the single height 2500,
// whose record must therefore handle the highest slot number.
TEST_F(MHistoryFileTest, AStoreTakes256Inputs) {
  const std::string one = Write(MSliceFile::kFs, "one.fs", {2500});
  MHistoryFile store;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(store.AddInputFile(one.c_str(), MSliceFile::kFs)) << i;
  EXPECT_FALSE(store.AddInputFile(one.c_str(), MSliceFile::kFs));
  EXPECT_EQ(store.Count(), 256);
  EXPECT_TRUE(store.Layers().First()->HasLayer(255));
}

TEST_F(MHistoryFileTest, TheScratchFileIsUniqueAndGoesWithTheStore) {
  std::string first, second;
  {
    MHistoryFile a, b;
    ASSERT_FALSE(a.ScratchPath().empty());
    EXPECT_NE(a.ScratchPath(), b.ScratchPath());
    // Its header line is emptied when the store opens it again.
    EXPECT_TRUE(vx::platform::PathExists(a.ScratchPath().c_str()));
    EXPECT_EQ(test_files::ReadAll(a.ScratchPath()), "");
    // Copied before the reset, which gives the store a new scratch file and deletes the old one.
    first = a.ScratchPath();
    a.Reset();
    second = a.ScratchPath();
    EXPECT_NE(first, second);
    EXPECT_FALSE(vx::platform::PathExists(first.c_str()));
    EXPECT_TRUE(vx::platform::PathExists(second.c_str()));
  }
  // The block has ended the store's life, and its current scratch file must be gone with it.
  EXPECT_FALSE(vx::platform::PathExists(second.c_str()));
}

}  // namespace
