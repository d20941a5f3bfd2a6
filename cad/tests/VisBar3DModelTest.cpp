// The rules of the 3D visualisation bar: the rows from the object store's surfaces, the "V" and
// "T" buttons with the transparency cycle, the 3D settings, and the closing document.
#include "cad/VisBar3DModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "cad/MCadModel.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateSTLBased.h"
#include "surface/objects/IVSrf.h"

namespace {

// Stands in for a project document. It drops the hints sent to it, so the tests use it only for
// its address, and what changes on a surface or row during a press comes from the model itself.
class Document : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase&) override {}
};

// Its address, not its value, identifies the bar: each model is built with it, and hints from the
// model are checked with IsSentBy(&kBar).
const int kBar = 0;

// A store with `count` surfaces, surface k coloured (k, 0, 0) with the flag byte 0, the odd ones
// hidden (mesh not loaded).
MHandle<MCadModel> Store(int count) {
  // EXPECT rather than ASSERT is needed here, since a gtest ASSERT returns without a value and so
  // only compiles in a void function.
  MHandle<MCadModel> store;
  EXPECT_TRUE(store.Create());
  for (int k = 0; k < count; ++k) {
    MObjectRef surface("IVSrf");
    IVSrf* srf = IVSrf::From(surface);
    // The index in the red byte makes GetRow(k).colour equal k, so a test can tell which surface a
    // row shows.
    srf->surfaceColor = MColor(uint8_t(k), 0, 0, 0);
    srf->SetMeshLoaded(k % 2 == 0);
    EXPECT_TRUE(store.GetPtr()->AddObject(surface));
  }
  return store;
}

// Slot 0 carries the store as a plain pointer. The model takes its own reference to it, as the
// count of 2 in the closing test shows.
void Open(VisBar3DModel& model, MHintDocument* document, MHandle<MCadModel>& store) {
  MUpdateInfo hint(nullptr, document);
  hint.SetCode(MUpdateInfo::kProjectOpened);
  hint.SetPointer(0, store.GetPtr());
  EXPECT_TRUE(model.OnHint(hint).rows);
}

// Slot 0 is 1 for a 3D view and 0 for a 2D one. Slots 2 and 3, depth shading and background, stay
// unset.
void Settings(VisBar3DModel& model, int32_t view, int32_t transparency) {
  MUpdateInfo hint;
  hint.SetCode(MUpdateInfo::kViewKind);
  hint.SetInt(0, view);
  hint.SetInt(1, transparency);
  model.OnHint(hint);
}

int FilledRows(const VisBar3DModel& model) {
  int filled = 0;
  for (int k = 0; k < VisBar3DModel::kRows; ++k) filled += model.GetRow(k).filled;
  return filled;
}

TEST(VisBar3DModelTest, TheFirstSixteenSurfacesFillTheRowsWithTheirColourAndState) {
  MHandle<MCadModel> store = Store(20);
  Document document;
  VisBar3DModel model(&kBar);
  EXPECT_EQ(FilledRows(model), 0);
  Open(model, &document, store);
  EXPECT_EQ(model.GetDocument(), &document);
  // Of the 20 surfaces, the last four find no row.
  EXPECT_EQ(FilledRows(model), 16);
  for (int k = 0; k < VisBar3DModel::kRows; ++k) {
    SCOPED_TRACE(k);
    const VisBar3DModel::Row& row = model.GetRow(k);
    EXPECT_EQ(row.colour, uint32_t(k)) << "the list's order";
    EXPECT_EQ(row.showPicture, k % 2 == 0 ? 6 : 5);
    EXPECT_EQ(row.transparencyPicture, 1);
    EXPECT_FALSE(row.transparencyShown) << "transparency is off";
  }

  // A deleted surface leaves the list and the rows move up.
  ASSERT_TRUE(store.GetPtr()->RemoveObject(*store.GetPtr()->GetSurfaces().GetAt(0)));
  // The store is changed first and the hint names no object, so the rows have to be read again
  // from the store's list. The surface with colour 1 then moves into row 0.
  MUpdateInfo deleted(nullptr, &document);
  deleted.SetCode(MUpdateInfo::kObjectDeleted);
  EXPECT_TRUE(model.OnHint(deleted).rows);
  EXPECT_EQ(model.GetRow(0).colour, 1u);
}

TEST(VisBar3DModelTest, TransparencyButtonsOnlyOnFilledRowsWhileTransparencyIsOn) {
  MHandle<MCadModel> store = Store(3);
  Document document;
  VisBar3DModel model(&kBar);
  Open(model, &document, store);

  Settings(model, 1, 1);
  EXPECT_TRUE(model.GetTransparency());
  for (int k = 0; k < VisBar3DModel::kRows; ++k)
    EXPECT_EQ(model.GetRow(k).transparencyShown, k < 3) << k;
  // One hint serves all three calls below, so their order matters: slot 3 must be checked as unset
  // before ChooseBackground fills it.
  MUpdateInfo hint;
  model.ToggleTransparency(hint);
  EXPECT_EQ(hint.GetCode(), MUpdateInfo::kViewKind);
  EXPECT_EQ(hint.GetInt(0), 1);
  EXPECT_EQ(hint.GetInt(1), 0);
  EXPECT_EQ(hint.GetInt(2), 0);
  EXPECT_FALSE(hint.IsSet(3));
  for (int k = 0; k < VisBar3DModel::kRows; ++k) EXPECT_FALSE(model.GetRow(k).transparencyShown);
  model.ToggleDepthShading(hint);
  EXPECT_EQ(hint.GetInt(2), 1);
  // A colour reference keeps red in the low byte: 0x00302010 is red 0x10, green 0x20, blue 0x30.
  model.ChooseBackground(0x00302010, hint);
  ASSERT_TRUE(hint.IsSet(3));
  EXPECT_EQ(static_cast<const MColor*>(hint.GetPointer(3))->GetColorRef(), 0x00302010u);

  // A 2D view disables the check boxes and keeps the flags.
  MUpdateInfo view;
  // Slot 1 asks for transparency, but the view is 2D, so the flag stays off as ToggleTransparency
  // left it.
  view.SetCode(MUpdateInfo::kViewKind);
  view.SetInt(0, 0);
  view.SetInt(1, 1);
  const VisBar3DModel::Change change = model.OnHint(view);
  EXPECT_TRUE(change.disableChecks);
  EXPECT_FALSE(model.GetTransparency());
  MColor background(1, 2, 3, 0);
  view.SetInt(0, 1);
  view.SetPointer(3, &background);
  EXPECT_TRUE(model.OnHint(view).enableChecks);
  EXPECT_EQ(model.GetBackground().GetColorRef(), background.GetColorRef());
}

TEST(VisBar3DModelTest, TheTransparencyButtonCyclesThroughFourLevelsAndPictures) {
  MHandle<MCadModel> store = Store(2);
  Document document;
  VisBar3DModel model(&kBar);
  Open(model, &document, store);
  Settings(model, 1, 1);
  // Row 1 holds the odd surface, whose mesh is not loaded; the transparency button works on it all
  // the same.
  IVSrf* surface = IVSrf::From(model.GetRowObject(1));
  ASSERT_NE(surface, nullptr);
  struct Step {
    int32_t level, picture;
  };
  // The level sits in the upper five bits of the kind byte. From 0 the presses give 31 (0xF8), 23
  // (0xB8), 15 (0x78) and 0, and the fifth press shows the wrap back to 31.
  const Step steps[] = {{31, 4}, {23, 3}, {15, 2}, {0, 1}, {31, 4}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.level);
    // A fresh hint for each press keeps values of the previous step from satisfying the checks.
    MUpdateSurface hint;
    ASSERT_TRUE(model.PressTransparency(1, hint));
    EXPECT_EQ(surface->surfaceColor.kind >> 3, step.level);
    EXPECT_EQ(surface->surfaceColor.kind & 7, 0) << "the low bits end up 0";
    EXPECT_EQ(model.GetRow(1).transparencyPicture, step.picture);
    EXPECT_EQ(hint.requestKind, MUpdateSTLBased::kColour);
    EXPECT_EQ(hint.object.GetObject(), surface);
    EXPECT_TRUE(hint.IsSentBy(&kBar));
    EXPECT_EQ(hint.GetDocument(), &document);
  }
  // Two surfaces fill rows 0 and 1, so row 2 is the first empty one. A refused press must leave
  // the hint's object unset.
  MUpdateSurface none;
  EXPECT_FALSE(model.PressTransparency(2, none)) << "an empty row";
  EXPECT_FALSE(model.PressShow(2, none));
  EXPECT_EQ(none.object.GetObject(), nullptr);
}

TEST(VisBar3DModelTest, VisibilityPressesAndSurfaceHintsRefreshOnlyTheirRow) {
  MHandle<MCadModel> store = Store(2);
  Document document;
  VisBar3DModel model(&kBar);
  Open(model, &document, store);
  MUpdateSurface hint;
  ASSERT_TRUE(model.PressShow(0, hint)) << "surface 0 is shown";
  EXPECT_EQ(hint.requestKind, MUpdateSTLBased::kShowHide);
  EXPECT_EQ(hint.load, 0);
  EXPECT_EQ(model.GetRow(0).showPicture, 5) << "the picture of the new state at once";
  ASSERT_TRUE(model.PressShow(1, hint));
  EXPECT_EQ(hint.load, 1);
  EXPECT_EQ(model.GetRow(1).showPicture, 6);

  // The document hid surface 0's mesh and says so: the row shows what the surface is.
  IVSrf* first = IVSrf::From(model.GetRowObject(0));
  // Row 0 showed picture 5 after the press. A loaded mesh brings back 6, and 0xB8 >> 3 is 23,
  // which is picture 3. Although the hint's kind is kColour, the visibility picture is refreshed
  // too.
  first->SetMeshLoaded(1);
  first->surfaceColor = MColor(9, 9, 9, 0xB8);
  MUpdateSurface changed(nullptr, &document);
  changed.requestKind = MUpdateSTLBased::kColour;
  changed.object = model.GetRowObject(0);
  // The result names the one row to redraw, with -1 for none.
  EXPECT_EQ(model.OnHint(changed).row, 0);
  EXPECT_EQ(model.GetRow(0).showPicture, 6);
  EXPECT_EQ(model.GetRow(0).colour, 0x090909u);
  EXPECT_EQ(model.GetRow(0).transparencyPicture, 3);

  MUpdateSurface named(nullptr, &document);
  named.requestKind = MUpdateSTLBased::kName;
  named.object = model.GetRowObject(0);
  EXPECT_EQ(model.OnHint(named).row, -1) << "names change nothing here";
  MUpdateSurface stranger(nullptr, &document);
  stranger.requestKind = MUpdateSTLBased::kShowHide;
  stranger.object = MObjectRef("IVSrf");
  EXPECT_EQ(model.OnHint(stranger).row, -1) << "an object that no row shows";
}

TEST(VisBar3DModelTest, TheClosingDocumentEmptiesTheRowsAndReleasesTheStore) {
  MHandle<MCadModel> store = Store(2);
  Document document, other;
  VisBar3DModel model(&kBar);
  Open(model, &document, store);
  // One reference is the test's handle, the other the model's.
  EXPECT_EQ(store.GetRefCount(), 2);
  MUpdateInfo closing(nullptr, &other);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  model.OnHint(closing);
  EXPECT_EQ(FilledRows(model), 2) << "another document's closing";
  // The code set above stays in the hint; only the source changes, so the document alone decides
  // whether the rows are emptied.
  closing.SetSource(nullptr, &document);
  EXPECT_TRUE(model.OnHint(closing).rows);
  EXPECT_EQ(FilledRows(model), 0);
  EXPECT_FALSE(model.HasStore());
  EXPECT_EQ(store.GetRefCount(), 1);
  EXPECT_EQ(model.GetDocument(), nullptr);
  MUpdateSurface hint(nullptr, &document);
  hint.requestKind = MUpdateSTLBased::kShowHide;
  EXPECT_EQ(model.OnHint(hint).row, -1);

  // Direction buttons need neither a store nor a document. 6 is the highest index accepted, and 7
  // is refused.
  MUpdateInfo direction;
  EXPECT_TRUE(model.PressDirection(6, direction));
  EXPECT_EQ(direction.GetCode(), MUpdateInfo::kViewDirection);
  EXPECT_EQ(direction.GetInt(0), 6);
  EXPECT_EQ(direction.GetDocument(), nullptr) << "no document: the active one takes it";
  EXPECT_FALSE(model.PressDirection(7, direction));
}

}  // namespace
