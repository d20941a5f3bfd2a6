// The forms of the CAD information dialogs without windows: what each primitive's form shows
// and what it writes back, and the lines of the free-form dialogs.
#include "cad/CadObjectForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/NurbsDefinition.h"
#include "cad/NurbsInfoLines.h"
#include "foundation/MObjectRef.h"
#include "objects/IVCurveBased.h"

namespace {

// Loads one object of each of four classes and compares the whole value list, so a field that
// moves, goes missing or is added fails. The list length must agree with LayoutOf, and FormOf must
// lead from the object back to the same form.
TEST(CadObjectForms, EachFormShowsItsObjectsValuesInFieldOrder) {
  MObjectRef line("IVLine"), cylinder("IVCylinder"), cone("IVCone"), sphere("IVSphere");
  LineShape& l = IVLine::From(line)->GetShape();
  l.start[0] = 1;
  l.end[0] = 1;
  l.end[1] = 4;  // direction (0, 1, 0)
  CylinderShape& c = IVCylinder::From(cylinder)->GetShape();
  c.point2[2] = 10;
  c.radius = 3;
  // The cylinder keeps its direction as a field, so it has to be derived again after the points
  // are set by hand. The cone gets no such call, and the three values after its points are
  // expected as 0.
  c.UpdateDirection();
  ConeShape& k = IVCone::From(cone)->GetShape();
  k.point2[2] = 8;
  k.radius1 = 4;
  k.radius2 = 1;
  IVSphere::From(sphere)->GetShape().centre[1] = 2;
  IVSphere::From(sphere)->GetShape().radius = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    CadForm form;
    MObjectRef* object;
    std::vector<float> shown;
  };
  const Case cases[] = {
      {CadForm::kLine, &line, {1, 0, 0, 1, 4, 0, 0, 1, 0}},
      {CadForm::kCylinder, &cylinder, {0, 0, 0, 0, 0, 10, 0, 0, 1, 3}},
      {CadForm::kCone, &cone, {0, 0, 0, 0, 0, 8, 0, 0, 0, 4, 1}},
      {CadForm::kSphere, &sphere, {0, 2, 0, 0}},  // a radius that is not finite shows 0
  };
  for (const Case& t : cases) {
    std::vector<float> values;
    ASSERT_TRUE(LoadForm(t.form, *t.object->GetObject(), values));
    EXPECT_EQ(values, t.shown);
    EXPECT_EQ(values.size(), LayoutOf(t.form).fields.size());
    CadForm found;
    ASSERT_TRUE(FormOf(t.object->GetObject(), &found));
    EXPECT_EQ(found, t.form);
  }
  // The single 7 is a marker: a refused load must leave the caller's vector as it was.
  std::vector<float> values = {7};
  EXPECT_FALSE(LoadForm(CadForm::kPlane, *line.GetObject(), values)) << "another class";
  EXPECT_EQ(values, std::vector<float>{7});
  MObjectRef same("IVLine");  // start = end: the direction is 0, never NaN
  ASSERT_TRUE(LoadForm(CadForm::kLine, *same.GetObject(), values));
  // The marker 7 has to be gone too, which shows that a load replaces the vector and doesn't
  // append to it.
  for (float v : values) EXPECT_EQ(v, 0.0f);
}

// StoreForm is expected to do the whole job: take the editable fields, derive the direction from
// the new points and rebuild the mesh, with no further call by the test.
TEST(CadObjectForms, StoringWritesTheEditableValuesAndRebuilds) {
  MObjectRef cylinder("IVCylinder");
  IVCylinder& c = *IVCylinder::From(cylinder);
  // The axis starts along z, so the direction found later along x can't be a leftover.
  c.GetShape().point2[2] = 10;
  c.GetShape().UpdateDirection();
  // New points along x; the read-only direction field typed as (5, 5, 5) is not taken.
  ASSERT_TRUE(StoreForm(CadForm::kCylinder, {0, 0, 0, 6, 0, 0, 5, 5, 5, 2}, *cylinder.GetObject()));
  EXPECT_EQ(c.GetShape().point2[0], 6.0f);
  EXPECT_EQ(c.GetShape().radius, 2.0f);
  EXPECT_EQ(c.GetShape().direction[0], 1.0f) << "derived from the points";
  EXPECT_EQ(c.GetShape().direction[2], 0.0f);
  EXPECT_GT(c.GetMesh().TriangleCount(), 0);

  MObjectRef cone("IVCone");
  ASSERT_TRUE(StoreForm(CadForm::kCone, {0, 0, 0, 0, 0, 5, 9, 9, 9, 3, 1}, *cone.GetObject()));
  EXPECT_EQ(IVCone::From(cone)->GetShape().radius1, 3.0f);
  EXPECT_EQ(IVCone::From(cone)->GetShape().radius2, 1.0f);

  MObjectRef plane("IVPlane");
  EXPECT_FALSE(StoreForm(CadForm::kPlane, {1, 2, 3}, *plane.GetObject())) << "too few values";
  // Nine values are the right number for a line, so this refusal comes from the object's class and
  // not from the count.
  EXPECT_FALSE(StoreForm(CadForm::kLine, std::vector<float>(9, 1.0f), *plane.GetObject()));
  ASSERT_TRUE(StoreForm(CadForm::kPlane, {1, 2, 3, 0, 0, 1}, *plane.GetObject()));
  EXPECT_EQ(IVPlane::From(plane)->GetShape().point[1], 2.0f);
}

// A keyboard entry confirmed without typing gives every form all zeros: a circle without normal
// or radius, a plane without normal, a cylinder and a line of no length, a sphere of radius 0.
// Each is stored and rebuilt without a value that is not finite, and shows again as zeros.
TEST(CadObjectForms, AllZeroFormsGiveFiniteGeometry) {
  const struct {
    CadForm form;
    const char* cls;
  } cases[] = {{CadForm::kLine, "IVLine"},     {CadForm::kCircle, "IVCircle"},
               {CadForm::kSphere, "IVSphere"}, {CadForm::kPlane, "IVPlane"},
               {CadForm::kCylinder, "IVCylinder"}, {CadForm::kCone, "IVCone"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    MObjectRef object(c.cls);
    const std::vector<float> zeros(LayoutOf(c.form).fields.size(), 0.0f);
    ASSERT_TRUE(StoreForm(c.form, zeros, *object.GetObject()));
    // From gives null for an object that isn't curve-based, so the point check applies only to
    // those that are.
    if (IVCurveBased* curve = IVCurveBased::From(object)) {
      for (uint32_t i = 0; i < curve->points.GetCount(); ++i)
        EXPECT_TRUE(std::isfinite(*curve->points.GetAt(i))) << i;
    }
    std::vector<float> shown;
    ASSERT_TRUE(LoadForm(c.form, *object.GetObject(), shown));
    EXPECT_EQ(shown, zeros);
  }
}

// Turns the lines into standard strings, so that whole lists can be compared at once and are
// printed readably when they differ.
std::vector<std::string> Texts(const std::vector<MString>& lines) {
  std::vector<std::string> texts;
  for (const MString& line : lines) texts.push_back(line.c_str());
  return texts;
}

// Level 0 gives the summary alone; level 1 adds a blank line, a heading and one line per knot.
TEST(NurbsInfoLines, SummaryAndKnotsOfCurvesAndSurfaces) {
  // Five knots, as order 2 and 3 control points require.
  double knots[5] = {0, 0, 0.5, 1, 1};
  MNurbsCurve curve;
  curve.order = 2;
  curve.count = 3;
  curve.knots = knots;
  const struct {
    int32_t closure;
    // Only a closure of exactly 1 reads as closed; 2 is shown as open.
    const char* shown;
  } closures[] = {{1, "Closed"}, {0, "Open"}, {2, "Open"}};
  for (const auto& c : closures) {
    curve.closure = c.closure;
    EXPECT_EQ(Texts(NurbsCurveInfoLines(curve, 0)),
              (std::vector<std::string>{"Order: 2", "Number of control points: 3", c.shown}));
  }
  // The knot texts follow the shared default format for doubles, so it must be set before the
  // lines are made. With %g the middle knot prints as 0.5, without trailing zeros.
  MString::SetDefaultFormat(MString::kDoubleFormat, "%g");
  EXPECT_EQ(Texts(NurbsCurveInfoLines(curve, 1)),
            (std::vector<std::string>{"Order: 2", "Number of control points: 3", "Open", "",
                                      "knots", "-----", "0", "0", "0.5", "1", "1"}));
  curve.knots = nullptr;
  // The heading still appears: three summary lines, the blank line, the title and its rule make
  // six.
  EXPECT_EQ(NurbsCurveInfoLines(curve, 1).size(), 6u) << "no knots to list";

  double u[4] = {0, 0, 1, 1}, v[5] = {0, 0, 0, 1, 1};
  MNurbsSurface surface;
  // Only the u count and the v order are set; the other orders, counts and closures in the
  // expected text are the defaults of MNurbsSurface. The knot arrays fit them: 2 + 2 = 4 in u and
  // 2 + 3 = 5 in v.
  surface.uCount = 2;
  surface.vOrder = 3;
  surface.uKnots = u;
  surface.vKnots = v;
  EXPECT_EQ(Texts(NurbsSurfaceInfoLines(surface, 1)),
            (std::vector<std::string>{"Order u: 2", "Number of control points u: 2",
                                      "Closed in u direction", "", "Order v: 3",
                                      "Number of control points v: 2", "Open in v direction", "",
                                      "u knots", "-------", "0", "0", "1", "1", "", "v knots",
                                      "-------", "0", "0", "0", "1", "1"}));
  surface.uKnots = surface.vKnots = nullptr;

  NurbsInfoDetail detail;
  detail.SetDetail(1);
  EXPECT_EQ(detail.level, 1);
  // An unknown level is refused by clearing valid while the previous level stays. The next
  // accepted level sets valid again.
  detail.SetDetail(7);
  EXPECT_EQ(detail.level, 1);
  EXPECT_EQ(detail.valid, 0);
  detail.SetDetail(0);
  EXPECT_EQ(detail.level, 0);
  EXPECT_EQ(detail.valid, 1);
}

}  // namespace
