// The interaction modes of the image views without windows: the mode table and its two sets,
// the manager's most-recently-used order with its mode hints and one-shot returns, and the zoom
// arithmetic of the view window.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "app/MMouseModeManager.h"
#include "app/ViewModeTable.h"
#include "objects/MUpdateMouse.h"

using namespace view_modes;

namespace {

// Records the mode hints that reach the main window.
class ModeHints : public MHintWindow {
 public:
  ModeHints() { MUpdateBase::SetMainWindow(this); }
  ~ModeHints() { MUpdateBase::SetMainWindow(nullptr); }
  void OnHint(MUpdateBase& hint) override {
    if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse)))
      seen.push_back({mouse->modeId, mouse->temporaryFlag, hint.GetSender()});
  }
  MHintDocument* GetActiveDocument() override { return nullptr; }
  struct Seen {
    uint32_t mode;
    uint8_t temporary;
    const void* sender;
  };
  std::vector<Seen> seen;
};

struct Modes {
  Modes() {
    for (const ModeRow& row : kModeRows) owned.emplace_back(row.id, row.objectsFirst, row.extra);
  }
  void Register(MMouseModeManager& manager, const uint32_t* set, size_t count) {
    for (size_t i = 0; i < count; ++i)
      for (MMouseMode& mode : owned)
        if (mode.GetId() == set[i]) {
          EXPECT_TRUE(manager.AddMode(&mode));
        }
  }
  std::deque<MMouseMode> owned;
};

}  // namespace

TEST(ViewModeTableTest, TheTableAndItsSets) {
  EXPECT_EQ(kModeRowCount, 30u);
  std::set<uint32_t> ids;
  for (const ModeRow& row : kModeRows) ids.insert(row.id);
  EXPECT_EQ(ids.size(), 30u);
  EXPECT_EQ(FindMode(15), nullptr);
  EXPECT_EQ(FindMode(31), nullptr);
  // The one-shot modes: Zoom, Move Once, Profile, Reslice on Polyline, Label.
  std::set<uint32_t> oneShot;
  for (const ModeRow& row : kModeRows)
    if (row.extra == 7) oneShot.insert(row.id);
  EXPECT_EQ(oneShot, (std::set<uint32_t>{1, 6, 11, 12, 14}));
  EXPECT_EQ(std::size(kSet2D), 28u);
  EXPECT_EQ(std::size(kSet3D), 9u);
  for (uint32_t id : kSet2D) EXPECT_NE(FindMode(id), nullptr) << id;
  for (uint32_t id : kSet3D) EXPECT_NE(FindMode(id), nullptr) << id;
  EXPECT_EQ(std::set<uint32_t>(std::begin(kSet2D), std::end(kSet2D)).count(kRotate), 0u);
  // Commands and keys.
  EXPECT_EQ(FindModeCommand(kCmdEditThreshold)->mode, kEdit);
  EXPECT_EQ(FindModeCommand(kCmdFitSphere)->mode, kFitSurface);
  EXPECT_EQ(FindModeCommand(kCmdNextSlice), nullptr);
  EXPECT_EQ(AcceleratorCommand(0x26), kCmdNextSlice);
  EXPECT_EQ(AcceleratorCommand(0x22), kCmdTenSlicesDown);
  EXPECT_EQ(AcceleratorCommand('X'), 0u);
}

TEST(ViewModeTableTest, ZoomKeepsTheCentre) {
  const struct {
    float x0, x1, factor, width;
  } cases[] = {
      {0, 99, 0.75f, 75},   // 25 % in on 99 units: 75
      {0, 99, 1.25f, 125},  // out
      {10, 10, 0.75f, 0.75f},
      {-50, 50, 0.75f, 75.75f},
  };
  for (const auto& c : cases) {
    float x0 = c.x0, y0 = c.x0, x1 = c.x1, y1 = c.x1;
    ScaleWindow(x0, y0, x1, y1, c.factor);
    EXPECT_FLOAT_EQ(x1 - x0, c.width) << c.x0 << " " << c.x1 << " " << c.factor;
    EXPECT_FLOAT_EQ(x0 + x1, c.x0 + c.x1);
    EXPECT_FLOAT_EQ(y1 - y0, c.width);
  }
  float x0 = -12.5f, y0 = -3, x1 = 70, y1 = 50;
  ClipWindow(x0, y0, x1, y1, 64, 48);
  EXPECT_EQ(x0, 0.0f);
  EXPECT_EQ(y0, 0.0f);
  EXPECT_EQ(x1, 63.0f);
  EXPECT_EQ(y1, 47.0f);
}

TEST(MMouseModeManagerTest, ModesInMostRecentlyUsedOrderWithTheirHints) {
  ModeHints hints;
  Modes modes;
  MMouseModeManager manager;
  const int view = 0;
  manager.SetSender(&view, nullptr);
  modes.Register(manager, kSet2D, std::size(kSet2D));
  EXPECT_EQ(manager.GetModeCount(), 28u);
  EXPECT_FALSE(manager.AddMode(&modes.owned[0]));  // one mode per id
  EXPECT_EQ(manager.GetActiveId(), kSelection);
  // A mode the set lacks cannot be activated and sends nothing.
  EXPECT_FALSE(manager.Activate(kRotate, nullptr, 1));
  EXPECT_FALSE(manager.SetActiveMode(kRotate));
  EXPECT_TRUE(hints.seen.empty());
  ASSERT_TRUE(manager.Activate(kThresholding, nullptr, 1));
  ASSERT_TRUE(manager.Activate(kZoom, nullptr, 1));
  ASSERT_EQ(hints.seen.size(), 2u);
  EXPECT_EQ(hints.seen[0].mode, kThresholding);
  EXPECT_EQ(hints.seen[0].temporary, 0);
  EXPECT_EQ(hints.seen[0].sender, &view);
  EXPECT_EQ(hints.seen[1].mode, kZoom);
  EXPECT_EQ(hints.seen[1].temporary, 1);  // a one-shot mode's hint is temporary
  // A release without a captured press is not routed.
  manager.OnLButtonUp(0, 5, 5);
  EXPECT_EQ(manager.GetActiveId(), kZoom);
  ASSERT_TRUE(manager.ActivatePrevious(1));
  EXPECT_EQ(manager.GetActiveId(), kThresholding);
  EXPECT_EQ(hints.seen.back().mode, kThresholding);
  // The previous mode of Thresholding is now Zoom.
  ASSERT_TRUE(manager.ActivatePrevious(1));
  EXPECT_EQ(manager.GetActiveId(), kZoom);
  // Without a hint, silently.
  const size_t sent = hints.seen.size();
  EXPECT_TRUE(manager.Activate(kEdit, nullptr, 0));
  EXPECT_EQ(hints.seen.size(), sent);
  // A reset forgets the modes; the 3D set has Rotate.
  manager.Reset();
  EXPECT_EQ(manager.GetModeCount(), 0u);
  EXPECT_EQ(manager.GetActiveId(), 0u);
  EXPECT_FALSE(manager.ActivatePrevious(1));
  modes.Register(manager, kSet3D, std::size(kSet3D));
  EXPECT_EQ(manager.GetModeCount(), 9u);
  EXPECT_TRUE(manager.SetActiveMode(kRotate));
  // Without a pane nothing is hit and the mouse does nothing.
  EXPECT_EQ(manager.HitAt(3, 3).object, nullptr);
  EXPECT_FALSE(manager.SetCursorAt(3, 3));
  manager.OnLButtonDown(0, 3, 3);
  EXPECT_FALSE(manager.IsDragging());
  EXPECT_FALSE(manager.FindPane(3, 3));
}
