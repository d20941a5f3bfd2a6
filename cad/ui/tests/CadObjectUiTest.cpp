// The CAD objects' popup menus as a view builds them through a registry that holds the CAD
// entries: Delete and Properties for the hit line, circle, cylinder, sphere, plane and NURBS
// curve, nothing for the cone and the NURBS surface, and no menu on part 0.
#include "cad/ui/CadObjectUi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "objects/IVObjectMouse.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

class CadObjectUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(RegisterCadObjectUi(registry_));
  }
  // The items the registry appends for the object on `part`, or "cancelled".
  std::string Menu(const MDynClass& descriptor, uint32_t part) {
    MObjectRef object(&descriptor);
    IVObjectMouse* mouse = IVObjectMouse::From(object.GetObject());
    EXPECT_NE(mouse, nullptr) << descriptor.GetName();
    if (mouse == nullptr) return "";
    CMenu menu;
    EXPECT_TRUE(menu.CreatePopupMenu());
    std::string items;
    if (!registry_.AppendPopupMenu(*mouse, nullptr, menu, part)) {
      items = "cancelled";
    }
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(menu.GetMenuItemID(i), text, MF_BYCOMMAND);
      char id[16];
      std::snprintf(id, sizeof id, "%#x ", menu.GetMenuItemID(i));
      items += (items.empty() ? "" : ", ") + std::string(id) + std::string(text);
    }
    menu.DestroyMenu();
    return items;
  }
  ObjectUiRegistry registry_;
};

TEST_F(CadObjectUiTest, HitObjectsOfferDeleteAndProperties) {
  for (const MDynClass* descriptor :
       {&IVLine::classIVLine, &IVCircle::classIVCircle, &IVCylinder::classIVCylinder,
        &IVSphere::classIVSphere, &IVPlane::classIVPlane, &IVNurbsCurve::classIVNurbsCurve}) {
    EXPECT_EQ(Menu(*descriptor, 1), "0x4001 &Delete, 0x4002 &Properties") << descriptor->GetName();
    EXPECT_EQ(Menu(*descriptor, 0), "cancelled") << descriptor->GetName();
  }
  // The cone and the NURBS surface offer nothing, and do not cancel the view's menu.
  EXPECT_EQ(Menu(IVCone::classIVCone, 1), "");
  EXPECT_EQ(Menu(IVNurbsSurface::classIVNurbsSurface, 1), "");
  // A second registration keeps the first entries.
  EXPECT_FALSE(RegisterCadObjectUi(registry_));
}

}  // namespace
