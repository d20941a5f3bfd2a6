// The rules of the project management panel's pages without their windows: the transparency
// levels, and the Objects and 3D pages' states on a model built in code with a document that
// records the hints they send.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "objects/IVDependency.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "objects/MUpdateSTLBased.h"
#include "platform/MessageBoxService.h"
#include "project/MeshPageState.h"
#include "project/ObjectsPageState.h"
#include "project/TransparencyLevel.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"

namespace {

// The hints as the document receives them: code and sub-code (a mesh hint: 100 + its kind and
// its load field).
struct RecordingDocument : MHintDocument {
  void SendUpdate(MUpdateBase& hint) override {
    if (auto* mesh =
            static_cast<MUpdateSTLBased*>(hint.Cast(&MUpdateSTLBased::classMUpdateSTLBased))) {
      seen.push_back({100 + mesh->requestKind, mesh->load});
    } else if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
      seen.push_back({info->GetCode(), info->GetSubCode()});
    }
  }
  std::vector<std::pair<int32_t, int32_t>> seen;
};

class ProjectPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = vx::platform::SetMessageBoxSink(&boxes_);
    ASSERT_TRUE(model_.Create());
  }
  void TearDown() override { vx::platform::SetMessageBoxSink(previous_); }

  MObjectRef Add(const char* className, const char* name) {
    MObjectRef object(className);
    static_cast<IVDependency*>(object.GetObject()->Cast(&IVDependency::classIVDependency))
        ->SetName(name);
    EXPECT_TRUE(model_.GetPtr()->AddObject(object));
    return object;
  }
  // Hint 31 with the model, from another window.
  void FillOpened(MUpdateInfo& hint) {
    hint.SetCode(MUpdateInfo::kProjectOpened);
    hint.SetPointer(0, model_.GetPtr());
  }

  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::MessageBoxSink* previous_ = nullptr;
  MHandle<MCadModel> model_;
  RecordingDocument document_;
};

TEST(TransparencyLevelTest, LevelsByTheFourthByteAndTheirSteps) {
  struct Case {
    uint8_t byte;
    const char* text;
    int32_t image;
  };
  for (const Case& c : {Case{0, "High", 7}, Case{119, "High", 7}, Case{120, "Medium", 8},
                        Case{183, "Medium", 8}, Case{184, "Low", 9}, Case{247, "Low", 9},
                        Case{248, "Opaque", 10}, Case{255, "Opaque", 10}}) {
    EXPECT_STREQ(TransparencyOf(c.byte).text, c.text) << int(c.byte);
    EXPECT_EQ(TransparencyOf(c.byte).image, c.image) << int(c.byte);
  }
  // Opaque → Low → Medium → High → Opaque: each byte shows the level it stands for.
  uint8_t byte = 248;
  const char* const after[] = {"Low", "Medium", "High", "Opaque"};
  for (const char* level : after) {
    ASSERT_TRUE(NextTransparency(TransparencyOf(byte).text, byte));
    EXPECT_STREQ(TransparencyOf(byte).text, level);
  }
  EXPECT_EQ(byte, 248);
  EXPECT_FALSE(NextTransparency("Clear", byte));
  EXPECT_FALSE(NextTransparency(nullptr, byte));
}

TEST_F(ProjectPagesTest, ObjectsPageDeletesInRowOrderAndRefillsOnceAtTheLastHint) {
  for (const char* name : {"P1", "P2", "P3"}) Add("IVPoint", name);
  int page = 0;
  ObjectsPageState state(&page);
  MUpdateInfo opened(nullptr, &document_);
  FillOpened(opened);
  ASSERT_TRUE(state.OnHint(opened));
  std::vector<ProjectPageRow> rows = state.Refill();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[2].cells[0].text.c_str(), "P3");
  EXPECT_STREQ(state.ExportName({1}).c_str(), "P2");
  EXPECT_STREQ(state.ExportName({0, 1}).c_str(), "IgesFile");

  // The IGES export writes the selected objects into a complete file; a path that cannot be
  // opened is named in the box.
  const std::string folder = ::testing::TempDir() + "pages_iges_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(state.ExportIges({0, 2}, (folder + "/two.igs").c_str()));
  std::ifstream written(folder + "/two.igs");
  std::string line, last;
  while (std::getline(written, line)) last = line;
  EXPECT_EQ(last.size() >= 73 ? last[72] : ' ', 'T') << "the terminate section ends the file";
  EXPECT_FALSE(state.ExportIges({0}, (folder + "/missing/x.igs").c_str()));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text.rfind(
                "Could not open the IGES file '" + folder + "/missing/x.igs'.", 0),
            0u);
  std::filesystem::remove_all(folder);

  ASSERT_TRUE(state.Delete({0, 1, 2}));
  EXPECT_EQ(document_.seen, (std::vector<std::pair<int32_t, int32_t>>{{18, 1}, {18, 1}, {18, 0}}));
  MUpdateInfo deleted(nullptr, &document_);
  deleted.SetCode(MUpdateInfo::kObjectDeleted);
  deleted.SetSubCode(1);
  EXPECT_FALSE(state.OnHint(deleted)) << "not before the last of a series";
  deleted.SetSubCode(0);
  EXPECT_TRUE(state.OnHint(deleted));

  // Closing another document refills but keeps the model; closing its own drops it.
  RecordingDocument other;
  MUpdateInfo closing(nullptr, &other);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  EXPECT_TRUE(state.OnHint(closing));
  EXPECT_EQ(state.Refill().size(), 3u) << "the recording document removed nothing";
  closing.SetDocument(&document_);
  EXPECT_TRUE(state.OnHint(closing));
  EXPECT_TRUE(state.Refill().empty());
  EXPECT_EQ(state.GetDocument(), nullptr);
}

TEST_F(ProjectPagesTest, SurfacesPageListsSurfacesAloneAndDrawsRowsFromTheObjects) {
  MObjectRef bone = Add("IVSrf", "Bone");
  Add("IVSrf", "Skin");
  MObjectRef link = Add("IVSTLLink", "t.stl");
  auto* shown = static_cast<IVSTLBased*>(bone.GetObject()->Cast(&IVSTLBased::classIVSTLBased));
  shown->SetMeshLoaded(1);
  int page = 0;
  MeshPageState state(&page, MeshPageState::Kind::kSurfaces);
  int32_t row = -1;
  MUpdateInfo opened(nullptr, &document_);
  FillOpened(opened);
  EXPECT_EQ(state.OnHint(opened, row), MeshPageState::Reaction::kRefill);
  std::vector<ProjectPageRow> rows = state.Refill();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].cells[MeshPageState::kVisible].checked);
  EXPECT_FALSE(rows[1].cells[MeshPageState::kVisible].checked);

  // An STL object's creation or deletion does not concern the page; a surface's does.
  MUpdateInfo deleted(nullptr, &document_);
  deleted.SetCode(MUpdateInfo::kObjectDeleted);
  deleted.SetObject(0, link.GetObject());
  EXPECT_EQ(state.OnHint(deleted, row), MeshPageState::Reaction::kNone);
  deleted.SetObject(0, bone.GetObject());
  EXPECT_EQ(state.OnHint(deleted, row), MeshPageState::Reaction::kRefill);

  // Another window's colour change of Skin redraws its row; the page's own hints come back
  // unheeded.
  MUpdateSurface colour(nullptr, &document_);
  colour.requestKind = MUpdateSTLBased::kColour;
  colour.object = state.GetRef(1) != nullptr ? *state.GetRef(1) : MObjectRef();
  EXPECT_EQ(state.OnHint(colour, row), MeshPageState::Reaction::kUpdateRow);
  EXPECT_EQ(row, 1);
  MUpdateSurface own(&page, &document_);
  own.requestKind = MUpdateSTLBased::kColour;
  EXPECT_EQ(state.OnHint(own, row), MeshPageState::Reaction::kNone);

  // The hidden surface refuses a transparency step, a rename and the IGES export; the shown
  // one steps and its visibility click asks for the opposite of what it holds.
  EXPECT_TRUE(state.VetoTransparency(1, "High"));
  EXPECT_TRUE(state.VetoEdit(1));
  uint32_t chosen = 0;
  EXPECT_FALSE(state.SelectForIges({1}, chosen));
  EXPECT_FALSE(state.SelectForIges({0, 1}, chosen));
  ASSERT_EQ(boxes_.Boxes().size(), 4u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "The 3D model must be visible to change it's properties.");
  EXPECT_EQ(boxes_.Boxes()[2].text, "The 3D model must be loaded to change it's properties.");
  EXPECT_EQ(boxes_.Boxes()[3].text, "Please select only one 3D.");
  EXPECT_FALSE(state.VetoTransparency(0, "Opaque"));
  EXPECT_EQ(shown->surfaceColor.kind, 184);
  document_.seen.clear();
  state.Changed(0, MeshPageState::kVisible, "");
  state.Changed(0, MeshPageState::kName, "Skull");
  EXPECT_EQ(document_.seen,
            (std::vector<std::pair<int32_t, int32_t>>{{100 + MUpdateSTLBased::kShowHide, 0},
                                                      {100 + MUpdateSTLBased::kName, 1}}));
  EXPECT_STREQ(shown->GetName().c_str(), "Skull");

  // A colour keeps the transparency byte.
  state.SetColour(0, 0x00302010u);
  EXPECT_EQ(shown->surfaceColor, MColor(0x10, 0x20, 0x30, 184));
}

// The start hints of object manipulations as the document receives them, and the order of the
// start, mode and deletion hints.
struct StartRecorder : MHintDocument {
  void SendUpdate(MUpdateBase& hint) override {
    if (MUpdateObjectManipulateInit* start = MUpdateObjectManipulateInit::From(&hint)) {
      starts.push_back({start->kind, start->objects, hint.GetSender()});
      order.push_back("start");
    } else if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
      order.push_back("mode " + std::to_string(mouse->modeId));
    } else if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
      if (info->GetCode() == MUpdateInfo::kObjectDeleted) order.push_back("deleted");
    }
  }
  std::vector<std::string> order;
  struct Start {
    uint32_t kind;
    std::vector<MObjectRef> objects;
    const void* sender;
  };
  std::vector<Start> starts;
};

TEST_F(ProjectPagesTest, MoveAndRotateStartAManipulationOfTheSelectedObjects) {
  MObjectRef first = Add("IVSTLLink", "a.stl");
  MObjectRef second = Add("IVSTLLink", "b.stl");
  int page = 0;
  MeshPageState state(&page, MeshPageState::Kind::kStlLinks);
  StartRecorder document;
  MUpdateInfo opened(nullptr, &document);
  FillOpened(opened);
  int32_t row = -1;
  ASSERT_EQ(state.OnHint(opened, row), MeshPageState::Reaction::kRefill);
  ASSERT_EQ(state.Refill().size(), 2u);
  EXPECT_FALSE(state.StartManipulation(true, {}));
  EXPECT_FALSE(state.StartManipulation(false, {7}));
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Please select one or more STL objects to Move.");
  EXPECT_EQ(boxes_.Boxes()[1].text, "Please select one or more STL objects to Rotate.");
  EXPECT_TRUE(document.starts.empty());
  EXPECT_EQ(state.GetMode(), 0u);

  ASSERT_TRUE(state.StartManipulation(false, {1, 0}));
  ASSERT_EQ(document.starts.size(), 1u);
  EXPECT_EQ(document.starts[0].kind, MUpdateObjectManipulateInit::kRotate);
  EXPECT_EQ(document.starts[0].sender, &page);
  ASSERT_EQ(document.starts[0].objects.size(), 2u);
  EXPECT_EQ(document.starts[0].objects[0].GetObject(), state.GetRef(1)->GetObject());
  EXPECT_EQ(document.starts[0].objects[1].GetObject(), state.GetRef(0)->GetObject());
  EXPECT_EQ(state.GetMode(), MeshPageState::kRotateMode);
  // Move while rotating switches the mode; Move again ends the manipulation.
  EXPECT_TRUE(state.ToggleManipulation(true));
  EXPECT_EQ(state.GetMode(), MeshPageState::kMoveMode);
  EXPECT_TRUE(state.ToggleManipulation(true));
  EXPECT_EQ(state.GetMode(), 0u);
  EXPECT_TRUE(state.StartManipulation(true, {0}));
  EXPECT_EQ(document.starts.back().kind, MUpdateObjectManipulateInit::kMove);
  // A deletion during the move ends it first, so that the views unwrap the object they remove.
  document.order.clear();
  EXPECT_TRUE(state.Delete({0}));
  EXPECT_EQ(document.order, (std::vector<std::string>{"mode 0", "deleted"}));
  EXPECT_EQ(state.GetMode(), 0u);
}

}  // namespace
