/*
 * Keeps an indexed list of references to the CAD objects of the open project's model and turns
 * what the user does to a row into update hints. OnHint decides whether the list is stale; Refill
 * then rebuilds objects_ and the rows in one order, so GetObject can resolve a row's data later.
 * Renaming and colouring write the object first and announce it through SendChanged, while display
 * changes and deletions go out as requests without touching the object here. A row number holds
 * only until the next Refill.
 */
#include "project/ObjectsPageState.h"

#include "app/MProgress.h"
#include "cad/IgesObjectExport.h"
#include "cad/IgesWriter.h"
#include "cad/MCadModel.h"
#include "foundation/MessageBoxes.h"
#include "objects/IVCurveBased.h"
#include "objects/IVDependency.h"
#include "objects/IVPoint.h"
#include "objects/MUpdateInfo.h"
#include "project/PageColours.h"
#include "project/PageSelection.h"
#include "surface/objects/IVSTLBased.h"

namespace {

template <class C>
C* As(MDynBase* object, MDynClass& descriptor) {
  // The class is tested at run time through the descriptor, so callers may pass a null object or
  // try one class after another and take the first result that is not null.
  return object != nullptr ? static_cast<C*>(object->Cast(&descriptor)) : nullptr;
}

// The handlers of the registry that hold points, lines, planes, circles, cylinders, cones and
// spheres, in that order.
constexpr int kFirstCadHandler = 2;

}  // namespace

MDynBase* ObjectsPageState::GetObject(uint32_t row) const {
  return row < objects_.size() ? objects_[row].GetObject() : nullptr;
}

bool ObjectsPageState::OnHint(MUpdateBase& hint) {
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kProjectOpened:
      source_.Open(*info);
      return true;
    case MUpdateInfo::kObjectCreated:
      return true;
    case MUpdateInfo::kObjectDeleted:
      // Delete sends sub-code 1 for all but the last object, so three deleted rows arrive here as
      // 1, 1, 0 and cause one refill. Refilling earlier would renumber the rows while the sender
      // is still working through its selection.
      return info->GetSubCode() == 0;
    case MUpdateInfo::kDocumentClosing:
      source_.Close(hint);
      return true;
    default:
      return false;
  }
}

std::vector<ProjectPageRow> ObjectsPageState::Refill() {
  // Cleared before the model is looked up, so that without a model old row numbers no longer
  // resolve and GetObject returns null.
  objects_.clear();
  std::vector<ProjectPageRow> rows;
  MCadModel* model = source_.GetModel();
  if (model == nullptr) return rows;
  const auto take = [&](const MObjectList& list) {
    for (uint32_t k = 0; k < list.GetCount(); ++k) objects_.push_back(*list.GetAt(k));
  };
  for (int h = kFirstCadHandler; h < MNearestObjectRegistry::kHandlerCount; ++h)
    take(model->GetHandler(h));
  take(model->GetNurbsCurves());
  take(model->GetNurbsSurfaces());
  // An object that is no IVDependency still gets a row, nameless and unchecked, so there are as
  // many rows as GetRowCount reports.
  for (uint32_t k = 0; k < objects_.size(); ++k) {
    ProjectPageRow& row = rows.emplace_back();
    row.data = k;
    auto* dependency = As<IVDependency>(objects_[k].GetObject(), IVDependency::classIVDependency);
    row.Add(dependency != nullptr ? dependency->GetName().c_str() : "");
    row.AddCheck(dependency != nullptr && dependency->GetDisplayFlag() != 0);
  }
  return rows;
}

void ObjectsPageState::SendChanged(uint32_t row) {
  MUpdateInfo hint(page_, source_.document);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, GetObject(row));
  hint.Send();
}

void ObjectsPageState::Changed(uint32_t row, int column, const char* text, bool checked) {
  MDynBase* object = GetObject(row);
  if (object == nullptr) return;
  if (column == kName) {
    if (auto* dependency = As<IVDependency>(object, IVDependency::classIVDependency))
      dependency->SetName(text != nullptr ? text : "");
    SendChanged(row);
  } else if (column == kShown) {
    // The object itself is not changed here. Slot 0 names it and slot 1 carries the wanted state,
    // 1 for shown and 0 for hidden.
    MUpdateInfo hint(page_, source_.document);
    hint.SetCode(MUpdateInfo::kObjectDisplay);
    hint.SetObject(0, object);
    hint.SetInt(1, checked ? 1 : 0);
    hint.Send();
  }
}

bool ObjectsPageState::ColourOfSelection(const std::vector<uint32_t>& selected, uint32_t& row,
                                         uint32_t& colour) const {
  if (!SelectOne(selected, "Please select an object first.", "Please select only one object.", row))
    return false;
  MDynBase* object = GetObject(row);
  if (auto* mesh = As<IVSTLBased>(object, IVSTLBased::classIVSTLBased)) {
    colour = RgbOf(mesh->surfaceColor);
  } else if (auto* curve = As<IVCurveBased>(object, IVCurveBased::classIVCurveBased)) {
    colour = RgbOf(curve->color);
  } else if (auto* point = As<IVPoint>(object, IVPoint::classIVPoint)) {
    colour = RgbOf(point->color);
  } else {
    // The colour is left unset on this path, so a caller must test the result before using it.
    return false;
  }
  return true;
}

void ObjectsPageState::SetColour(uint32_t row, uint32_t colour) {
  MDynBase* object = GetObject(row);
  if (auto* mesh = As<IVSTLBased>(object, IVSTLBased::classIVSTLBased)) {
    SetRgb(mesh->surfaceColor, colour);
    SetRgb(mesh->secondColor, colour);
  } else if (auto* curve = As<IVCurveBased>(object, IVCurveBased::classIVCurveBased)) {
    SetRgb(curve->color, colour);
  } else if (auto* point = As<IVPoint>(object, IVPoint::classIVPoint)) {
    SetRgb(point->color, colour);
  } else {
    // Nothing was stored, so no change hint goes out. A row that no longer resolves ends here too,
    // since As gives null for a null object.
    return;
  }
  SendChanged(row);
}

void ObjectsPageState::Properties(const std::vector<uint32_t>& selected,
                                  const PropertiesDialog& dialog) {
  uint32_t row = 0;
  if (!SelectOne(selected, "Please select an object first.", "Please select only one object.", row))
    return;
  MDynBase* object = GetObject(row);
  // A true result means the dialog dealt with the object and announced any change itself, so a
  // hint from here would be a duplicate. A false result or an empty dialog falls through to the
  // object's own editor.
  if (object != nullptr && dialog && dialog(*object, MUpdateInfo(page_, source_.document))) return;
  bool changed = false;
  if (auto* mesh = As<IVSTLBased>(object, IVSTLBased::classIVSTLBased)) {
    changed = mesh->EditProperties();
  } else if (auto* curve = As<IVCurveBased>(object, IVCurveBased::classIVCurveBased)) {
    changed = curve->EditProperties();
  } else {
    InfoBox("%s", "No properties available for this object.");
  }
  if (changed) SendChanged(row);
}

bool ObjectsPageState::Delete(const std::vector<uint32_t>& selected) {
  if (selected.empty()) {
    WarningBox("%s", "Please select one or more objects first.");
    return false;
  }
  for (size_t k = 0; k < selected.size(); ++k) {
    // A row number beyond the list is passed over, as indexing objects_ with it would read outside
    // the vector.
    if (selected[k] >= objects_.size()) continue;
    // The state's reference keeps the object alive while the hint is delivered.
    const MObjectRef object = objects_[selected[k]];
    MUpdateInfo hint(page_, source_.document);
    hint.SetCode(MUpdateInfo::kObjectDeleted);
    hint.SetSubCode(k + 1 < selected.size() ? 1 : 0);
    hint.SetObject(0, object.GetObject());
    hint.Send();
  }
  return true;
}

MString ObjectsPageState::ExportName(const std::vector<uint32_t>& selected) const {
  MString name;
  // The size test guards selected[0]. No row, several rows or an object that is no IVDependency
  // all lead to the fallback name.
  auto* dependency = selected.size() == 1
                         ? As<IVDependency>(GetObject(selected[0]), IVDependency::classIVDependency)
                         : nullptr;
  name = dependency != nullptr ? dependency->GetName().c_str() : "IgesFile";
  return name;
}

bool ObjectsPageState::ExportIges(const std::vector<uint32_t>& selected, const char* path) {
  IgesWriter writer;
  if (!writer.Open(path)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "Could not open the IGES file '%s'.\n%s", path,
                writer.ErrorText());
    return false;
  }
  ProgressBegin("Exporting to IGES file", false);
  // Rows that do not resolve are skipped without failing the export. The result of Assemble is
  // kept in a variable so that ProgressEnd runs before an error box can open.
  for (uint32_t row : selected)
    if (MDynBase* object = GetObject(row)) WriteIgesObject(writer, object);
  const bool written = writer.Assemble();
  ProgressEnd();
  if (written) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP, "Could not write the IGES file '%s'.\n%s", path,
              writer.ErrorText());
  return false;
}
