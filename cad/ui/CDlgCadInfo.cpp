/*
 * Builds the value dialog from a form's layout and moves the values between its edits and an
 * object through LoadForm and StoreForm.
 */
#include "cad/ui/CDlgCadInfo.h"

namespace {

std::vector<CDlgPrimitiveInfo::Field> FieldsOf(CadForm form) {
  std::vector<CDlgPrimitiveInfo::Field> fields;
  for (const CadFormField& field : LayoutOf(form).fields)
    fields.push_back(CDlgPrimitiveInfo::Field{field.id, field.readOnly});
  return fields;
}

}  // namespace

CDlgCadInfo::CDlgCadInfo(CadForm form, CWnd* parent)
    : CDlgPrimitiveInfo(LayoutOf(form).templateId, FieldsOf(form), parent), form_(form) {}

bool CDlgCadInfo::LoadFrom(MDynBase& object) {
  std::vector<float> values;
  // A refused object ends here, before SetValues, so the form keeps what it had.
  if (!LoadForm(form_, object, values)) return false;
  SetValues(values);
  return true;
}

bool CDlgCadInfo::StoreTo(MDynBase& object) const { return StoreForm(form_, GetValues(), object); }
