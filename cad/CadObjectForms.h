#pragma once
// The forms of the CAD primitives' information dialogs, without windows: for the line, circle,
// sphere, plane, cylinder and cone, the dialog template, the fields in millimetres in the order
// of the form's edits with their edit ids and whether they are read-only, and the values carried
// between an object and its form.
//
// LoadForm reads what the form shows (the line's and cylinder's direction as the shape gives
// it, the cone's direction always 0, 0, 0); a value that is not finite shows as 0, so that the
// form's number exchange never meets one. StoreForm writes the editable values back through the
// shape (the cylinder's read-only direction as it was, then derived again from its points) and
// rebuilds the object's geometry; ApplyForm then announces the change (hint 16).
#include <cstdint>
#include <vector>

class MDynBase;
class MUpdateBase;

enum class CadForm { kLine, kCircle, kSphere, kPlane, kCylinder, kCone };

struct CadFormField {
  uint32_t id;
  bool readOnly;
};

struct CadFormLayout {
  uint32_t templateId;
  const char* title;
  std::vector<CadFormField> fields;
};

const CadFormLayout& LayoutOf(CadForm form);
// The form of the object's class → false for an object without one.
bool FormOf(MDynBase* object, CadForm* form);

// The object's values in field order → false (values unchanged) when the object is not of the
// form's class.
bool LoadForm(CadForm form, MDynBase& object, std::vector<float>& values);
// Writes `values` (one per field) into the object and rebuilds its geometry → false, nothing
// changed, for another class or a wrong count of values.
bool StoreForm(CadForm form, const std::vector<float>& values, MDynBase& object);
// StoreForm, then hint 16 (object changed) for the object from `source`.
bool ApplyForm(CadForm form, const std::vector<float>& values, MDynBase& object,
               const MUpdateBase& source);
