// The creation-mode base: the one read-out shared by the creation modes alive, the mode's axis,
// and the position under the cursor in that axis's coordinates.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "app/MUpdateCreate.h"
#include "app/tests/ModePane.h"
#include "foundation/MTransform.h"
#include "objects/IVAxis.h"

namespace {

// The depth that stands for nothing under the cursor; a move with it clears the read-out instead
// of showing a position.
constexpr float kBackground = -FLT_MAX;

// Global because the makers take no arguments, and because the entry written by a read-out's
// destructor must still be readable afterwards.
std::vector<std::string> readoutLog;

class RecordingReadout : public MUpdateCreate::Readout {
 public:
  RecordingReadout() { readoutLog.push_back("made"); }
  ~RecordingReadout() override { readoutLog.push_back("destroyed"); }
  void SetPosition(float x, float y, float z) override {
    readoutLog.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    position[0] = x, position[1] = y, position[2] = z;
  }
  void Clear() override { readoutLog.push_back("clear"); }
  void ShowNormal() override { readoutLog.push_back("show"); }
  float position[3] = {};
};

std::unique_ptr<MUpdateCreate::Readout> MakeRecording() {
  return std::make_unique<RecordingReadout>();
}
std::unique_ptr<MUpdateCreate::Readout> MakeNone() { return nullptr; }

// Empties the log as it returns it, so each check sees only what happened since the one before.
std::vector<std::string> Take() {
  std::vector<std::string> taken;
  taken.swap(readoutLog);
  return taken;
}

// The count and the read-out are shared by all modes, so the test needs to start with none alive.
// The second mode finds a read-out and does not call its maker: "made" is logged once for two
// modes.
TEST(MUpdateCreateTest, TheFirstModeAliveMakesTheReadOutAndTheLastDestroysIt) {
  ASSERT_EQ(MUpdateCreate::GetCount(), 0);
  Take();
  auto first = std::make_unique<MUpdateCreate>(20, &MakeRecording);
  auto second = std::make_unique<MUpdateCreate>(21, &MakeRecording);
  EXPECT_EQ(MUpdateCreate::GetCount(), 2);
  EXPECT_EQ(first->GetId(), 20u);
  EXPECT_FALSE(first->IsObjectsFirst());
  EXPECT_EQ(first->GetExtra(), 0u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"made"}));
  // Closing one view keeps the read-out; closing the second destroys it.
  first.reset();
  EXPECT_NE(MUpdateCreate::GetReadout(), nullptr);
  second->ShowCreationInfo(0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"show"}));
  second.reset();
  EXPECT_EQ(MUpdateCreate::GetReadout(), nullptr);
  EXPECT_EQ(MUpdateCreate::GetCount(), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"destroyed"}));
  // Opening a view again makes a new one.
  { MUpdateCreate again(22, &MakeRecording); }
  EXPECT_EQ(Take(), (std::vector<std::string>{"made", "destroyed"}));
}

TEST(MUpdateCreateTest, WithoutAReadOutTheModesStillWork) {
  ModePane pane(32, 32);
  // Two ways to have no read-out: no maker at all, and a maker that returns null. Both depths are
  // then tried, since one would show a position and the other would clear it.
  for (MUpdateCreate::ReadoutMaker maker : {MUpdateCreate::ReadoutMaker(nullptr), &MakeNone}) {
    MUpdateCreate mode(20, maker);
    EXPECT_EQ(MUpdateCreate::GetReadout(), nullptr);
    mode.MouseMove(pane.engine, 0, 3, 4, 0.5f);
    mode.MouseMove(pane.engine, 0, 3, 4, kBackground);
    mode.ShowCreationInfo(0);
  }
  EXPECT_EQ(MUpdateCreate::GetCount(), 0);
}

// The starting axis is there but is no IVAxisOrient, hence the null before the first SetAxis.
// Moving the caller's axis to 0 afterwards must leave the mode's origin at 10, 20, 30.
TEST(MUpdateCreateTest, TheAxisIsACopyAndStartsAsThePlainIdentity) {
  MUpdateCreate mode(20, nullptr);
  ASSERT_NE(mode.GetAxis(), nullptr);
  EXPECT_EQ(mode.GetAxisOrient(), nullptr);
  IVAxisOrient image;
  image.Set("LAT", 0.5f, 0.5f, 2, 10, 20, 30);
  ASSERT_TRUE(mode.SetAxis(&image));
  ASSERT_NE(mode.GetAxisOrient(), nullptr);
  EXPECT_NE(mode.GetAxisOrient(), &image);
  image.SetOrigin(0, 0, 0);
  float o[3];
  mode.GetAxisOrient()->GetOrigin(o[0], o[1], o[2]);
  EXPECT_EQ(std::vector<float>(o, o + 3), (std::vector<float>{10, 20, 30}));
  // What is no axis changes nothing.
  EXPECT_FALSE(mode.SetAxis(nullptr));
  EXPECT_NE(mode.GetAxisOrient(), nullptr);
}

TEST(MUpdateCreateTest, AMoveShowsThePositionInTheModesAxisAndTheBackgroundClears) {
  ModePane pane(64, 48);
  // A scale and an origin in the scene make world and device coordinates differ, so leaving out
  // either conversion would show in the numbers.
  pane.scene.Set("RBP", 2, 2, 1, -5, 0, 7);
  pane.engine.SetObject(pane.scene);
  MUpdateCreate mode(20, &MakeRecording);
  Take();
  // The cast holds because this mode is the only one alive, so the read-out came from its own
  // maker. It lives as long as the mode, so the pointer serves for all the moves below.
  auto* readout = static_cast<RecordingReadout*>(MUpdateCreate::GetReadout());
  const struct {
    const char* code;
    float scale, origin;
  } axes[] = {{nullptr, 0, 0}, {"RBP", 1, 0}, {"LAT", 0.5f, 10}, {"PRT", 3, -4}};
  // The first row sets no axis: the mode keeps its starting identity, and the untouched local axis
  // gives the expected value. The LAT row has scales 0.5, 0.5, 1 and origin 10, -10, 20, different
  // enough to reveal swapped components.
  for (const auto& a : axes) {
    IVAxisOrient axis;
    if (a.code != nullptr) {
      axis.Set(a.code, a.scale, a.scale, a.scale * 2, a.origin, -a.origin, 2 * a.origin);
      ASSERT_TRUE(mode.SetAxis(&axis));
    }
    mode.MouseMove(pane.engine, 0, 17, 9, 0.25f);
    // Device to world, then world into the mode's axis.
    float expected[3] = {17, 9, 0.25f};
    MTransform toDevice, own;
    pane.engine.GetSceneToDevice(toDevice);
    toDevice.ApplyInverse(expected[0], expected[1], expected[2]);
    axis.GetTransform(own);
    own.ApplyInverse(expected[0], expected[1], expected[2]);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(readout->position[i], expected[i], 1e-4f) << (a.code ? a.code : "plain") << i;
  }
  // Drops the positions logged by the loop, so that the background move must account for the only
  // entry.
  Take();
  mode.MouseMove(pane.engine, 0, 17, 9, kBackground);
  EXPECT_EQ(Take(), (std::vector<std::string>{"clear"}));
}

}  // namespace
