/*
 * Carries a primitive's shape to a dialog as a flat list of floats and back again. LayoutOf fixes
 * the order of that list, and LoadForm and StoreForm rely on it by position, so a change of field
 * order has to be made in all three. FormOf finds the form for an object, LoadForm fills the
 * values, and ApplyForm hands the edited values to StoreForm and then sends the change hint.
 * Loading and storing both check the object's class again, so a form paired with the wrong object
 * gives false and changes nothing.
 */
#include "cad/CadObjectForms.h"

#include <cmath>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "objects/IVCurveBased.h"
#include "objects/MUpdateInfo.h"
#include "surface/objects/IVSTLBased.h"

namespace {

// Edit ids of the forms' coordinate groups.
constexpr uint32_t kCoordinates[3] = {1312, 1313, 1286};
constexpr uint32_t kPoint1[3] = {1316, 1317, 1318};
// The ids of a group are not consecutive, so they must be taken from the array and not counted up
// from the first one.
constexpr uint32_t kPoint2[3] = {1324, 1315, 1287};
// The circle and plane forms edit these three fields while the line, cylinder and cone forms only
// show them, so the read-only flag belongs to the layout and not to the id.
constexpr uint32_t kDirection[3] = {1319, 1320, 1288};
constexpr uint32_t kRadius = 1314;
constexpr uint32_t kRadius1 = 1322;
constexpr uint32_t kRadius2 = 1323;


// Groups come first, three fields each, and single fields follow. The cylinder's three groups fill
// positions 0 to 8, so its radius is at 9.
CadFormLayout Make(uint32_t id, const char* title,
                   std::initializer_list<std::pair<const uint32_t*, bool>> groups,
                   std::initializer_list<uint32_t> singles) {
  CadFormLayout layout{id, title, {}};
  for (const auto& [group, readOnly] : groups)
    for (int k = 0; k < 3; ++k) layout.fields.push_back(CadFormField{group[k], readOnly});
  for (uint32_t single : singles) layout.fields.push_back(CadFormField{single, false});
  return layout;
}

void Put3(std::vector<float>& values, const float v[3]) {
  for (int k = 0; k < 3; ++k) values.push_back(v[k]);
}

void Take3(const std::vector<float>& values, size_t at, float v[3]) {
  for (int k = 0; k < 3; ++k) v[k] = values[at + size_t(k)];
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its rows must stand in the order of the CadForm enumerators, because the enumerator
// is the index and no range check is made.
const CadFormLayout& LayoutOf(CadForm form) {
  static const CadFormLayout layouts[] = {
      Make(246, "Line info", {{kPoint1, false}, {kPoint2, false}, {kDirection, true}}, {}),
      Make(247, "Circle Info", {{kCoordinates, false}, {kDirection, false}}, {kRadius}),
      Make(248, "Sphere Info", {{kCoordinates, false}}, {kRadius}),
      Make(249, "Plane Info", {{kCoordinates, false}, {kDirection, false}}, {}),
      Make(250, "Cylinder info", {{kPoint1, false}, {kPoint2, false}, {kDirection, true}},
           {kRadius}),
      Make(251, "Cone Info", {{kPoint1, false}, {kPoint2, false}, {kDirection, true}},
           {kRadius1, kRadius2}),
  };
  return layouts[int(form)];
}

bool FormOf(MDynBase* object, CadForm* form) {
  CadForm found;
  if (IVLine::From(object) != nullptr) {
    found = CadForm::kLine;
  } else if (IVCircle::From(object) != nullptr) {
    found = CadForm::kCircle;
  } else if (IVSphere::From(object) != nullptr) {
    found = CadForm::kSphere;
  } else if (IVPlane::From(object) != nullptr) {
    found = CadForm::kPlane;
  } else if (IVCylinder::From(object) != nullptr) {
    found = CadForm::kCylinder;
  } else if (IVCone::From(object) != nullptr) {
    found = CadForm::kCone;
  } else {
    return false;
  }
  // A caller that only asks whether the object has a form may pass null.
  if (form != nullptr) *form = found;
  return true;
}

bool LoadForm(CadForm form, MDynBase& object, std::vector<float>& values) {
  // The values are gathered here first, so that a return for the wrong class leaves the caller's
  // list as it was.
  std::vector<float> shown;
  switch (form) {
    case CadForm::kLine: {
      IVLine* line = IVLine::From(&object);
      if (line == nullptr) return false;
      const LineShape& s = line->GetShape();
      float direction[3];
      s.GetDirection(direction[0], direction[1], direction[2]);
      Put3(shown, s.start);
      Put3(shown, s.end);
      Put3(shown, direction);
      break;
    }
    case CadForm::kCircle: {
      IVCircle* circle = IVCircle::From(&object);
      if (circle == nullptr) return false;
      const CircleShape& s = circle->GetShape();
      Put3(shown, s.centre);
      Put3(shown, s.normal);
      shown.push_back(s.radius);
      break;
    }
    case CadForm::kSphere: {
      IVSphere* sphere = IVSphere::From(&object);
      if (sphere == nullptr) return false;
      Put3(shown, sphere->GetShape().centre);
      shown.push_back(sphere->GetShape().radius);
      break;
    }
    case CadForm::kPlane: {
      IVPlane* plane = IVPlane::From(&object);
      if (plane == nullptr) return false;
      Put3(shown, plane->GetShape().point);
      Put3(shown, plane->GetShape().normal);
      break;
    }
    case CadForm::kCylinder: {
      IVCylinder* cylinder = IVCylinder::From(&object);
      if (cylinder == nullptr) return false;
      const CylinderShape& s = cylinder->GetShape();
      Put3(shown, s.point1);
      Put3(shown, s.point2);
      Put3(shown, s.direction);
      shown.push_back(s.radius);
      break;
    }
    case CadForm::kCone: {
      IVCone* cone = IVCone::From(&object);
      if (cone == nullptr) return false;
      const ConeShape& s = cone->GetShape();
      // Three zeros fill the direction fields, which keeps the radii at positions 9 and 10, where
      // StoreForm reads them.
      const float none[3] = {0.0f, 0.0f, 0.0f};
      Put3(shown, s.point1);
      Put3(shown, s.point2);
      Put3(shown, none);
      shown.push_back(s.radius1);
      shown.push_back(s.radius2);
      break;
    }
  }
  for (float& value : shown)
    if (!std::isfinite(value)) value = 0.0f;
  values = std::move(shown);
  return true;
}

bool StoreForm(CadForm form, const std::vector<float>& values, MDynBase& object) {
  // This check comes before any write and also keeps the fixed positions used below within the
  // list, for example 10 for the cone's second radius, which needs 11 values.
  if (values.size() != LayoutOf(form).fields.size()) return false;
  switch (form) {
    case CadForm::kLine: {
      IVLine* line = IVLine::From(&object);
      if (line == nullptr) return false;
      // Positions 6 to 8, the read-only direction, are ignored, since the line works its direction
      // out from the two points whenever it is asked.
      Take3(values, 0, line->GetShape().start);
      Take3(values, 3, line->GetShape().end);
      line->Rebuild(IVCurveBased::kRebuildTolerance);
      return true;
    }
    case CadForm::kCircle: {
      IVCircle* circle = IVCircle::From(&object);
      if (circle == nullptr) return false;
      CircleShape& s = circle->GetShape();
      s.radius = values[6];
      Take3(values, 0, s.centre);
      Take3(values, 3, s.normal);
      circle->Rebuild(IVCurveBased::kRebuildTolerance);
      return true;
    }
    case CadForm::kSphere: {
      IVSphere* sphere = IVSphere::From(&object);
      if (sphere == nullptr) return false;
      sphere->GetShape().radius = values[3];
      Take3(values, 0, sphere->GetShape().centre);
      sphere->RebuildMesh(IVSTLBased::kRebuildTolerance);
      return true;
    }
    case CadForm::kPlane: {
      IVPlane* plane = IVPlane::From(&object);
      if (plane == nullptr) return false;
      Take3(values, 0, plane->GetShape().point);
      Take3(values, 3, plane->GetShape().normal);
      plane->RebuildMesh(IVSTLBased::kRebuildTolerance);
      return true;
    }
    case CadForm::kCylinder: {
      IVCylinder* cylinder = IVCylinder::From(&object);
      if (cylinder == nullptr) return false;
      CylinderShape& s = cylinder->GetShape();
      Take3(values, 0, s.point1);
      Take3(values, 3, s.point2);
      s.radius = values[9];
      // The cylinder keeps its direction as a field and BuildMesh turns the mesh by that field, so
      // it must follow the new points before the mesh is rebuilt.
      s.UpdateDirection();
      cylinder->RebuildMesh(IVSTLBased::kRebuildTolerance);
      return true;
    }
    case CadForm::kCone: {
      IVCone* cone = IVCone::From(&object);
      if (cone == nullptr) return false;
      ConeShape& s = cone->GetShape();
      Take3(values, 0, s.point1);
      Take3(values, 3, s.point2);
      s.radius1 = values[9];
      s.radius2 = values[10];
      cone->RebuildMesh(IVSTLBased::kRebuildTolerance);
      return true;
    }
  }
  return false;
}

bool ApplyForm(CadForm form, const std::vector<float>& values, MDynBase& object,
               const MUpdateBase& source) {
  // The hint goes out only after the object holds its new values and geometry; a refused store
  // sends none.
  if (!StoreForm(form, values, object)) return false;
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, &object);
  hint.Send();
  return true;
}
