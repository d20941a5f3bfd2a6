/*
 * Checks the scene, an ordered list of entries that each join an object, its display record, a
 * placement transform and a visibility flag. The first part covers order, lookup, removal,
 * bounding box, view fitting and copying. The second drags objects through three hints: the start
 * hint wraps the chosen objects and adds a marker, step hints show the shared transform, and the
 * final step or the end hint writes it into the objects. That transform is shared by several
 * scenes, so it must be committed once and then reset.
 */
#include "scene/render/MScene.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "objects/IVAxis.h"
#include "objects/IVBasePoint.h"
#include "objects/IVObjectTrans.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateObjectManipulate.h"
#include "objects/MUpdateObjectManipulateEnd.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "scene/tests/SceneFixtures.h"

namespace {

// Both handles create their object by its registered class name. Each Entry keeps one reference of
// its own, which the reference counts checked below include.
struct Entry {
  MObjectRef object{"FakeObject"};
  MObjectRef record{"IVParTriangle"};
};

// Names the objects A, B, C and so on in the order of creation. The returned vector keeps that
// order while the scene reorders its entries, so e[1] is B wherever the scene has put it.
std::vector<Entry> Entries(MScene& scene, int count) {
  std::vector<Entry> entries(count);
  for (int i = 0; i < count; ++i) {
    FakeObject::From(entries[i].object)->name = std::string(1, char('A' + i));
    scene.AddObject(entries[i].object, entries[i].record);
  }
  return entries;
}

std::string Order(MScene& scene) {
  std::string order;
  for (uint32_t i = 0; i < scene.GetObjectCount(); ++i) {
    order += FakeObject::From(*scene.GetObjectHandle(i))->name;
  }
  return order;
}

// The six values are a minimum and a maximum for each axis in turn, not two corner points.
void SetBox(const MObjectRef& object, float x0, float x1, float y0, float y1, float z0, float z1) {
  float* box = FakeObject::From(object)->box;
  box[0] = x0, box[1] = x1, box[2] = y0, box[3] = y1, box[4] = z0, box[5] = z1;
}

TEST(MSceneTest, IsRegisteredAsViewPointAndAxis) {
  MObjectRef made("IVScene");
  ASSERT_NE(made.GetObject(), nullptr);
  MScene* scene = MScene::From(made.GetObject());
  ASSERT_NE(scene, nullptr);
  // The scene has several base classes, so a base pointer may differ from the object's address;
  // the lookup has to return the same adjusted pointer as the cast.
  EXPECT_EQ(IVViewPoint::From(made.GetObject()), static_cast<IVViewPoint*>(scene));
  EXPECT_EQ(IVAxisOrient::From(made.GetObject()), static_cast<IVAxisOrient*>(scene));
  EXPECT_NE(IVAxis::From(made.GetObject()), nullptr);
  EXPECT_EQ(made.GetObject()->Cast(&IVObject::classIVObject), nullptr);
  EXPECT_TRUE(scene->IsChanged());
  EXPECT_EQ(scene->GetObjectCount(), 0u);
  EXPECT_EQ(scene->GetCurrentObject(), nullptr);
}

TEST(MSceneTest, TheFirstObjectFitsTheViewAndTheSecondDoesNot) {
  MScene scene;
  Entry a, b;
  SetBox(a.object, 0, 10, 0, 0, 0, 0);
  SetBox(b.object, 100, 200, 0, 0, 0, 0);
  // A new scene counts as changed, so the flag must be cleared before it can show what AddObject
  // does.
  scene.ClearChanged();
  scene.AddObject(a.object, a.record);
  EXPECT_TRUE(scene.IsChanged());
  float x0, y0, x1, y1;
  scene.GetWindow(x0, y0, x1, y1);
  // The box 0..10 has its centre at 5, and the fitted window reaches 4 to each side, four tenths
  // of the extent.
  EXPECT_FLOAT_EQ(x0, 5 - 4.0f);
  EXPECT_FLOAT_EQ(x1, 5 + 4.0f);
  EXPECT_TRUE(scene.IsFitted());
  scene.AddObject(b.object, b.record);
  float u0, v0, u1, v1;
  scene.GetWindow(u0, v0, u1, v1);
  EXPECT_EQ(u0, x0);
  EXPECT_EQ(u1, x1);
  EXPECT_FALSE(scene.IsFitted());
  // The same object again makes a second entry; the find answers the first.
  scene.AddObject(a.object, b.record);
  EXPECT_EQ(scene.GetObjectCount(), 3u);
  EXPECT_EQ(scene.FindObject(a.object), 0u);
  // FindEntry compares the object and the record together: entry 0 has the same object but another
  // record, so the answer is 2.
  EXPECT_EQ(scene.FindEntry(a.object, b.record), 2u);
  EXPECT_EQ(scene.FindObjectByPar(IVObject::From(a.object), IVPar::From(b.record.GetObject())), 2u);
  EXPECT_EQ(scene.FindIVObject(IVObject::From(b.object)), 1u);
  // A pair that is not in the list yields the number of entries, here 3, which is no valid index.
  EXPECT_EQ(scene.FindEntry(b.object, a.record), 3u);
}

TEST(MSceneTest, MovesCarryRecordsElementsAndVisibility) {
  MScene scene;
  std::vector<Entry> e = Entries(scene, 5);
  for (uint32_t i = 0; i < 5; ++i) {
    scene.SetObjectFlag(i, uint8_t(i + 1));
    scene.GetElement(i).SetTranslation(0, 0, 0);
  }
  // The address serves as the identity of the placement: moves must carry the same transform
  // along, since a view may still hold a pointer to it.
  MTransform* elementOfD = &scene.GetElement(3);
  scene.MoveEntryToFront(3);
  EXPECT_EQ(Order(scene), "DABCE");
  EXPECT_EQ(scene.GetObjectPar(0), IVPar::From(e[3].record.GetObject()));
  EXPECT_EQ(&scene.GetElement(0), elementOfD);
  scene.SetObjectFlag(0, 0);
  EXPECT_FALSE(scene.IsEntryVisible(0));
  EXPECT_TRUE(scene.IsEntryVisible(1));
  // Moving the first entry to the front, or the last one to the end, leaves the order as it is.
  scene.MoveEntryToFront(0);
  scene.MoveEntryToEnd(4);
  EXPECT_EQ(Order(scene), "DABCE");
  scene.MoveEntryToEnd(0);
  EXPECT_EQ(Order(scene), "ABCED");
  EXPECT_FALSE(scene.IsEntryVisible(4));
  EXPECT_EQ(&scene.GetElement(4), elementOfD);
  // Index 9 is past the five entries; both moves must ignore it instead of touching memory outside
  // the list.
  scene.MoveEntryToFront(9);
  scene.MoveEntryToEnd(9);
  EXPECT_EQ(Order(scene), "ABCED");
  // With five entries, 5 is the first invalid index: it reads as hidden, and setting its flag adds
  // nothing.
  EXPECT_FALSE(scene.IsEntryVisible(5));
  scene.SetObjectFlag(5, 1);
  EXPECT_EQ(scene.GetObjectCount(), 5u);
}

TEST(MSceneTest, TheCurrentEntryIsTheLastAndGoesWithItsEntry) {
  MScene scene;
  std::vector<Entry> e = Entries(scene, 4);
  // Making an entry current moves it to the end: ABCD becomes ACDB. An index taken before this
  // call may then mean another entry.
  scene.SetCurrentEntry(1);
  EXPECT_EQ(Order(scene), "ACDB");
  EXPECT_EQ(scene.GetCurrentObject(), IVObject::From(e[1].object));
  EXPECT_EQ(scene.GetCurrentPar(), IVPar::From(e[1].record.GetObject()));
  EXPECT_EQ(scene.GetCurrentPlacement(), &scene.GetElement(3));
  // Removing another entry keeps it, although the indices shift.
  scene.RemoveObjectAt(0);
  EXPECT_EQ(Order(scene), "CDB");
  EXPECT_EQ(scene.GetCurrentObject(), IVObject::From(e[1].object));
  scene.RemoveObjectAt(7);
  EXPECT_EQ(scene.GetObjectCount(), 3u);
  // B is now at index 2. Removing the current entry leaves no current one instead of passing the
  // role to a neighbour.
  scene.RemoveObjectAt(2);
  EXPECT_EQ(scene.GetCurrentObject(), nullptr);
  EXPECT_EQ(scene.GetCurrentPar(), nullptr);
  EXPECT_EQ(scene.GetCurrentPlacement(), nullptr);
  scene.SetCurrentEntry(0);
  EXPECT_EQ(Order(scene), "DC");
  ASSERT_TRUE(scene.RemoveObject(e[2].object));
  EXPECT_EQ(scene.GetCurrentObject(), nullptr);
  scene.SetCurrentEntry(5);
  EXPECT_EQ(scene.GetCurrentObject(), nullptr);
}

TEST(MSceneTest, RemoveObjectRemovesEveryEntryOfTheObject) {
  MScene scene;
  Entry a, b;
  // The two objects alternate, so the entries of a are at 0, 2 and 4 and removal has to go on past
  // the first match while the indices shift.
  for (int i = 0; i < 3; ++i) {
    scene.AddObject(a.object, a.record);
    scene.AddObject(b.object, b.record);
  }
  // One reference held by a itself and one for each of its three entries.
  EXPECT_EQ(a.object.GetRefCount(), 4);
  EXPECT_TRUE(scene.RemoveObject(a.object));
  EXPECT_EQ(scene.GetObjectCount(), 3u);
  EXPECT_EQ(a.object.GetRefCount(), 1);
  EXPECT_FALSE(scene.RemoveObject(a.object));
  // The handle of an entry itself.
  EXPECT_TRUE(scene.RemoveObject(*scene.GetObjectHandle(1)));
  // The argument was a handle inside the list that the call was shrinking. The object must
  // therefore stay comparable until the last of its entries is gone.
  EXPECT_EQ(scene.GetObjectCount(), 0u);
  EXPECT_EQ(b.object.GetRefCount(), 1);
  EXPECT_FALSE(scene.RemoveObject(MObjectRef()));
}

TEST(MSceneTest, BoundingBoxSkipsHiddenEmptyAndNonFiniteBoxes) {
  MScene scene;
  std::vector<Entry> e = Entries(scene, 4);
  SetBox(e[0].object, 0, 1, 0, 1, 0, 1);
  SetBox(e[1].object, -50, 50, -50, 50, -50, 50);  // hidden below
  // One bad bound rules out the whole box: the finite maximum 3 must not widen the result, which
  // ends at 1.
  SetBox(e[2].object, NAN, 3, 0, 1, 0, 1);
  SetBox(e[3].object, 0, 1, 0, INFINITY, 0, 1);
  scene.SetObjectFlag(1, 0);
  float b[6];
  scene.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
  EXPECT_EQ(std::vector<float>(b, b + 6), std::vector<float>({0, 1, 0, 1, 0, 1}));
  scene.FitView();
  float x0, y0, x1, y1;
  scene.GetWindow(x0, y0, x1, y1);
  EXPECT_TRUE(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1));
  // Nothing visible with a box: the view fits the origin with a window of size 0.
  for (uint32_t i = 0; i < 4; ++i) scene.SetObjectFlag(i, i == 2 ? 1 : 0);
  scene.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
  // The minimum starts at FLT_MAX and the maximum at -FLT_MAX, so the first box that counts
  // replaces both. With no such box the values stay inverted, and FitView has to recognise this
  // before it computes a centre.
  EXPECT_EQ(b[0], FLT_MAX);
  EXPECT_EQ(b[1], -FLT_MAX);
  scene.FitView();
  scene.GetWindow(x0, y0, x1, y1);
  EXPECT_EQ(std::vector<float>({x0, y0, x1, y1}), std::vector<float>({0, 0, 0, 0}));
  float cx, cy, cz;
  scene.GetCentre(cx, cy, cz);
  EXPECT_EQ(std::vector<float>({cx, cy, cz}), std::vector<float>({0, 0, 0}));
}

TEST(MSceneTest, APointBoxFitsToItsPlacedPoint) {
  MScene scene;
  Entry a;
  // The object sits in image axes; the scene's own axis is shifted, so the placement carries
  // the object's point (11, 22, 33) onto the scene point (10, 20, 30).
  ASSERT_TRUE(IVObject::From(a.object)->CreateAxis(&IVAxisOrient::classIVAxisOrient));
  IVObject::From(a.object)->GetAxisOrient()->SetOrigin(100, 200, 300);
  // The placement adds the object's origin and subtracts the scene's: 11 + 100 - 101 = 10, 22 +
  // 200 - 202 = 20 and 33 + 300 - 303 = 30.
  scene.Set("RBP", 1, 1, 1, 101, 202, 303);
  SetBox(a.object, 11, 11, 22, 22, 33, 33);
  scene.AddObject(a.object, a.record);
  float x0, y0, x1, y1;
  scene.GetWindow(x0, y0, x1, y1);
  // A single point has no extent, so the window shrinks to the point itself.
  EXPECT_EQ(std::vector<float>({x0, y0, x1, y1}), std::vector<float>({10, 20, 10, 20}));
  float cx, cy, cz;
  scene.GetCentre(cx, cy, cz);
  EXPECT_EQ(std::vector<float>({cx, cy, cz}), std::vector<float>({10, 20, 30}));
  // Re-placing after the object moved.
  IVObject::From(a.object)->GetAxisOrient()->SetOrigin(0, 0, 0);
  scene.ClearChanged();
  // The placement was computed when the object was added and does not follow its axis by itself;
  // this call computes it again.
  scene.UpdateElementTransform(0);
  EXPECT_TRUE(scene.IsChanged());
  // The origin shows the bare translation, now 0 - 101, 0 - 202 and 0 - 303.
  float p[3] = {0, 0, 0};
  scene.GetElement(0).Apply(p[0], p[1], p[2]);
  EXPECT_EQ(std::vector<float>(p, p + 3), std::vector<float>({-101, -202, -303}));
}

TEST(MSceneTest, ViewDirectionsTurnTheViewAndOtherCodesDoNothing) {
  MScene scene;
  scene.ClearChanged();
  for (int code : {0, 7, -1}) {
    scene.SetViewDirection(code);
    EXPECT_FALSE(scene.IsChanged()) << code;
  }
  scene.SetViewDirection(5);  // "RBP", the scene axis's own code: the identity
  EXPECT_TRUE(scene.IsChanged());
  const float* m = scene.GetViewTransform().Matrix();
  EXPECT_EQ(std::vector<float>(m, m + 9), std::vector<float>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  scene.SetViewDirection(3);  // "LPB"
  // Each column: the scene axis's letter in the chosen code (R against L, B, P).
  m = scene.GetViewTransform().Matrix();
  // R is opposite to L, which gives -1 in the first column. B is the third letter of the code and
  // P the second, so the other two columns have their 1 in rows three and two.
  EXPECT_EQ(std::vector<float>(m, m + 9), std::vector<float>({-1, 0, 0, 0, 0, 1, 0, 1, 0}));
}

TEST(MSceneTest, CreateNewSharesTheEntries) {
  MScene scene;
  std::vector<Entry> e = Entries(scene, 3);
  scene.SetCurrentEntry(0);
  MObjectRef copy;
  // AssignObject takes over the reference that came with the new object, so the count is 1 and the
  // copy is released with the handle.
  copy.AssignObject(scene.CreateNew());
  MScene* other = MScene::From(copy.GetObject());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(copy.GetRefCount(), 1);
  EXPECT_EQ(Order(*other), "BCA");
  EXPECT_EQ(other->GetCurrentObject(), IVObject::From(e[0].object));
  EXPECT_EQ(&other->GetElement(1), &scene.GetElement(1));
  // One reference from the Entry and one from each of the two scenes.
  EXPECT_EQ(e[1].object.GetRefCount(), 3);
  // The list itself belongs to each scene: removing an entry here must not reach the source,
  // although the placements are shared.
  other->RemoveObjectAt(0);
  EXPECT_EQ(Order(scene), "BCA");
  EXPECT_EQ(Order(*other), "CA");
}

// --- Object manipulation --------------------------------------------------------------------------

const IVObjectTrans* WrapperAt(MScene& scene, uint32_t index) {
  MDynBase* object = scene.GetObjectHandle(index)->GetObject();
  // Gives null for an entry that is not wrapped, which tells a plain object from one being
  // dragged.
  return static_cast<IVObjectTrans*>(object->Cast(&IVObjectTrans::classIVObjectTrans));
}

// The first point of `object` where entry `index` shows it.
Point3f Seen(MScene& scene, uint32_t index, const MObjectRef& object) {
  Point3f p = FakeObject::From(object)->points[0];
  // The placement is applied to the point as stored in the object, so a drag shows up here before
  // it has been written into the object.
  scene.GetElement(index).Apply(p.x, p.y, p.z);
  return p;
}

void ExpectNear(const Point3f& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-4);
  EXPECT_NEAR(p.y, y, 1e-4);
  EXPECT_NEAR(p.z, z, 1e-4);
}

TEST(ObjectManipulationTest, TheStartHintHoldsAnIdentityRecordAndAYellowMarker) {
  MUpdateObjectManipulateInit hint;
  EXPECT_EQ(hint.kind, 0u);
  ASSERT_NE(hint.manipulation.GetPtr(), nullptr);
  float x = 1, y = 2, z = 3;
  hint.manipulation.GetPtr()->transform.Apply(x, y, z);
  EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1, 2, 3}));
  ASSERT_NE(hint.GetMarker(), nullptr);
  EXPECT_EQ(hint.GetMarker()->GetPassMask(), IVObject::kPassDirect);
  const IVParBasePoint* record = IVParBasePoint::From(hint.feedbackRecord.GetObject());
  ASSERT_NE(record, nullptr);
  // A COLORREF holds blue in its high byte, then green and red: full red and green with a little
  // blue make a light yellow.
  EXPECT_EQ(record->color.GetColorRef(), 0x40FFFFu);
  EXPECT_EQ(record->penStyle, 0);
  EXPECT_EQ(record->mixMode, 13);
  EXPECT_EQ(record->markerSize, 5);
  // A registry copy shares the record and the marker.
  MObjectRef copy;
  copy.AssignObject(hint.CreateNew());
  const MUpdateObjectManipulateInit* other = MUpdateObjectManipulateInit::From(copy.GetObject());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->manipulation.GetPtr(), hint.manipulation.GetPtr());
  EXPECT_EQ(other->GetMarker(), hint.GetMarker());
}

TEST(ObjectManipulationTest, ThePivotIsTheMeanOfTheBoxCentresInWorldCoordinates) {
  MUpdateObjectManipulateInit hint;
  // A position away from the origin, so that the zeros below show that an empty list resets the
  // pivot.
  hint.GetMarker()->point = Point3f(7, 7, 7);
  hint.ComputePivot();
  ExpectNear(hint.GetMarker()->point, 0, 0, 0);
  MObjectRef a("FakeObject"), b("FakeObject");
  // The centres are (0, 0, 0) and (10, 20, 30), and their mean is (5, 10, 15). If the empty object
  // counted too, the sum would be divided by three and x would be 3.33.
  SetBox(a, -1, 1, -2, 2, -3, 3);
  SetBox(b, 9, 11, 19, 21, 29, 31);
  // An object with an empty box (a mesh not loaded) does not pull the pivot to its origin.
  MObjectRef empty("FakeObject");
  hint.objects = {a, empty, b};
  hint.ComputePivot();
  ExpectNear(hint.GetMarker()->point, 5, 10, 15);
}

TEST(ObjectManipulationTest, AStepShowsTheTransformAndTheFinalStepCommitsItOnce) {
  for (uint32_t kind : {MUpdateObjectManipulateInit::kRotate, MUpdateObjectManipulateInit::kMove}) {
    SCOPED_TRACE(kind);
    // Two scenes of two views hold A, B and C; A and C are manipulated.
    MScene scenes[2];
    Entry a, b, c;
    char name = 'A';
    for (Entry* e : {&a, &b, &c}) {
      FakeObject::From(e->object)->points = {Point3f(1, 0, 0)};
      FakeObject::From(e->object)->name = std::string(1, name++);
    }
    MUpdateObjectManipulateInit start;
    start.kind = kind;
    start.objects = {a.object, c.object};
    for (MScene& scene : scenes) {
      for (Entry* e : {&a, &b, &c}) scene.AddObject(e->object, e->record);
      // The objects must already be in the scene, because their entries are wrapped in place:
      // indices and records stay, and the marker follows as the fourth entry.
      scene.AddManipulated(start);
      ASSERT_EQ(scene.GetObjectCount(), 4u);
      for (uint32_t i : {0u, 2u}) {
        const IVObjectTrans* wrapper = WrapperAt(scene, i);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->GetPassMask(), IVObject::kPass3D);
        EXPECT_EQ(scene.GetEntryPar(i), (i == 0 ? a : c).record.GetObject());
      }
      EXPECT_EQ(WrapperAt(scene, 0)->GetWrapped().GetObject(), a.object.GetObject());
      EXPECT_EQ(scene.GetObjectHandle(1)->GetObject(), b.object.GetObject());
      EXPECT_EQ(scene.GetObjectHandle(3)->GetObject(), start.feedbackObject.GetObject());
      // The marker is hidden while moving.
      EXPECT_EQ(scene.IsEntryVisible(3), kind == MUpdateObjectManipulateInit::kRotate);
    }
    // Changes the one record that the start hint, both scenes and the step hint refer to, so
    // nothing has to be copied into the scenes.
    start.manipulation.Get()->transform.SetTranslationFor(0, 0, 0, 0, 10, 0);
    MUpdateObjectManipulate step;
    step.manipulation = start.manipulation;
    for (MScene& scene : scenes) {
      scene.StepManipulation(step);
      ExpectNear(Seen(scene, 0, a.object), 1, 10, 0);
      ExpectNear(Seen(scene, 1, b.object), 1, 0, 0);
    }
    // Up to here the drag exists in the placements alone; the object keeps its own points.
    ExpectNear(FakeObject::From(a.object)->points[0], 1, 0, 0);
    // The final step: the first scene commits and resets, the second commits the identity.
    step.finalStep = 1;
    for (MScene& scene : scenes) {
      scene.StepManipulation(step);
      ExpectNear(Seen(scene, 0, a.object), 1, 10, 0);
      ExpectNear(Seen(scene, 2, c.object), 1, 10, 0);
    }
    // Both scenes have handled the final step. Without the reset after the first commit, the
    // second would move the point on to (1, 20, 0).
    ExpectNear(FakeObject::From(a.object)->points[0], 1, 10, 0);
    ExpectNear(FakeObject::From(c.object)->points[0], 1, 10, 0);
    ExpectNear(FakeObject::From(b.object)->points[0], 1, 0, 0);
    // The end puts the objects back and removes the marker; the identity moves nothing.
    MUpdateObjectManipulateEnd end;
    end.manipulation = start.manipulation;
    // The end hint names the marker so that each scene can find and remove that entry.
    end.feedbackObject = start.feedbackObject;
    for (MScene& scene : scenes) {
      scene.ApplyManipulation(end);
      EXPECT_EQ(Order(scene), "ABC");
      ExpectNear(Seen(scene, 0, a.object), 1, 10, 0);
    }
    ExpectNear(FakeObject::From(a.object)->points[0], 1, 10, 0);
  }
}

// Faults of the commit as first designed: an object in two entries of one scene took the drag
// twice, and an end after a drag whose release was lost moved the objects once per scene.
TEST(ObjectManipulationTest, EveryObjectTakesTheDragExactlyOnce) {
  struct Case {
    const char* name;
    int scenes;
    int entriesOfA;
    bool endInsteadOfFinalStep;
  };
  for (const Case& k : {Case{"two entries, final step", 1, 2, false},
                        Case{"two entries, end", 1, 2, true},
                        Case{"four scenes, end after a lost release", 4, 1, true},
                        Case{"four scenes, final step", 4, 1, false}}) {
    SCOPED_TRACE(k.name);
    Entry a;
    FakeObject::From(a.object)->points = {Point3f(1, 0, 0)};
    MUpdateObjectManipulateInit start;
    start.kind = MUpdateObjectManipulateInit::kRotate;
    start.objects = {a.object};
    std::vector<MScene> scenes(k.scenes);
    for (MScene& scene : scenes) {
      // Each pass creates a new record but adds the same object, so with two entries the scene
      // wraps a twice.
      for (int i = 0; i < k.entriesOfA; ++i)
        scene.AddObject(a.object, MObjectRef("IVParTriangle"));
      scene.AddManipulated(start);
    }
    start.manipulation.Get()->transform.SetTranslationFor(0, 0, 0, 3, 0, 0);
    MUpdateObjectManipulate step;
    step.manipulation = start.manipulation;
    step.finalStep = 1;
    MUpdateObjectManipulateEnd end;
    end.manipulation = start.manipulation;
    end.feedbackObject = start.feedbackObject;
    for (MScene& scene : scenes) {
      // One of the two hints reaches the scenes in each case. The end hint alone stands for a drag
      // that got no final step, so it has to commit the transform itself.
      if (k.endInsteadOfFinalStep)
        scene.ApplyManipulation(end);
      else
        scene.StepManipulation(step);
    }
    // 1 + 3 = 4. A second commit would give 7, and one for each of four scenes 13.
    ExpectNear(FakeObject::From(a.object)->points[0], 4, 0, 0);
    float x = 0, y = 0, z = 0;
    start.manipulation.GetPtr()->transform.Apply(x, y, z);
    // The shared transform is the identity again, which is what makes the later scenes' commits
    // harmless.
    EXPECT_EQ(x, 0.0f);
    for (MScene& scene : scenes) {
      // The placements must have dropped the drag at the same time, or the views would show it
      // twice, at 7.
      for (int i = 0; i < k.entriesOfA; ++i) ExpectNear(Seen(scene, i, a.object), 4, 0, 0);
    }
  }
}

}  // namespace
