// The rules of the dental pages of the project management panel without their windows: rows,
// button rules, list changes and the planning commands on a model holding a dental polyline
// along x (arc lengths are x coordinates there), implants and reslices, with a document that
// files and removes objects on hints 13 and 18 as the project document does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "objects/MUpdateInfo.h"
#include "project/DentalPageState.h"
#include "project/tests/ProjectFixtures.h"

namespace {

using Kind = DentalPageState::Kind;
using vx::implant::ImplantAtDistanceChoice;
using vx::implant::ImplantsBetweenChoice;
using vx::implant::ResliceForImplantChoice;
using vx::implant::TranslateImplantChoice;

// Files hint 13's object into the model, removes hint 18's, and records each hint's code and
// whether the page sent it.
struct FilingDocument : MHintDocument {
  void SendUpdate(MUpdateBase& hint) override {
    // Cast gives null for a hint of another type; such hints are neither recorded nor acted on.
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr) return;
    // Recorded before the hint is handled and for every code, so `codes` also shows hints that
    // leave the model's lists alone, such as 16.
    codes.push_back(info->GetCode());
    if (info->GetCode() == MUpdateInfo::kObjectCreated) model->OnUpdateHint(*info);
    if (info->GetCode() == MUpdateInfo::kObjectDeleted) {
      MObjectRef object;
      // The hint carries a bare pointer, while RemoveObject takes a reference object, so the
      // pointer is wrapped first.
      object.AssignObject(static_cast<MDynBase*>(info->GetObject(0)));
      model->RemoveObject(object);
    }
  }
  int Count(int32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }
  // Not owned. It must be set before a created or deleted hint arrives, as SendUpdate uses it
  // unchecked.
  MCadModel* model = nullptr;
  std::vector<int32_t> codes;
};

// Ties a model to a document that acts on the page's hints, so a test can check a command both by
// the model's contents and by the codes sent. Objects added by the helpers go straight into the
// model and leave no code behind.
class DentalPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model_.Create());
    document_.model = model_.GetPtr();
  }

  MObjectRef Implant(float x) {
    MObjectRef implant = project_test::StandingImplant(x);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The returned
    // reference and the model share one object, so changes made through it show on the page.
    EXPECT_TRUE(model_.GetPtr()->AddObject(implant));
    return implant;
  }
  // Adds the same polyline object each time, so a test that calls this again empties the model
  // first.
  void AddPolyline() { ASSERT_TRUE(model_.GetPtr()->AddObject(polyline_)); }
  // A state of `kind` opened on the model (hint 31 from another window) with its rows.
  std::vector<ProjectPageRow> Open(DentalPageState& state) {
    // The null sender makes the hint look foreign, and slot 0 carries the model; the state has no
    // model until it has handled this hint.
    MUpdateInfo opened(nullptr, &document_);
    opened.SetCode(MUpdateInfo::kProjectOpened);
    opened.SetPointer(0, model_.GetPtr());
    EXPECT_TRUE(state.OnHint(opened));
    return state.Refill();
  }
  // Check marks are not part of the text: flag columns come out as empty strings and are tested
  // through `checked`.
  static std::vector<std::string> Texts(const ProjectPageRow& row) {
    std::vector<std::string> texts;
    for (const ProjectPageCell& cell : row.cells) texts.push_back(cell.text.c_str());
    return texts;
  }
  uint32_t Implants() const { return model_.GetPtr()->GetImplants().GetCount(); }
  uint32_t Reslices() const { return model_.GetPtr()->GetReslices().GetCount(); }
  // New objects are appended, so an implant just created is at Implants() - 1; k must be below
  // Implants().
  IVCylImplant& ImplantAt(uint32_t k) {
    return *IVCylImplant::From(*model_.GetPtr()->GetImplants().GetAt(k));
  }

  // Only its address matters: it stands for the page as the sender, so a hint built with &page_
  // counts as the page's own.
  int page_ = 0;
  MHandle<MCadModel> model_;
  FilingDocument document_;
  MObjectRef polyline_ = project_test::DentalPolylineAlongX();
};

TEST_F(DentalPagesTest, ImplantRowsShowSizeAndAnglesOnlyInAReslice) {
  MObjectRef plain = Implant(5);
  MObjectRef tilted = Implant(20);
  IVCylImplant& t = *IVCylImplant::From(tilted);
  // The flag and angle are set by hand; no reslice object is in the model, which shows that the
  // row is filled from the implant alone.
  t.inReslice = true;
  t.resliceAngle = 30;
  ASSERT_TRUE(t.SetOrientation(30, 10, 5));
  // The size column shows the diameter: radius 2 appears as 4, while the untouched implant shows
  // 3.75.
  IVCylImplant::From(plain)->radius = 2.0f;
  DentalPageState state(&page_, Kind::kImplants);
  std::vector<ProjectPageRow> rows = Open(state);
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> first = Texts(rows[0]);
  // Skips the name and the two flag columns in front and the mean-axis angle at the end, which is
  // compared separately below.
  EXPECT_EQ(std::vector<std::string>(first.begin() + 3, first.end() - 1),
            (std::vector<std::string>{"-", "4", "13", "-", "-", "-"}));
  EXPECT_TRUE(rows[0].cells[1].checked && rows[0].cells[2].checked);
  const std::vector<std::string> second = Texts(rows[1]);
  EXPECT_EQ(second[0], t.GetName().c_str());
  // The tilts come back within a rounding error of whole degrees: "%d".
  EXPECT_EQ(std::vector<std::string>(second.begin() + 4, second.end() - 1),
            (std::vector<std::string>{"3.75", "13", "30", "10", "5"}));
  // The mean axis lies between the two: each differs from it by the same angle.
  EXPECT_EQ(first.back(), second.back());
  // Two dashes or two zeros would also be equal, so both are ruled out for the comparison above to
  // mean anything.
  EXPECT_NE(first.back(), "-");
  EXPECT_NE(first.back(), "0");

  DentalPageState abutment(&page_, Kind::kAbutment);
  rows = Open(abutment);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{t.GetName().c_str(), "", "", "-"}));
  EXPECT_FALSE(abutment.Changed(0, 1, 2, "", false));
  EXPECT_TRUE(IVCylImplant::From(plain)->active) << "the Abutment page changes nothing";
  EXPECT_FALSE(abutment.Delete({0}));
  // Neither setting up, opening, nor the refused change and delete may send a hint.
  EXPECT_TRUE(document_.codes.empty());
}

TEST_F(DentalPagesTest, ReslicesAndPolylinesListTheirFlagsAndTurn) {
  AddPolyline();
  MObjectRef reslice("IVReslice");
  IVReslice::From(reslice)->InitAtPoint(10, 20, 120);
  ASSERT_TRUE(model_.GetPtr()->AddObject(reslice));
  MObjectRef other("IVReslice");
  IVReslice::From(other)->InitAtPoint(0, 0, 12.5f);
  IVReslice::From(other)->visible = false;
  ASSERT_TRUE(model_.GetPtr()->AddObject(other));

  DentalPageState reslices(&page_, Kind::kReslices);
  std::vector<ProjectPageRow> rows = Open(reslices);
  ASSERT_EQ(rows.size(), 2u);
  // The angle is folded by half a turn, 120 - 180 = -60, and a whole number is shown without
  // decimals, unlike 12.50 below.
  EXPECT_EQ(Texts(rows[0])[3], "-60") << "a line has no direction: 120° is -60°";
  EXPECT_EQ(Texts(rows[1])[3], "12.50");
  EXPECT_FALSE(rows[1].cells[2].checked);

  // A name edited in place is stored; a check toggle sets the flag and asks for a refill;
  // a selection change (uChanged 8) sends nothing.
  EXPECT_FALSE(reslices.Changed(0, DentalPageState::kNameColumn, 1, "Front", false));
  EXPECT_STREQ(IVReslice::From(reslice)->GetName().c_str(), "Front");
  EXPECT_TRUE(reslices.Changed(1, DentalPageState::kVisibleColumn, 2, "", true));
  EXPECT_TRUE(IVReslice::From(other)->visible);
  EXPECT_FALSE(reslices.Changed(1, DentalPageState::kActiveColumn, 8, "", false));
  EXPECT_TRUE(IVReslice::From(other)->active);
  // One hint for the new name and one for the toggle; the selection change added none and, as
  // checked above, left the active flag alone although it passed false.
  EXPECT_EQ(document_.codes, (std::vector<int32_t>{16, 16}));

  // Apply To All on every reslice; Edit turns one about its centre.
  reslices.Apply(DentalPageState::ApplyToAll::kInvisible);
  EXPECT_FALSE(IVReslice::From(reslice)->visible || IVReslice::From(other)->visible);
  vx::implant::ResliceLocation location;
  location.turn = 45;
  ASSERT_TRUE(reslices.EditReslice(0, location));
  // The turn is the new angle, not an addition to the old one: adding 45 to -60 would give -15.
  EXPECT_NEAR(IVReslice::From(reslice)->GetAngle(), 45.0f, 1e-4);

  DentalPageState polylines(&page_, Kind::kDentalPolylines);
  rows = Open(polylines);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(polylines.Changed(0, DentalPageState::kActiveColumn, 2, "", false));
  EXPECT_FALSE(IVDentalPolyline::From(polyline_)->active);
  // Drops the codes of the earlier edits, so that the next check sees the deletion alone.
  document_.codes.clear();
  ASSERT_TRUE(polylines.Delete({0}));
  EXPECT_EQ(document_.codes, (std::vector<int32_t>{18}));
  // The page announces the deletion with hint 18 and the document takes the object out; polyline_
  // still refers to it.
  EXPECT_EQ(model_.GetPtr()->GetDentalPolylines().GetCount(), 0u);
  EXPECT_TRUE(polylines.Refill().empty());
}

TEST_F(DentalPagesTest, ButtonsFollowTheSelectionAndTheDentalPolyline) {
  using B = DentalPageState::Button;
  // One implant is enough for selections of two and three, because EnabledButtons takes the number
  // of selected rows and not the rows themselves.
  Implant(5);
  struct Case {
    Kind kind;
    bool polyline;
    size_t selected;
    uint32_t enabled;
  };
  // What a single selected implant allows without a polyline. Of these, only Delete and Reslice
  // remain for several; At Distance needs one implant and a polyline, Between exactly two and a
  // polyline.
  const uint32_t one =
      B::kDelete | B::kProperties | B::kEdit | B::kReslice | B::kDuplicate | B::kTranslate;
  const Case cases[] = {
      {Kind::kImplants, false, 0, 0},
      {Kind::kImplants, false, 1, one},
      {Kind::kImplants, false, 2, B::kDelete | B::kReslice},
      {Kind::kImplants, true, 1, one | B::kAtDistance},
      {Kind::kImplants, true, 2, B::kDelete | B::kReslice | B::kBetween},
      {Kind::kImplants, true, 3, B::kDelete | B::kReslice},
      {Kind::kReslices, true, 1, B::kDelete | B::kProperties | B::kEdit},
      {Kind::kReslices, true, 2, B::kDelete},
      {Kind::kDentalPolylines, true, 1, B::kDelete | B::kProperties},
      {Kind::kDentalPolylines, true, 3, B::kDelete},
      {Kind::kAbutment, true, 1, B::kDelete | B::kProperties | B::kEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.polyline << " " << c.selected);
    // The cases without a polyline come first: it is added once.
    if (c.polyline && model_.GetPtr()->GetDentalPolylines().GetCount() == 0) AddPolyline();
    // A fresh state for each case, since the check before Open relies on it having no model.
    DentalPageState state(&page_, c.kind);
    EXPECT_EQ(state.EnabledButtons(c.selected), 0u) << "no model yet";
    Open(state);
    EXPECT_EQ(state.EnabledButtons(c.selected), c.enabled);
  }
}

TEST_F(DentalPagesTest, HintsFromOthersRefillAndTheClosingDocumentEmptiesThePage) {
  Implant(5);
  DentalPageState state(&page_, Kind::kImplants);
  ASSERT_EQ(Open(state).size(), 1u);
  for (int32_t code :
       {MUpdateInfo::kObjectCreated, MUpdateInfo::kObjectChanged, MUpdateInfo::kObjectDeleted}) {
    // Same code, different sender: the page's own hint asks for no refill, one from elsewhere
    // does.
    MUpdateInfo own(&page_, &document_), other(nullptr, &document_);
    own.SetCode(code);
    other.SetCode(code);
    EXPECT_FALSE(state.OnHint(own)) << code;
    EXPECT_TRUE(state.OnHint(other)) << code;
  }
  // Serves only as a different document address; the page must stay filled when some other
  // document closes.
  FilingDocument another;
  MUpdateInfo closing(nullptr, &another);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  EXPECT_FALSE(state.OnHint(closing));
  closing.SetDocument(&document_);
  EXPECT_TRUE(state.OnHint(closing));
  // The model still holds its implant, so the empty list shows that the state has let go of the
  // model.
  EXPECT_TRUE(state.Refill().empty());
  EXPECT_EQ(state.EnabledButtons(1), 0u);
}

TEST_F(DentalPagesTest, DeleteDuplicateAndTheFlagsOfAllImplants) {
  MObjectRef a = Implant(5), b = Implant(20);
  DentalPageState state(&page_, Kind::kImplants);
  Open(state);
  ASSERT_TRUE(state.Duplicate(1));
  ASSERT_EQ(Implants(), 3u);
  // Row 1 is the implant at x 20, and its copy is appended as the third.
  EXPECT_EQ(ImplantAt(2).p1[0], 20.0f);
  EXPECT_EQ(ImplantAt(2).length, 13.0f);
  EXPECT_GT(ImplantAt(2).GetMesh().GetMesh().TriangleCount(), 0u) << "its mesh is built";
  EXPECT_EQ(document_.codes, (std::vector<int32_t>{13}));

  state.Apply(DentalPageState::ApplyToAll::kInactive);
  state.Apply(DentalPageState::ApplyToAll::kUnshaded);
  // The two settings were applied before this refill and still reach the copy. After it the copy
  // has a row, so index 2 in the deletion below means the copy.
  EXPECT_EQ(state.Refill().size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(ImplantAt(k).active);
    EXPECT_EQ(ImplantAt(k).shading, IVCylImplant::kUnshaded);
  }
  document_.codes.clear();
  // An empty selection is refused and must send nothing, or the count of hints below would be off.
  EXPECT_FALSE(state.Delete({}));
  // Both indices refer to the list as it was before the call; if row 2 were looked up after row 0
  // had gone, it would be past the end.
  ASSERT_TRUE(state.Delete({0, 2}));
  EXPECT_EQ(document_.codes, (std::vector<int32_t>{18, 18}));
  ASSERT_EQ(Implants(), 1u);
  // Compares addresses: the survivor is the very object added at x 20, not an equal one.
  EXPECT_EQ(&ImplantAt(0), IVCylImplant::From(b));
  EXPECT_FALSE(state.Duplicate(7)) << "a row that is gone";
}

TEST_F(DentalPagesTest, BetweenTwoPlansAsManyAsTheMinimalDistanceAllows) {
  AddPolyline();
  struct Case {
    float from, to;
    // The whole number of minimal distances in the arc, less one: 30 / 7 allows four gaps and so 3
    // implants, 14 / 7 two gaps and 1 implant, 10 / 7 one gap and none.
    uint32_t planned;
  };
  // Arcs of 30, 14 and 10 mm with a minimal distance of 7.
  for (const Case& c : {Case{5, 35, 3}, Case{5, 19, 1}, Case{5, 15, 0}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    // Also removes the polyline added before the loop, and the implants and reslices of the
    // previous case.
    model_.GetPtr()->RemoveAll();
    AddPolyline();
    Implant(c.from);
    Implant(c.to);
    DentalPageState state(&page_, Kind::kImplants);
    Open(state);
    document_.codes.clear();
    ImplantsBetweenChoice choice;
    choice.polylineIndex = 0;
    // Zero asks for as many implants as fit instead of a fixed number.
    choice.implantCount = 0;
    // Succeeds even when no implant fits, as in the third case, where only the reslices of the two
    // ends are made.
    ASSERT_TRUE(state.PlanBetween({0, 1}, choice));
    EXPECT_EQ(Implants(), 2 + c.planned);
    EXPECT_EQ(Reslices(), 2 + c.planned) << "the two got their reslices first";
    // Two reslices for the ends, then an implant and a reslice for each planned one: 2 + 2 * 3 = 8
    // for the first case.
    EXPECT_EQ(document_.Count(MUpdateInfo::kObjectCreated), int(2 + 2 * c.planned));
    EXPECT_TRUE(ImplantAt(0).inReslice && ImplantAt(1).inReslice);
  }
  DentalPageState state(&page_, Kind::kImplants);
  Open(state);
  ImplantsBetweenChoice choice;
  EXPECT_FALSE(state.PlanBetween({0, 1}, choice)) << "no polyline chosen";
  choice.polylineIndex = 0;
  EXPECT_FALSE(state.PlanBetween({0}, choice));
  // With no count and no minimal distance nothing would bound the number of implants, so the plan
  // is refused.
  choice.minDistance = 0;
  choice.implantCount = 0;
  EXPECT_FALSE(state.PlanBetween({0, 1}, choice));
}

TEST_F(DentalPagesTest, AtDistanceAndTranslateFollowTheCurveOnTheChosenSide) {
  AddPolyline();
  for (int32_t side : {vx::implant::kLeft, vx::implant::kRight}) {
    SCOPED_TRACE(side);
    model_.GetPtr()->RemoveAll();
    AddPolyline();
    Implant(20);
    DentalPageState state(&page_, Kind::kImplants);
    Open(state);
    ImplantAtDistanceChoice at;
    at.polylineIndex = 0;
    at.side = side;
    ASSERT_TRUE(state.PlaceAtDistance(0, at));
    ASSERT_EQ(Implants(), 2u);
    // The distance is left at its default of 7 mm; on this curve left means smaller x, so 20
    // becomes 13 or 27.
    EXPECT_NEAR(ImplantAt(1).p1[0], side == vx::implant::kLeft ? 13.0f : 27.0f, 1e-4);
    EXPECT_EQ(Reslices(), 2u) << "the reference got its reslice, the new one its own";

    // Translate moves the implant with both ends and keeps its tilts in the new reslice.
    IVCylImplant& moved = ImplantAt(0);
    // Placing the neighbour gave this implant a reslice, so its resliceAngle is now set and the
    // tilts can be given relative to it.
    ASSERT_TRUE(moved.SetOrientation(moved.resliceAngle, 10, 5));
    TranslateImplantChoice by;
    by.polylineIndex = 0;
    by.side = side;
    // The model has gained an implant since the rows were last read.
    state.Refill();
    ASSERT_TRUE(state.Translate(0, by));
    EXPECT_NEAR(moved.p1[0], side == vx::implant::kLeft ? 13.0f : 27.0f, 1e-4);
    float inPlane = 0, cross = 0;
    ASSERT_TRUE(moved.GetAnglesInReslice(inPlane, cross));
    EXPECT_NEAR(inPlane, 10.0f, 1e-3);
    EXPECT_NEAR(cross, 5.0f, 1e-3);
    // The length is unchanged only if both ends moved together.
    EXPECT_NEAR(
        std::hypot(moved.p2[0] - moved.p1[0], moved.p2[1] - moved.p1[1], moved.p2[2] - moved.p1[2]),
        13.0f, 1e-3);
  }
  // An implant far from the curve is not moved.
  Implant(20);
  IVCylImplant& far = ImplantAt(Implants() - 1);
  // Both ends move 1000 mm off in y, so the implant stays upright but has no usable place on the
  // curve.
  far.p1[1] = far.p2[1] = 1000;
  // Implant() sends no hint, so a new state is opened to give the added implant its row.
  DentalPageState state(&page_, Kind::kImplants);
  Open(state);
  TranslateImplantChoice by;
  by.polylineIndex = 0;
  EXPECT_FALSE(state.Translate(Implants() - 1, by));
  EXPECT_EQ(far.p1[0], 20.0f);
  // A refused move must leave no trace: neither a new position nor a reslice.
  EXPECT_FALSE(far.inReslice);
}

TEST_F(DentalPagesTest, AnImplantTakesAResliceByTheThreeWaysAndItsLocationThen) {
  AddPolyline();
  MObjectRef existing("IVReslice");
  // Lies at the origin, away from the implant at x 20, so taking it over is a matter of its angle
  // alone.
  IVReslice::From(existing)->InitAtPoint(0, 0, 30);
  ASSERT_TRUE(model_.GetPtr()->AddObject(existing));
  Implant(20);
  DentalPageState state(&page_, Kind::kImplants);
  Open(state);
  IVCylImplant& implant = ImplantAt(0);

  vx::implant::ImplantLocation location;
  location.inPlaneTilt = 10;
  EXPECT_FALSE(state.EditLocation(0, location)) << "an implant without a reslice stays";
  EXPECT_EQ(implant.p2[0], 20.0f);

  ResliceForImplantChoice choice;
  choice.choice = vx::implant::kExistingReslice;
  // One past the only reslice; the refusal must leave the implant without one.
  choice.resliceIndex = 1;
  EXPECT_FALSE(state.ChooseReslice(0, choice)) << "no such reslice";
  EXPECT_FALSE(implant.inReslice);
  choice.resliceIndex = 0;
  ASSERT_TRUE(state.ChooseReslice(0, choice));
  EXPECT_TRUE(implant.inReslice);
  EXPECT_NEAR(implant.resliceAngle, 30.0f, 1e-4);

  // The same choice object is reused: `choice` selects the way, and the values left from the
  // previous way do not count.
  choice.choice = vx::implant::kNewResliceWithAngle;
  choice.angle = 120;
  ASSERT_TRUE(state.ChooseReslice(0, choice));
  EXPECT_NEAR(implant.resliceAngle, -60.0f, 1e-4);
  ASSERT_EQ(Reslices(), 2u);
  const IVReslice& through = *IVReslice::From(*model_.GetPtr()->GetReslices().GetAt(1));
  EXPECT_EQ(through.GetKind(), IVReslice::kThrough);
  // The middle of the new reslice lies at the implant's x, so it was made through the implant and
  // not at the origin.
  EXPECT_NEAR((through.p1[0] + through.p2[0]) / 2, 20.0f, 1e-4);

  choice.choice = vx::implant::kNewResliceOnPolyline;
  choice.polylineIndex = 0;
  ASSERT_TRUE(state.ChooseReslice(0, choice));
  EXPECT_EQ(Reslices(), 3u);
  // Angle 0 runs along y, which is perpendicular to a curve along x.
  EXPECT_NEAR(implant.resliceAngle, 0.0f, 1e-4) << "across the curve along x: along y";

  // inPlaneTilt is still 10 from the refused attempt above, so this edit sets both tilts.
  location.crossTilt = 5;
  ASSERT_TRUE(state.EditLocation(0, location));
  float inPlane = 0, cross = 0;
  ASSERT_TRUE(implant.GetAnglesInReslice(inPlane, cross));
  EXPECT_NEAR(inPlane, 10.0f, 1e-3);
  EXPECT_NEAR(cross, 5.0f, 1e-3);
  EXPECT_LT(implant.p2[2], implant.p1[2]) << "still pointing down";
}

}  // namespace
