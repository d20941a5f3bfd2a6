// The CAD objects' information dialogs opened from their Properties through the registry, from
// the program's own layouts: what each form shows, what OK writes back, what Cancel and a text
// that is not a number leave, the free-form lists, and a picture of each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/NurbsDefinition.h"
#include "cad/ui/CDlgFreeformInfo.h"
#include "cad/ui/CadObjectUi.h"
#include "foundation/MObjectRef.h"
#include "objects/IVObjectMouse.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

// Gives each test the dialog layouts, a registry of its own with the CAD entries, and an engine to
// pass as the source of changes. A test queues its actions on script_ first and then opens the
// dialog, because the opening call returns only when the dialog has closed.
class CadInfoDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    for (UINT id : {246u, 247u, 248u, 249u, 250u, 251u, 281u, 282u}) {
      const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
      ASSERT_FALSE(layout.empty()) << id;
      vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
    }
    // True is expected because registry_ is new for each test; a registry that already held these
    // classes would give false.
    ASSERT_TRUE(RegisterCadObjectUi(registry_));
  }
  bool Edit(const MObjectRef& object) {
    // The object must be an IVObjectMouse, since the result of From is dereferenced at once.
    return registry_.EditProperties(*IVObjectMouse::From(object.GetObject()), engine_, nullptr);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
    return texts;
  }
  ObjectUiRegistry registry_;
  RecordingEngine engine_;
};

// SendMessage returns after the dialog has handled the click, so a script can check the outcome on
// its next line.
void Click(CWnd* dialog, int id) { dialog->GetDlgItem(id)->SendMessage(BM_CLICK); }

TEST_F(CadInfoDialogsTest, EachPrimitiveShowsItsValuesAndTakesTheTypedOnes) {
  // One row per form: make prepares the object, shown and readOnly are checked on opening, then 12
  // is typed into typedId and read fetches it from the object after OK.
  struct Case {
    const char* cls;
    const char* title;
    std::function<void(MDynBase*)> make;
    std::vector<std::pair<int, std::string>> shown;  // edit id, text
    std::vector<int> readOnly;
    int typedId;  // the edit typed into ("12")
    std::function<float(MDynBase*)> read;  // the value that edit writes
    const char* picture;
  };
  const std::vector<Case> cases = {
      {"IVLine", "Line info",
       [](MDynBase* o) {
         // Only the y of the end is set, and the unit vector towards (0, 4, 0) is (0, 1, 0): hence
         // the 0 expected in 1319 and the 1 in 1320.
         IVLine::From(o)->GetShape().end[1] = 4;
       },
       {{1324, "0"}, {1315, "4"}, {1319, "0"}, {1320, "1"}},
       {1319, 1320, 1288},
       1287,
       [](MDynBase* o) { return IVLine::From(o)->GetShape().end[2]; },
       "dialog_line_info"},
      {"IVCircle", "Circle Info",
       [](MDynBase* o) {
         // Edit 1288 shows the z of the normal here and is not listed as read-only, unlike the
         // direction z it shows for the line, cylinder and cone.
         CircleShape& s = IVCircle::From(o)->GetShape();
         s.normal[2] = 1;
         s.radius = 5;
       },
       {{1288, "1"}, {1314, "5"}},
       {},
       1314,
       [](MDynBase* o) { return IVCircle::From(o)->GetShape().radius; },
       "dialog_circle_info"},
      {"IVSphere", "Sphere Info",
       [](MDynBase* o) { IVSphere::From(o)->GetShape().radius = 2.5f; },
       {{1314, "2.5"}},
       {},
       1313,
       [](MDynBase* o) { return IVSphere::From(o)->GetShape().centre[1]; },
       "dialog_sphere_info"},
      {"IVPlane", "Plane Info",
       [](MDynBase* o) { IVPlane::From(o)->GetShape().normal[0] = 1; },
       {{1319, "1"}},
       {},
       1286,
       [](MDynBase* o) { return IVPlane::From(o)->GetShape().point[2]; },
       "dialog_plane_info"},
      {"IVCylinder", "Cylinder info",
       [](MDynBase* o) {
         CylinderShape& s = IVCylinder::From(o)->GetShape();
         s.point2[2] = 10;
         s.radius = 3;
         // With point2 at z = 10 the direction becomes (0, 0, 1), so edit 1288 shows 1.
         s.UpdateDirection();
       },
       {{1287, "10"}, {1288, "1"}, {1314, "3"}},
       {1319, 1320, 1288},
       1324,
       [](MDynBase* o) { return IVCylinder::From(o)->GetShape().point2[0]; },
       "dialog_cylinder_info"},
      {"IVCone", "Cone Info",
       [](MDynBase* o) {
         ConeShape& s = IVCone::From(o)->GetShape();
         // The direction is not updated here, so 1288 is expected to show 0 although point2 has
         // moved 8 along z.
         s.point2[2] = 8;
         s.radius1 = 4;
         s.radius2 = 1;
       },
       {{1287, "8"}, {1288, "0"}, {1322, "4"}, {1323, "1"}},
       {1319, 1320, 1288},
       1323,
       [](MDynBase* o) { return IVCone::From(o)->GetShape().radius2; },
       "dialog_cone_info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    MObjectRef object(c.cls);
    c.make(object.GetObject());
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, c.title);
      CWnd* dialog = run.window;
      for (const auto& [id, text] : c.shown) EXPECT_EQ(ItemText(dialog, id), text) << id;
      for (int id : c.readOnly)
        EXPECT_TRUE(dialog->GetDlgItem(id)->GetStyle() & ES_READONLY) << id;
      dialog->SetDlgItemText(c.typedId, "12");
      // The picture is taken before OK, which closes the dialog, and so shows the typed 12.
      vx::ui::testing::SavePicture(dialog, c.picture);
      Click(dialog, IDOK);
    });
    EXPECT_TRUE(Edit(object));
    EXPECT_EQ(c.read(object.GetObject()), 12.0f);
  }
}

TEST_F(CadInfoDialogsTest, CancelAndATextThatIsNotANumberLeaveTheObject) {
  MObjectRef cylinder("IVCylinder");
  // A reference into the object, so the later checks on s see what the dialogs wrote.
  CylinderShape& s = IVCylinder::From(cylinder)->GetShape();
  s.point2[2] = 10;
  s.UpdateDirection();
  script_.Then([&](ModalRun& run) {
    run.window->SetDlgItemText(1324, "abc");
    Click(run.window, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter a number."});
    // The message must not close the form: the same run goes on to press Cancel.
    EXPECT_TRUE(run.window->IsWindowVisible());
    Click(run.window, IDCANCEL);
  });
  EXPECT_FALSE(Edit(cylinder));
  EXPECT_EQ(s.point2[0], 0.0f);
  // The read-only direction typed over is not taken; the points give it.
  script_.Then([&](ModalRun& run) {
    run.window->SetDlgItemText(1324, "10");
    run.window->SetDlgItemText(1287, "0");
    run.window->SetDlgItemText(1319, "0.5");
    Click(run.window, IDOK);
  });
  EXPECT_TRUE(Edit(cylinder));
  // point2 moved from (0, 0, 10) to (10, 0, 0), so the direction turns from z to x; had the typed
  // 0.5 been taken, it would show here.
  EXPECT_EQ(s.direction[0], 1.0f);
  EXPECT_EQ(s.direction[2], 0.0f);
}

// The program's registry holds the CAD entries from start-up: a view's "&Properties" on a line
// opens "Line info" and the typed point is taken.
TEST_F(CadInfoDialogsTest, TheProgramsRegistryOpensTheDialogs) {
  MObjectRef line("IVLine");
  std::string title;
  script_.Then([&](ModalRun& run) {
    title = run.text;
    run.window->SetDlgItemText(1324, "7");
    Click(run.window, IDOK);
  });
  EXPECT_TRUE(ObjectUiRegistry::Global().RunPopupCommand(*IVObjectMouse::From(line.GetObject()),
                                                         0x4002, nullptr, engine_, nullptr));
  EXPECT_EQ(title, "Line info");
  EXPECT_EQ(IVLine::From(line)->GetShape().end[0], 7.0f);

  // The NURBS surface, which offers no menu, shows its summary to the Objects page's Properties.
  MObjectRef surface("IVNurbsSurface");
  std::vector<std::string> lines;
  script_.Then([&](ModalRun& run) {
    title = run.text;
    // GetDlgItem may return a temporary plain CWnd; the permanent map yields the dialog's own
    // attached list box, which makes the cast to CListBox valid.
    auto* list = static_cast<CListBox*>(
        CWnd::FromHandlePermanent(run.window->GetDlgItem(CDlgFreeformInfo::kList)->m_hWnd));
    // Copied out during the run, as the list box is gone once the dialog closes.
    for (int k = 0; k < list->GetCount(); ++k) lines.push_back(list->GetTextOf(k).GetString());
    Click(run.window, IDOK);
  });
  // False in spite of OK: a summary changes nothing.
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(
      *IVObjectMouse::From(surface.GetObject()), engine_, nullptr));
  EXPECT_EQ(title, "Freeform Surface info");
  // ASSERT stops the test here on a wrong count, before lines[0] is read from a possibly empty
  // vector.
  ASSERT_EQ(lines.size(), 7u);
  // rfind with start 0 matches only at the beginning, so this tests the prefix and leaves the
  // number open.
  EXPECT_EQ(lines[0].rfind("Order u: ", 0), 0u) << lines[0];
}

TEST_F(CadInfoDialogsTest, FreeformDialogsListTheSummaryOrTheKnots) {
  // Five knots: the count of 3 plus the order of 2.
  double knots[5] = {0, 0, 0.5, 1, 1};
  MNurbsCurve curve;
  curve.order = 2;
  curve.count = 3;
  curve.closure = 2;
  curve.knots = knots;
  auto lines = [](CWnd* dialog) {
    auto* list = static_cast<CListBox*>(
        CWnd::FromHandlePermanent(dialog->GetDlgItem(CDlgFreeformInfo::kList)->m_hWnd));
    std::vector<std::string> texts;
    for (int k = 0; k < list->GetCount(); ++k) texts.push_back(list->GetTextOf(k).GetString());
    return texts;
  };
  CDlgFreeformCurveInfo summary;
  summary.SetDefinition(&curve);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Freeform Curve info");
    EXPECT_EQ(lines(&summary),
              (std::vector<std::string>{"Order: 2", "Number of control points: 3", "Open"}));
    vx::ui::testing::SavePicture(&summary, "dialog_freeform_curve_info");
    Click(&summary, IDOK);
  });
  EXPECT_EQ(summary.DoModal(), IDOK);

  // The knot text follows the default double format: %g gives 0.5, where %f would give 0.500000.
  MString::SetDefaultFormat(MString::kDoubleFormat, "%g");
  CDlgFreeformCurveInfo withKnots;
  withKnots.SetDefinition(&curve);
  withKnots.SetDetail(1);
  script_.Then([&](ModalRun&) {
    // With one line per knot, 0.5 as the third of five at index 8 puts the knots at 6 to 10, the
    // end of the 11 lines.
    EXPECT_EQ(lines(&withKnots).size(), 11u);
    EXPECT_EQ(lines(&withKnots)[8], "0.5");
    Click(&withKnots, IDOK);
  });
  EXPECT_EQ(withKnots.DoModal(), IDOK);

  // Lent to both directions; in u, 2 control points plus the order of 2 make four knots.
  double u[4] = {0, 0, 1, 1};
  MNurbsSurface surface;
  surface.uCount = 2;
  surface.uKnots = u;
  surface.vKnots = u;
  CDlgFreeformSurfaceInfo other;
  other.SetDefinition(&surface);
  other.SetDetail(5);  // no such level: nothing listed
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Freeform Surface info");
    EXPECT_TRUE(lines(&other).empty());
    Click(&other, IDCANCEL);
  });
  EXPECT_EQ(other.DoModal(), IDCANCEL);
  CDlgFreeformSurfaceInfo shown;
  shown.SetDefinition(&surface);
  script_.Then([&](ModalRun&) {
    EXPECT_EQ(lines(&shown).front(), "Order u: 2");
    EXPECT_EQ(lines(&shown)[2], "Closed in u direction");
    vx::ui::testing::SavePicture(&shown, "dialog_freeform_surface_info");
    Click(&shown, IDOK);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);
  // The knot pointers refer to arrays on the stack. They are cleared before the curve and surface
  // are destroyed, so that no destructor can act on memory its object does not own.
  surface.uKnots = surface.vKnots = nullptr;
  curve.knots = nullptr;
}

}  // namespace
