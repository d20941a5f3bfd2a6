/*
 * Checks the display parameter records: the defaults of each part, the shared line styles, and
 * records assembled from several parts by multiple inheritance. A record is made through the
 * registry, and a checked cast for a part returns that part's own address or null. Tests write
 * through those part pointers, copy the record through a handle and read the copy by the same
 * casts. Copies have to carry every part, the most derived class's own field and any list a part
 * owns.
 */
#include "objects/IVPar.h"

#include <gtest/gtest.h>

#include <new>

#include "foundation/MObjectRef.h"
#include "objects/IVParParts.h"

namespace {

// A record class of three parts, as the mesh objects' records are built.
class TestMeshPar : public IVParTriangle, public IVParBaseLine, public IVParClip {
 public:
  static MDynClass classTestMeshPar;
  static MDynBase* Create() { return new (std::nothrow) TestMeshPar; }
  int32_t ownField = 0;

  // Passing the derived object and its own descriptor makes the copy a full TestMeshPar and not
  // just one of its parts.
  MDynBase* CreateNew() const override { return Duplicate(*this, classTestMeshPar); }
  const MDynClass* GetDynClass() const override { return &classTestMeshPar; }
  // The parts lie at different addresses inside the record, so each base is asked in turn and the
  // first non-null answer is returned. A descriptor that none of them knows falls through to the
  // last base, whose answer stands. A part added to the class needs a line here and a name in the
  // registration.
  void* Cast(const MDynClass* d) override {
    if (d == &classTestMeshPar) return static_cast<TestMeshPar*>(this);
    if (void* part = IVParTriangle::Cast(d)) return part;
    if (void* part = IVParBaseLine::Cast(d)) return part;
    return IVParClip::Cast(d);
  }
};

MDynClass TestMeshPar::classTestMeshPar = MDynClass::Register(
    "TestMeshPar", &TestMeshPar::Create, "IVParTriangle", "IVParBaseLine", "IVParClip");

TEST(IVParTest, ThePartsStartWithTheirDefaults) {
  IVParBasePoint point;
  EXPECT_EQ(point.color, MColor());
  EXPECT_EQ(point.penStyle, 0);
  EXPECT_EQ(point.mixMode, 13);
  EXPECT_EQ(point.markerSize, 1);
  EXPECT_EQ(point.overrideFlag, 0);
  IVParBaseLine line;
  EXPECT_EQ(line.penStyle, 0);
  EXPECT_EQ(line.mixMode, 13);
  EXPECT_EQ(line.penWidth, 1);
  IVParTriangle triangle;
  for (const MColor& c : triangle.colors) EXPECT_EQ(c, MColor());
  EXPECT_EQ(triangle.count, 1);
  IVParClip clip;
  // The default normal is (1, 1, 1), which is not of unit length, so code that uses it for
  // distances has to divide by its length.
  EXPECT_EQ(clip.normal[0], 1.0f);
  EXPECT_EQ(clip.normal[1], 1.0f);
  EXPECT_EQ(clip.normal[2], 1.0f);
  EXPECT_EQ(clip.point[0], 0.0f);
  EXPECT_EQ(clip.enabled, 1);
  IVParDepth depth;
  EXPECT_EQ(depth.colors.GetCount(), 0u);
  EXPECT_EQ(depth.enabled, 1);
  // Every part is made by the registry; the abstract base is not.
  for (const char* name :
       {"IVParBasePoint", "IVParBaseLine", "IVParTriangle", "IVParClip", "IVParDepth"}) {
    MObjectRef part(name);
    EXPECT_NE(IVPar::From(part.GetObject()), nullptr) << name;
  }
  EXPECT_EQ(MObjectRef("IVPar").GetObject(), nullptr);
}

TEST(IVParTest, TheFourLineStyles) {
  const struct {
    MColor color;
    int32_t style;
  } expected[] = {{MColor(200, 50, 50), 0},
                  {MColor(0, 230, 0), 0},
                  {MColor(230, 200, 0), 0},
                  {MColor(50, 50, 200), 1}};
  for (int i = 0; i < 4; ++i) {
    // The style is taken by reference because the object is shared. A change made through it would
    // be seen by later users of the same index.
    IVParBaseLine& style = IVParBaseLine::LineStyle(i);
    EXPECT_EQ(style.color, expected[i].color) << i;
    EXPECT_EQ(style.penStyle, expected[i].style) << i;
    EXPECT_EQ(style.mixMode, 13);
    EXPECT_EQ(style.penWidth, 1);
    EXPECT_TRUE(style.IsPermanent());
  }
  // Shared by handles, never deleted by them.
  { MObjectRef held = MObjectRef().AssignObject(&IVParBaseLine::LineStyle(3)); }
  // The handle in the block above has already let go, so this read shows that the permanent style
  // outlived it.
  EXPECT_EQ(IVParBaseLine::LineStyle(3).penStyle, 1);
}

TEST(IVParTest, ARecordAnswersForEachPartAndCopiesThemAll) {
  MObjectRef record("TestMeshPar");
  MDynBase* object = record.GetObject();
  ASSERT_NE(object, nullptr);
  // The three pointers address different parts of one object that the record handle keeps alive,
  // so none of them is released separately.
  IVParTriangle* triangle = IVParTriangle::From(object);
  IVParBaseLine* line = IVParBaseLine::From(object);
  IVParClip* clip = IVParClip::From(object);
  ASSERT_NE(triangle, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(clip, nullptr);
  // A part the record does not contain is answered with null, not with a neighbouring part.
  EXPECT_EQ(IVParBasePoint::From(object), nullptr);
  EXPECT_EQ(IVParDepth::From(object), nullptr);
  // One IVPar part however it is reached.
  EXPECT_EQ(static_cast<IVPar*>(triangle), IVPar::From(object));
  EXPECT_EQ(static_cast<IVPar*>(clip), IVPar::From(object));

  // Each part, the common base and the derived field get a value that differs from its default, so
  // a copy that skipped one of them would be noticed.
  triangle->colors[2] = MColor(1, 2, 3);
  triangle->count = 7;
  line->color = MColor(9, 8, 7);
  line->penWidth = 3;
  clip->normal[1] = -2.0f;
  clip->point[2] = 5.0f;
  clip->enabled = 0;
  IVPar::From(object)->overrideFlag = 1;
  static_cast<TestMeshPar*>(object->Cast(&TestMeshPar::classTestMeshPar))->ownField = 42;

  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(record));
  // The new handle must be the sole owner. A higher count would mean that a reference from making
  // the copy was left over and the object would never be freed.
  EXPECT_EQ(copy.GetRefCount(), 1);
  MDynBase* made = copy.GetObject();
  EXPECT_EQ(made->GetDynClass(), &TestMeshPar::classTestMeshPar);
  EXPECT_EQ(IVParTriangle::From(made)->colors[2], MColor(1, 2, 3));
  EXPECT_EQ(IVParTriangle::From(made)->count, 7);
  EXPECT_EQ(IVParBaseLine::From(made)->color, MColor(9, 8, 7));
  EXPECT_EQ(IVParBaseLine::From(made)->penWidth, 3);
  EXPECT_EQ(IVParClip::From(made)->normal[1], -2.0f);
  EXPECT_EQ(IVParClip::From(made)->point[2], 5.0f);
  EXPECT_EQ(IVParClip::From(made)->enabled, 0);
  EXPECT_EQ(IVPar::From(made)->overrideFlag, 1);
  EXPECT_EQ(static_cast<TestMeshPar*>(made->Cast(&TestMeshPar::classTestMeshPar))->ownField, 42);
}

TEST(IVParTest, DepthCopiesTakeTheColourList) {
  MObjectRef depth("IVParDepth");
  IVParDepth* part = IVParDepth::From(depth.GetObject());
  ASSERT_TRUE(part->colors.Insert(MColor(0, 0, 0, MColor::kPaletteIndex), 0, IVParDepth::kGrowBy));
  // Both insertions pass 0, yet this second colour is expected at index 1, so the call does not
  // put a new entry in front of the existing one.
  ASSERT_TRUE(part->colors.Insert(MColor(64, 0, 0, MColor::kPaletteIndex), 0, IVParDepth::kGrowBy));
  part->minIntensity = 0.1f;
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(depth));
  IVParDepth* made = IVParDepth::From(copy.GetObject());
  ASSERT_EQ(made->colors.GetCount(), 2u);
  EXPECT_EQ(*made->colors.GetAt(1), MColor(64, 0, 0, MColor::kPaletteIndex));
  EXPECT_EQ(made->minIntensity, 0.1f);
  // Removing from the original's list must leave the copy at two colours, which holds only if each
  // record has a list of its own.
  part->colors.RemoveAt(0, 40);
  EXPECT_EQ(made->colors.GetCount(), 2u);
  IVParDepth assigned;
  // Plain assignment does not go through the handle's CreateLike, so the list copy is checked on
  // this path too.
  assigned = *made;
  EXPECT_EQ(assigned.colors.GetCount(), 2u);
}

}  // namespace
