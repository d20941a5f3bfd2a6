// The label under the mouse: its hit test with the part kept while dragging, the drag of copies
// with its inverted outline, the drop that places the text again and tells the views, the
// popup's Delete, and the state of the "Label Properties" dialog applied to a label.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "imaging/objects/IVParImageSeg2D.h"
#include "imaging/MMaskTable.h"
#include "objects/HintRouting.h"
#include "objects/IVAxis.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/MessageBoxService.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/LabelProperties.h"
#include "surface/objects/MMouseModeLabel.h"
#include "surface/tests/LabelFixtures.h"

namespace {

using label_fixtures::FontBesideProgram;

// An engine whose slice plane has the given normal (in the label's coordinates: the placement
// is the identity) and whose object-to-device transform is set by the test.
class SliceEngine : public RecordingEngine {
 public:
  SliceEngine() { sliceState = true; }
  void GetDrawParameters(IVPar& record) override {
    if (IVParClip* clip = IVParClip::From(&record))
      for (int k = 0; k < 3; ++k) clip->normal[k] = normal[k];
    RecordingEngine::GetDrawParameters(record);
  }
  float normal[3] = {0, 0, 1};
};

// The hints the engine's document receives: code and slot 0.
class HintLog : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info != nullptr)
      hints.push_back({info->GetCode(), info->GetObject(0),
                       info->IsSet(1) ? info->GetObject(1) : nullptr});
  }
  struct Hint {
    int32_t code;
    MDynBase* object;
    MDynBase* record;
  };
  std::vector<Hint> hints;
};

// 2 pixels per millimetre in x and y, the depth the label's z (an axial view).
MTransform AxialDevice() {
  MTransform t;
  t.SetScaling(2, 2, 1, 0, 0, 0);
  return t;
}

// A side view keeping y: device x = 2 · x, device y = 2 · z, the depth y.
MTransform SideDevice() {
  const float m[9] = {2, 0, 0, 0, 0, 2, 0, 1, 0};
  const float inverse[9] = {0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0};
  MTransform t;
  t.SetMatrixPair(m, inverse);
  return t;
}

class LabelMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font_.IsReady());
    ASSERT_TRUE(IVLabel::SetFontFile(font_.Name()));
    IVLabel::SetDrawParams(200, 100, 50, 0, 0.5f, 0);
    engine_.chain[IVEngine::kObjectToDevice] = AxialDevice();
    engine_.SetDocument(&log_);
    // "aa" 4 mm high and 2 mm thick from (10, 20, 5): the box 10 … 26 × 20 … 24 × 5 … 7.
    label_ = IVLabel::From(object_);
    ASSERT_TRUE(label_fixtures::PlaceCubeLabel(*label_));
  }
  void TearDown() override { IVLabel::SetFontFile(MLabelFont().fontFile); }

  uint32_t Hit(float x, float y, float z) {
    return label_->HitTest(nullptr, engine_, 2 * x, 2 * y, z, 0);
  }

  FontBesideProgram font_{label_fixtures::CubeGlyphFont()};
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scope_{boxes_};
  SliceEngine engine_;
  HintLog log_;
  MObjectRef object_{"IVLabel"};
  IVLabel* label_ = nullptr;
};

TEST_F(LabelMouse, HitInsideTheTextBoxWithThePartOfTheView) {
  struct Case {
    const char* caption;
    float normal[3];
    float x, y, z;
    uint32_t part;
  };
  const std::vector<Case> cases = {
      {"axial: inside", {0, 0, 1}, 15, 22, 6, IVLabel::kKeepZ},
      {"the baseline's start counts as inside", {0, 0, 1}, 10, 20, 5, IVLabel::kKeepZ},
      {"the top of the box counts too", {0, 0, 1}, 25.99f, 24, 7, IVLabel::kKeepZ},
      {"left of the start", {0, 0, 1}, 9.9f, 22, 6, 0},
      {"above the corner", {0, 0, 1}, 15, 24.1f, 6, 0},
      {"below the text's depth", {0, 0, 1}, 15, 22, 4.9f, 0},
      {"above it", {0, 0, 1}, 15, 22, 7.1f, 0},
      {"a slice across y keeps y", {0, -1, 0}, 15, 22, 6, IVLabel::kKeepY},
      {"a slice across x keeps x", {1, 0, 0}, 15, 22, 6, IVLabel::kKeepX},
      {"an oblique slice is not hit", {0, 0.6f, 0.8f}, 15, 22, 6, 0},
      {"no plane at all", {0, 0, 0}, 15, 22, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::memcpy(engine_.normal, c.normal, sizeof c.normal);
    EXPECT_EQ(Hit(c.x, c.y, c.z), c.part);
  }
  // Nothing under the cursor, or a 3D view.
  EXPECT_EQ(label_->HitTest(nullptr, engine_, 30, 44, -FLT_MAX, 0), 0u);
  engine_.sliceState = false;
  EXPECT_EQ(Hit(15, 22, 6), 0u);
  engine_.sliceState = true;
  engine_.normal[0] = engine_.normal[1] = 0, engine_.normal[2] = 1;

  // Seen from the bottom the corner lies below the start: the bounds descend and neither
  // counts.
  label_->viewFromTop = 0;
  ASSERT_TRUE(label_->PlaceWithClassFont());
  ASSERT_EQ(label_->corner[1], 16.0f);
  EXPECT_EQ(Hit(15, 18, 6), IVLabel::kKeepZ);
  EXPECT_EQ(Hit(15, 20, 6), 0u);
  EXPECT_EQ(Hit(15, 16, 6), 0u);
  EXPECT_EQ(Hit(15, 22, 6), 0u);
}

TEST_F(LabelMouse, ADragMovesCopiesUntilTheDropPlacesTheText) {
  ASSERT_NEAR(label_->centre[0], 18.0f, 1e-3f);
  // Grabbed 2 mm right of the centre, moved 10 mm right and 5 mm up (with a depth the drag
  // ignores): the label follows the grab, its z kept.
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 40, 44, 6, IVLabel::kKeepZ));
  EXPECT_TRUE(label_->IsDragging());
  label_->LDragMove(nullptr, engine_, 0, 60, 54, 99, IVLabel::kKeepZ);
  EXPECT_EQ(label_->bandShown, 1);
  EXPECT_EQ(label_->start[0], 10.0f);
  EXPECT_TRUE(log_.hints.empty());
  label_->LButtonUp(nullptr, engine_, 0, 60, 54, 99, IVLabel::kKeepZ);
  EXPECT_FALSE(label_->IsDragging());
  EXPECT_EQ(label_->bandShown, 0);
  EXPECT_NEAR(label_->start[0], 20.0f, 1e-4f);
  EXPECT_NEAR(label_->start[1], 25.0f, 1e-4f);
  EXPECT_EQ(label_->start[2], 5.0f);
  float box[6];
  label_->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_NEAR(box[0], 20.0f, 1e-2f);
  EXPECT_NEAR(box[2], 25.0f, 1e-2f);
  ASSERT_EQ(log_.hints.size(), 1u);
  EXPECT_EQ(log_.hints[0].code, MUpdateInfo::kObjectChanged);
  EXPECT_EQ(log_.hints[0].object, static_cast<MDynBase*>(label_));

  // Far beyond the right and the top: stopped 3 mm inside (x limit 197, y limit 97).
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 2 * 28, 2 * 27, 6, IVLabel::kKeepZ));
  label_->LButtonUp(nullptr, engine_, 0, 2000, 2000, 6, IVLabel::kKeepZ);
  EXPECT_NEAR(label_->end[0], 197.0f, 1e-3f);
  EXPECT_NEAR(label_->corner[1], 97.0f, 1e-3f);
  // And beyond the origin: 3 mm from the lower edges.
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 2 * 189, 2 * 95, 6, IVLabel::kKeepZ));
  label_->LButtonUp(nullptr, engine_, 0, -2000, -2000, 6, IVLabel::kKeepZ);
  EXPECT_NEAR(label_->start[0], 3.0f, 1e-3f);
  EXPECT_NEAR(label_->start[1], 3.0f, 1e-3f);
  EXPECT_EQ(label_->start[2], 5.0f);
}

TEST_F(LabelMouse, OnASideViewTheKeptAxisStaysAndZStopsAtTheVolume) {
  engine_.chain[IVEngine::kObjectToDevice] = SideDevice();
  engine_.normal[0] = 0, engine_.normal[1] = 1, engine_.normal[2] = 0;
  // The centre (18, 22, 5) shows at device (36, 10), at depth 22.
  ASSERT_EQ(label_->HitTest(nullptr, engine_, 36, 11, 22, 0), IVLabel::kKeepY);
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 36, 10, 22, IVLabel::kKeepY));
  label_->LButtonUp(nullptr, engine_, 0, 46, 30, 0, IVLabel::kKeepY);
  EXPECT_NEAR(label_->start[0], 15.0f, 1e-4f);
  EXPECT_EQ(label_->start[1], 20.0f);
  EXPECT_NEAR(label_->start[2], 15.0f, 1e-4f);
  // The top of the volume: z extent 50 less the depth of 2.
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 46, 30, 22, IVLabel::kKeepY));
  label_->LButtonUp(nullptr, engine_, 0, 46, 500, 0, IVLabel::kKeepY);
  EXPECT_NEAR(label_->start[2], 48.0f, 1e-4f);
}

TEST_F(LabelMouse, TheOutlineIsInvertedAndACancelledDragLeavesTheLabel) {
  Target target(120, 120, RGB(0, 0, 0));
  engine_.dc = target.dc();
  auto lit = [&] {
    int n = 0;
    for (uint32_t p : target.Pixels()) n += p != 0;
    return n;
  };
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 36, 44, 6, IVLabel::kKeepZ));
  EXPECT_EQ(lit(), 0);
  label_->LDragMove(nullptr, engine_, 0, 46, 44, 6, IVLabel::kKeepZ);
  // The box 15 … 31 × 20 … 24 mm: its outline at x 30 … 61, y 40 … 48, inverted to white.
  EXPECT_EQ(target.At(30, 40), 0xFFFFFFu);
  EXPECT_EQ(target.At(46, 48), 0xFFFFFFu);
  EXPECT_EQ(target.At(61, 44), 0xFFFFFFu);
  EXPECT_EQ(target.At(46, 44), 0u);
  const int outline = lit();
  EXPECT_GT(outline, 70);
  EXPECT_LT(outline, 90);
  // The next step erases the first outline: one outline stays lit.
  label_->LDragMove(nullptr, engine_, 0, 50, 50, 6, IVLabel::kKeepZ);
  EXPECT_EQ(lit(), outline);
  EXPECT_EQ(target.At(30, 40), 0u);
  vx::platform::testing::SavePicture(target.dc()->m_hDC, "label_drag_outline.png");

  label_->CancelDrag(engine_);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(label_->bandShown, 0);
  EXPECT_EQ(label_->start[0], 10.0f);
  EXPECT_EQ(label_->start[1], 20.0f);
  // A button up without a drag changes nothing and tells nobody.
  label_->LButtonUp(nullptr, engine_, 0, 90, 90, 6, IVLabel::kKeepZ);
  EXPECT_EQ(label_->start[0], 10.0f);
  EXPECT_TRUE(log_.hints.empty());
  // No drag starts for no part.
  EXPECT_FALSE(label_->LButtonDown(nullptr, engine_, 0, 36, 44, 6, 0));
}

TEST_F(LabelMouse, ADropThatCannotBuildTheTextKeepsTheMeshAndSaysWhy) {
  ASSERT_TRUE(IVLabel::SetFontFile("no_such_font.fnx"));
  ASSERT_TRUE(label_->LButtonDown(nullptr, engine_, 0, 36, 44, 6, IVLabel::kKeepZ));
  label_->LButtonUp(nullptr, engine_, 0, 56, 44, 6, IVLabel::kKeepZ);
  EXPECT_NEAR(label_->start[0], 20.0f, 1e-4f);
  EXPECT_EQ(label_->GetTextMesh().GetMesh().TriangleCount(), 24);
  // The font says what it missed, the label which text it could not build.
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_NE(boxes_.Boxes()[0].text.find("no_such_font.fnx"), std::string::npos);
  EXPECT_NE(boxes_.Boxes()[1].text.find("\"aa\""), std::string::npos);
  ASSERT_EQ(log_.hints.size(), 1u);
  // A font name longer than the font record's field is refused.
  EXPECT_FALSE(IVLabel::SetFontFile(std::string(200, 'f').c_str()));
  EXPECT_STREQ(IVLabel::GetFontFile(), "no_such_font.fnx");
}

TEST_F(LabelMouse, DeleteFromThePopupAnnouncesTheDeletion) {
  EXPECT_FALSE(label_->OnPopupCommand(IVLabel::kPropertiesCommand, nullptr, engine_));
  EXPECT_FALSE(label_->OnPopupCommand(0x4003, nullptr, engine_));
  EXPECT_TRUE(log_.hints.empty());
  EXPECT_TRUE(label_->OnPopupCommand(IVLabel::kDeleteCommand, nullptr, engine_));
  ASSERT_EQ(log_.hints.size(), 1u);
  EXPECT_EQ(log_.hints[0].code, MUpdateInfo::kObjectDeleted);
  EXPECT_EQ(log_.hints[0].object, static_cast<MDynBase*>(label_));
}

// --- The dialog's state ----------------------------------------------------------------------

TEST(LabelPropertiesTest, StepValues) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  const std::vector<Case> cases = {
      {"2.5", true, 2.5f}, {"10.0", true, 10.0f}, {"2.4", true, 2.5f}, {"2.3", true, 2.0f},
      {"1", true, 1.0f},   {" 3.0", true, 3.0f},  {"0", false, 0},     {"0.1", false, 0},
      {"-3", false, 0},    {"", false, 0},        {"abc", false, 0},   {"3mm", false, 0},
      {"nan", false, 0},   {"inf", false, 0},     {"1e30", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float value = -1.0f;
    EXPECT_EQ(LabelProperties::StepValue(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -1.0f);
  }
  float untouched = -1.0f;
  EXPECT_FALSE(LabelProperties::StepValue(nullptr, untouched));
  EXPECT_EQ(untouched, -1.0f);
  EXPECT_STREQ(LabelProperties::SizeEntry(0).c_str(), "1.0");
  EXPECT_STREQ(LabelProperties::SizeEntry(LabelProperties::kSizeEntries - 1).c_str(), "10.0");
  EXPECT_STREQ(LabelProperties::DepthEntry(LabelProperties::kDepthEntries - 1).c_str(), "15.0");
}

TEST(LabelPropertiesTest, TheMaskListHoldsTheMasksInUse) {
  MMaskTable table;
  for (uint16_t i : {0, 3, 7}) table.UseMask(i);
  table.GetMask(3)->SetName("Bone");
  LabelProperties properties;
  // Mask 3 listed second.
  properties.SetMask(&table, 3);
  ASSERT_EQ(properties.GetMaskNames().size(), 3u);
  EXPECT_STREQ(properties.GetMaskNames()[0].c_str(), "Green");
  EXPECT_STREQ(properties.GetMaskNames()[1].c_str(), "Bone");
  EXPECT_EQ(properties.GetMaskSelection(), 1);
  EXPECT_EQ(properties.GetMask(), 3);
  properties.SelectMask(2);
  EXPECT_EQ(properties.GetMask(), 7);
  properties.SelectMask(3);
  EXPECT_EQ(properties.GetMaskSelection(), -1);
  EXPECT_EQ(properties.GetMask(), 3);
  // A mask not in use is not listed: nothing selected, the index given stays.
  properties.SetMask(&table, 5);
  EXPECT_EQ(properties.GetMaskSelection(), -1);
  EXPECT_EQ(properties.GetMask(), 5);
  // Two masks of the same name: the given one is selected by its place.
  table.UseMask(9);
  table.GetMask(9)->SetName("Bone");
  properties.SetMask(&table, 9);
  EXPECT_EQ(properties.GetMaskSelection(), 3);
  EXPECT_EQ(properties.GetMask(), 9);
  properties.SetMask(&table, 3);
  EXPECT_EQ(properties.GetMaskSelection(), 1);
  // Without a table nothing is listed.
  properties.SetMask(nullptr, 4);
  EXPECT_TRUE(properties.GetMaskNames().empty());
  EXPECT_EQ(properties.GetMask(), 4);
}

TEST(LabelPropertiesTest, ASizeOrDepthThatIsNoEntrySelectsTheNearest) {
  std::vector<MString> sizes;
  for (int k = 0; k < LabelProperties::kSizeEntries; ++k) sizes.push_back(LabelProperties::SizeEntry(k));
  struct Case {
    const char* text;
    int entry;
  };
  const Case cases[] = {{"4.0", 6},  {"4.2", 6},   {"4.3", 7}, {"0.2", 0},
                        {"37.0", 18}, {"", -1},    {"abc", -1}, {"nan", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MString value;
    value = c.text;
    EXPECT_EQ(LabelProperties::NearestEntry(sizes, value), c.entry);
  }
}

TEST_F(LabelMouse, ThePropertiesPresetFromTheLabelAndApplied) {
  LabelProperties properties;
  ASSERT_TRUE(label_->SetMask(2));
  properties.Preset(*label_, nullptr);
  EXPECT_STREQ(properties.text.c_str(), "aa");
  EXPECT_STREQ(properties.size.c_str(), "4.0");
  EXPECT_STREQ(properties.depth.c_str(), "2.0");
  EXPECT_EQ(properties.direction, 0);
  EXPECT_EQ(properties.view, 0);
  EXPECT_EQ(properties.GetMask(), 2);

  // Vertical, seen from the bottom, 3 mm deep, three letters, mask 5: the centre stays.
  const float centre[2] = {label_->centre[0], label_->centre[1]};
  properties.direction = 1;
  properties.view = 1;
  properties.depth = "3.0";
  properties.text = "aaa";
  properties.SetMask(nullptr, 5);
  ASSERT_TRUE(properties.ApplyTo(*label_, engine_));
  EXPECT_EQ(label_->GetMask(), 5);
  EXPECT_EQ(label_->depth, 3.0f);
  EXPECT_EQ(label_->viewFromTop, 0);
  EXPECT_EQ(label_->end[0], label_->start[0]);
  EXPECT_GT(label_->end[1], label_->start[1]);
  EXPECT_EQ(label_->GetTextMesh().GetMesh().TriangleCount(), 36);
  EXPECT_NEAR(label_->centre[0], centre[0], 1e-2f);
  ASSERT_EQ(log_.hints.size(), 1u);
  EXPECT_EQ(log_.hints[0].code, MUpdateInfo::kObjectChanged);
  properties.Preset(*label_, nullptr);
  EXPECT_EQ(properties.direction, 1);
  EXPECT_EQ(properties.view, 1);

  // A size text without a value keeps the size; a text over 255 characters is refused.
  properties.size = "";
  ASSERT_TRUE(properties.ApplyTo(*label_, engine_));
  EXPECT_EQ(label_->size, 4.0f);
  properties.text = std::string(256, 'a').c_str();
  MString error;
  EXPECT_FALSE(properties.ApplyTo(*label_, engine_, &error));
  EXPECT_STREQ(label_->GetText().c_str(), "aaa");
  EXPECT_NE(std::string(error.c_str()).find("255"), std::string::npos);
  EXPECT_EQ(log_.hints.size(), 2u);
}

// --- The label tool ---------------------------------------------------------------------------

TEST(LabelToolTest, TheDialogsAnswersBecomeTheToolsValues) {
  MMouseModeLabel mode(14, 0, 7);
  LabelProperties properties;
  mode.PresetProperties(properties, nullptr);
  EXPECT_STREQ(properties.text.c_str(), "");
  EXPECT_STREQ(properties.size.c_str(), "3.0");
  EXPECT_STREQ(properties.depth.c_str(), "3.0");
  EXPECT_EQ(properties.direction, 0);
  EXPECT_EQ(properties.view, 0);

  properties.size = "4.7";
  properties.depth = "2.0";
  properties.direction = 1;
  properties.view = 1;
  properties.SetMask(nullptr, 6);
  ASSERT_TRUE(mode.TakeProperties(properties));
  EXPECT_EQ(mode.size, 4.5f);
  EXPECT_EQ(mode.depth, 2.0f);
  EXPECT_EQ(mode.vertical, 1);
  EXPECT_EQ(mode.viewFromTop, 0);
  EXPECT_EQ(mode.maskIndex, 6u);
  mode.PresetProperties(properties, nullptr);
  EXPECT_STREQ(properties.size.c_str(), "4.5");

  struct Case {
    const char* caption;
    const char* size;
    const char* depth;
    uint16_t mask;
    size_t textLength;
  };
  const Case refused[] = {
      {"a size without a number", "abc", "2.0", 0, 1},
      {"a size without a positive step", "0.3", "2.0", 0, 1},
      {"a depth that is not finite", "3.0", "inf", 0, 1},
      {"a mask beyond the labels' masks", "3.0", "2.0", IVLabel::kMaxMask + 1, 1},
      {"a text over 255 characters", "3.0", "2.0", 0, 256},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.caption);
    LabelProperties answers;
    answers.size = c.size;
    answers.depth = c.depth;
    answers.SetMask(nullptr, c.mask);
    answers.text = std::string(c.textLength, 'a').c_str();
    MString error;
    EXPECT_FALSE(mode.TakeProperties(answers, &error));
    EXPECT_GT(error.GetLength(), 0);
    EXPECT_EQ(mode.size, 4.5f);
    EXPECT_EQ(mode.maskIndex, 6u);
  }
}

TEST_F(LabelMouse, TheToolsLabelFollowsThePointerAndIsDroppedWithHint13) {
  MMouseModeLabel mode(14, 0, 7);
  IVAxisOrient axis;
  // Nothing pending: the tool declines.
  EXPECT_FALSE(mode.LButtonDown(engine_, 0, 60, 80, 5));
  EXPECT_FALSE(mode.SetCursor(engine_, 60, 80, 5));

  ASSERT_TRUE(mode.CreateLabel("aa", engine_, axis));
  IVLabel* label = mode.GetPending();
  ASSERT_NE(label, nullptr);
  // The document's references, which the drop's hint makes it take.
  const MObjectRef kept = mode.GetPendingRecord();
  MObjectRef keptLabel;
  keptLabel.AssignObject(label);
  // "aa" 3 mm high (the tool's size) is 12 mm long; without a slice palette the fixed colours.
  EXPECT_NEAR(label->length, 12.0f, 1e-3f);
  auto* record = IVParSTLData::From(mode.GetPendingRecord().GetObject());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->displayMode, IVParSTLData::kModeSurface);
  EXPECT_TRUE(record->IVParBaseLine::color == MColor(255, 64, 0));
  EXPECT_TRUE(record->colors[1] == MColor(0, 0, 0));
  EXPECT_TRUE(record->colors[2] == MColor(255, 0, 0));
  EXPECT_EQ(record->count, 1);

  // Over the background, or on a side view, the label stays where it is.
  mode.MouseMove(engine_, 0, 60, 80, -FLT_MAX);
  EXPECT_FALSE(mode.LButtonDown(engine_, 0, 60, 80, -FLT_MAX));
  engine_.normal[1] = 1, engine_.normal[2] = 0;
  mode.MouseMove(engine_, 0, 60, 80, 5);
  EXPECT_FALSE(mode.SetCursor(engine_, 60, 80, 5));
  EXPECT_EQ(label->start[0], 0.0f);
  EXPECT_FALSE(label->IsDragging());
  engine_.normal[1] = 0, engine_.normal[2] = 1;

  // The first move centres the text box under the pointer at the picked depth: (30, 40, 5).
  EXPECT_TRUE(mode.SetCursor(engine_, 60, 80, 5));
  mode.MouseMove(engine_, 0, 60, 80, 5);
  EXPECT_EQ(label->bandShown, 1);
  EXPECT_TRUE(label->IsDragging());
  // 5 mm to the right, then the drop.
  mode.MouseMove(engine_, 0, 70, 80, 5);
  EXPECT_TRUE(log_.hints.empty());
  EXPECT_TRUE(mode.LButtonDown(engine_, 0, 70, 80, 5));
  EXPECT_EQ(mode.GetPending(), nullptr);
  EXPECT_EQ(label->bandShown, 0);
  EXPECT_FALSE(label->IsDragging());
  EXPECT_NEAR(label->start[0], 29.0f, 1e-3f);
  EXPECT_NEAR(label->start[1], 38.5f, 1e-3f);
  EXPECT_EQ(label->start[2], 5.0f);
  EXPECT_NEAR(label->end[0], 41.0f, 1e-3f);
  float box[6];
  label->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_NEAR(box[0], 29.0f, 1e-2f);
  EXPECT_NEAR(box[4], 5.0f, 1e-2f);
  EXPECT_NEAR(box[5], 8.0f, 1e-2f);
  ASSERT_EQ(log_.hints.size(), 1u);
  EXPECT_EQ(log_.hints[0].code, MUpdateInfo::kObjectCreated);
  EXPECT_EQ(log_.hints[0].object, static_cast<MDynBase*>(label));
  EXPECT_EQ(log_.hints[0].record, static_cast<MDynBase*>(record));
  // Nothing is pending any more.
  EXPECT_FALSE(mode.LButtonDown(engine_, 0, 70, 80, 5));
  EXPECT_EQ(log_.hints.size(), 1u);
}

TEST_F(LabelMouse, TheToolsLabelTakesTheMaskColourOfTheSlicePalette) {
  MScene scene;
  MObjectRef slice("IVLabel"), sliceRecord("IVParImageSeg2D");
  auto* seg = IVParImageSeg2D::From(sliceRecord.GetObject());
  ASSERT_NE(seg, nullptr);
  seg->reservedLowCopy = 10;
  PALETTEENTRY* entry = seg->GetPalette().Get()->GetEntryAddress(13);
  entry->peRed = 1, entry->peGreen = 2, entry->peBlue = 3;
  scene.AddObject(slice, sliceRecord);
  scene.SetCurrentEntry(0);
  engine_.scene = &scene;
  MMouseModeLabel mode(14, 0, 7);
  mode.maskIndex = 3;
  IVAxisOrient axis;
  ASSERT_TRUE(mode.CreateLabel("a", engine_, axis));
  auto* record = IVParSTLData::From(mode.GetPendingRecord().GetObject());
  EXPECT_TRUE(record->IVParBaseLine::color == MColor(1, 2, 3));
  EXPECT_TRUE(record->colors[2] == MColor(1, 2, 3));
  EXPECT_TRUE(record->colors[1] == MColor(0, 0, 0));
  EXPECT_EQ(mode.GetPending()->GetMask(), 3);

  // A text the label refuses makes no label.
  MString error;
  EXPECT_FALSE(mode.CreateLabel(std::string(256, 'a').c_str(), engine_, axis, &error));
  EXPECT_EQ(mode.GetPending(), nullptr);
  EXPECT_GT(error.GetLength(), 0);
  engine_.scene = nullptr;
}

}  // namespace
