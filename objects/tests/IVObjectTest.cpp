/*
 * Exercises placement, copying, casting, default mouse behaviour and transform commits of
 * visualisation objects through a small shape registered by name. A handle built from the class
 * name creates the shape, and the checked casts turn that handle into the interface under test.
 * Axes then decide where the shape's single point lands, so most checks push a point through a
 * transform and compare the result. The last test drives a wrapper object, whose pending transform
 * is shared with its copies until a commit writes it into the shape's own data.
 */
#include "objects/IVObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <new>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "objects/IVAxis.h"
#include "objects/IVObjectMouse.h"
#include "objects/IVObjectTrans.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"

namespace {

// A visualisation object whose data is one point that ApplyTransform moves.
class TestShape : public virtual IVObjectMouse {
 public:
  static MDynClass classTestShape;
  static MDynBase* Create() { return new (std::nothrow) TestShape; }
  // IVObject is a virtual base, so the most derived class has to initialise it. The 5 given here
  // is the pass mask that the tests read back, also from duplicates.
  TestShape() : IVObject(5) {}

  float p[3] = {0, 0, 0};
  // Counts calls, so a test can tell one application of a transform from several.
  int applied = 0;

  // Moves the point in place, so repeated calls accumulate.
  bool ApplyTransform(const MTransform& t) override {
    t.Apply(p[0], p[1], p[2]);
    ++applied;
    return true;
  }
  MDynBase* CreateNew() const override { return CopyObject(*this, classTestShape); }
  const MDynClass* GetDynClass() const override { return &classTestShape; }
  // The result is untyped, so it must point at exactly the part that the descriptor names. The
  // class answers for itself first and leaves its bases to IVObjectMouse.
  void* Cast(const MDynClass* d) override {
    return d == &classTestShape ? static_cast<TestShape*>(this) : IVObjectMouse::Cast(d);
  }
  // The conversion from the untyped result is valid because Cast returns a TestShape pointer for
  // this descriptor. A null object and an object of another class both give null.
  static TestShape* From(MDynBase* o) {
    return o != nullptr ? static_cast<TestShape*>(o->Cast(&classTestShape)) : nullptr;
  }
};

// Registration ties the name to Create, which is what lets a handle be built from "TestShape"
// alone. The base is given by name as well.
MDynClass TestShape::classTestShape =
    MDynClass::Register("TestShape", &TestShape::Create, "IVObjectMouse");

// The coordinates are passed by value because Apply overwrites them in place, so the caller's
// numbers stay as they were.
void ExpectPoint(const MTransform& t, float x, float y, float z, float ex, float ey, float ez) {
  t.Apply(x, y, z);
  EXPECT_NEAR(x, ex, 1e-4);
  EXPECT_NEAR(y, ey, 1e-4);
  EXPECT_NEAR(z, ez, 1e-4);
}

TEST(IVObjectTest, ANewObjectIsPlacedByAPlainAxis) {
  MObjectRef shape("TestShape");
  IVObject* object = IVObject::From(shape);
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetAxis(), nullptr);
  EXPECT_EQ(object->GetAxisOrient(), nullptr);
  EXPECT_EQ(object->GetPassMask(), 5);
  MTransform t;
  object->GetTransform(t);
  ExpectPoint(t, 1, 2, 3, 1, 2, 3);
  float box[6];
  object->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  // The empty box is inside out: the even slots, the minima, hold the largest float and the odd
  // slots, the maxima, the most negative one. Merging it with a real box by minimum and maximum
  // therefore yields the real box.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], i % 2 == 0 ? 3.4028235e38f : -3.4028235e38f);
  EXPECT_EQ(object->CreatePar().GetObject(), nullptr);
  // Registry names of abstract classes make nothing.
  EXPECT_EQ(MObjectRef("IVObject").GetObject(), nullptr);
  EXPECT_EQ(MObjectRef("IVObjectMouse").GetObject(), nullptr);
}

TEST(IVObjectTest, ADuplicateSharesTheAxisBodyUntilItGetsItsOwn) {
  MObjectRef shape("TestShape");
  IVObject* object = IVObject::From(shape);
  IVAxisOrient image;
  image.Set("LPB", 0.5f, 0.5f, 2.0f, 10, 0, 0);
  ASSERT_TRUE(object->SetAxis(&image));
  ASSERT_NE(object->GetAxisOrient(), nullptr);
  // SetAxis takes the values and not the pointer, so the local image may go out of scope without
  // harming the object.
  EXPECT_NE(object->GetAxisOrient(), &image);

  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(shape));
  IVObject* duplicate = IVObject::From(copy);
  EXPECT_EQ(duplicate->GetAxisOrient(), object->GetAxisOrient());
  EXPECT_EQ(duplicate->GetPassMask(), 5);
  // A change of the shared body moves both.
  object->GetAxisOrient()->SetOrigin(0, 0, 7);
  MTransform t;
  duplicate->GetTransform(t);
  // The point (0, 0, 0) lands on the axis origin whatever the spacing and orientation, so it shows
  // the moved origin alone.
  ExpectPoint(t, 0, 0, 0, 0, 0, 7);
  // SetAxis gives one of them a body of its own.
  IVAxis plain;
  ASSERT_TRUE(duplicate->SetAxis(&plain));
  EXPECT_EQ(duplicate->GetAxisOrient(), nullptr);
  object->GetTransform(t);
  ExpectPoint(t, 0, 0, 0, 0, 0, 7);
  MUpdateInfo notAnAxis;
  // An object that is no axis and a null are both refused, and a refusal keeps the axis set
  // before: the plain one, which has no oriented part.
  EXPECT_FALSE(duplicate->SetAxis(&notAnAxis));
  EXPECT_FALSE(duplicate->SetAxis(nullptr));
  EXPECT_EQ(duplicate->GetAxisOrient(), nullptr);

  // Cloning gives equal values in a separate body, unlike the duplication above, after which both
  // objects point to one body.
  ASSERT_TRUE(duplicate->CloneAxisFrom(*object));
  EXPECT_NE(duplicate->GetAxisOrient(), object->GetAxisOrient());
  EXPECT_STREQ(duplicate->GetAxisOrient()->GetCode(), "LPB");
  EXPECT_FALSE(duplicate->CreateAxis(&MUpdateInfo::classMUpdateInfo));
  // A newly created oriented axis starts with the code "RBP", so the cloned "LPB" is gone. The
  // refused class on the line before leaves the axis alone.
  ASSERT_TRUE(duplicate->CreateAxis(&IVAxisOrient::classIVAxisOrient));
  EXPECT_STREQ(duplicate->GetAxisOrient()->GetCode(), "RBP");
}

TEST(IVObjectTest, RelativeTransformsAndReexpression) {
  MObjectRef a("TestShape"), frame("TestShape");
  IVObject* object = IVObject::From(a);
  IVObject* other = IVObject::From(frame);
  IVAxisOrient own, frameAxis;
  // After the code come three spacings and three origin coordinates. The object maps (1, 1, 1) to
  // 2 * 1 + (1, 0, 0) = (3, 2, 2), and the frame with spacing 1 and origin (0, 5, 0) sees that as
  // (3, -3, 2).
  own.Set("RBP", 2, 2, 2, 1, 0, 0);
  frameAxis.Set("RBP", 1, 1, 1, 0, 5, 0);
  object->SetAxis(&own);
  other->SetAxis(&frameAxis);
  MTransform relative;
  object->GetRelativeTransform(relative, *other);
  // (1, 1, 1) → world (3, 2, 2) → frame (3, -3, 2).
  ExpectPoint(relative, 1, 1, 1, 3, -3, 2);
  // The result comes last in this form and first in the other two. All three must agree for the
  // same pair of axes.
  object->GetAxisRelativeTransform(*other, relative);
  ExpectPoint(relative, 1, 1, 1, 3, -3, 2);
  object->GetRelativeTransform(relative, frameAxis);
  ExpectPoint(relative, 1, 1, 1, 3, -3, 2);

  // A translation by (1, 0, 0) in the frame's coordinates is half a unit in the object's.
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 1, 0, 0);
  TestShape* shape = TestShape::From(a.GetObject());
  shape->p[0] = 4;
  // The object's spacing is 2 and the frame's is 1, so a shift of 1 becomes 0.5 and the stored 4
  // becomes 4.5. The same shift given with the bare axis adds another 0.5 and ends at 5.
  ASSERT_TRUE(object->Reexpress(shift, *other));
  EXPECT_EQ(shape->applied, 1);
  EXPECT_NEAR(shape->p[0], 4.5f, 1e-5);
  ASSERT_TRUE(object->Reexpress(shift, frameAxis));
  EXPECT_NEAR(shape->p[0], 5.0f, 1e-5);
}

// Objects of an object file are refused unless they are visualisation objects.
TEST(IVObjectTest, TheCheckedCastRefusesOtherClasses) {
  // The temporary handle lives until the end of the full expression, so the returned pointer may
  // be compared with null here but not kept.
  EXPECT_NE(IVObject::From(MObjectRef("TestShape")), nullptr);
  EXPECT_NE(IVObject::From(MObjectRef("IVDependency")), nullptr);
  for (const char* name : {"MUpdateInfo", "MUpdateMouse", "MDependency", "IVAxis", "IVParClip"})
    EXPECT_EQ(IVObject::From(MObjectRef(name)), nullptr) << name;
  // Null in gives null out, so the cast can follow directly on a lookup that found nothing.
  EXPECT_EQ(IVObject::From(static_cast<MDynBase*>(nullptr)), nullptr);
}

TEST(IVObjectTest, TheMouseDefaultsTakeNothing) {
  MObjectRef shape("TestShape");
  IVObjectMouse* mouse = IVObjectMouse::From(shape.GetObject());
  ASSERT_NE(mouse, nullptr);
  RecordingEngine engine;
  EXPECT_EQ(mouse->HitTest(nullptr, engine, 1, 2, -FLT_MAX, 5), 0u);
  EXPECT_FALSE(mouse->LButtonDown(nullptr, engine, 0, 1, 2, 3, 1));
  EXPECT_FALSE(mouse->RButtonDown(nullptr, engine, 0, 1, 2, 3, 1));
  EXPECT_FALSE(mouse->OnPopupCommand(IVObjectMouse::kFirstPopupCommand, nullptr, engine));
  mouse->LDragMove(nullptr, engine, 0, 1, 2, 3, 1);
  mouse->LButtonUp(nullptr, engine, 0, 1, 2, 3, 1);
  // Having nothing to draw counts as success. The empty call list below confirms that neither
  // drawing nor the mouse calls above reached the engine.
  EXPECT_TRUE(mouse->Draw3D(engine, nullptr));
  EXPECT_TRUE(engine.calls.empty());
}

TEST(IVObjectTest, AWrapperShowsItsObjectThroughTheSharedTransformAndCommitsIt) {
  MObjectRef shape("TestShape");
  IVObject* object = IVObject::From(shape);
  IVAxisOrient placed;
  placed.Set("RBP", 2, 2, 2, 0, 0, 0);
  object->SetAxis(&placed);
  TestShape::From(shape.GetObject())->p[0] = 1;

  MObjectRef wrapper("IVObjectTrans");
  auto* trans =
      static_cast<IVObjectTrans*>(wrapper.GetObject()->Cast(&IVObjectTrans::classIVObjectTrans));
  ASSERT_NE(trans, nullptr);
  // With no wrapped object there is nothing to move, so both calls report failure.
  EXPECT_FALSE(trans->ApplyTransform(MTransform()));
  EXPECT_FALSE(trans->Commit());
  trans->SetWrapped(shape);
  trans->SetPassMask(object->GetPassMask());
  MHandle<MSceneElement>& shared = trans->GetManipulation();
  ASSERT_NE(shared.GetPtr(), nullptr);
  shared.Get()->transform.SetTranslationFor(0, 0, 0, 0, 10, 0);

  MTransform seen;
  trans->GetTransform(seen);
  // The object's axis doubles (1, 0, 0) to (2, 0, 0), and the pending shift is applied after it,
  // giving (2, 10, 0).
  ExpectPoint(seen, 1, 0, 0, 2, 10, 0);
  // A second wrapper shares the record: one commit moves the object's own data.
  MObjectRef second;
  ASSERT_TRUE(second.CreateLike(wrapper));
  auto* other =
      static_cast<IVObjectTrans*>(second.GetObject()->Cast(&IVObjectTrans::classIVObjectTrans));
  // The copy refers to the same manipulation record and the same wrapped object, so an edit
  // through one wrapper is seen by the other.
  EXPECT_EQ(other->GetManipulation().GetPtr(), shared.GetPtr());
  EXPECT_EQ(other->GetWrapped().GetObject(), shape.GetObject());
  EXPECT_EQ(other->GetPassMask(), 5);

  ASSERT_TRUE(trans->Commit());
  MTransform own;
  object->GetTransform(own);
  float x = TestShape::From(shape.GetObject())->p[0], y = 0, z = 0;
  // In its own frame the shift is (0, 5, 0); through the unchanged axis it lands at (2, 10, 0).
  EXPECT_NEAR(TestShape::From(shape.GetObject())->p[1], 5.0f, 1e-5);
  y = TestShape::From(shape.GetObject())->p[1];
  // The committed data is (1, 5, 0), and the spacing of 2 brings it to (2, 10, 0), the place the
  // wrapper showed before the commit.
  own.Apply(x, y, z);
  EXPECT_NEAR(x, 2.0f, 1e-5);
  EXPECT_NEAR(y, 10.0f, 1e-5);
}

}  // namespace
