#include "cad/MCadModel.h"

#include <cfloat>
#include <cstring>

#include "cad/IgesObjectExport.h"
#include "cad/IgesWriter.h"
#include "cad/PolylineSetFits.h"
#include "objects/MUpdateInfo.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr int32_t kObjectCreated = 13;

// Registry lists in the order of the export, by their index in the registry.
constexpr int kExportOrder[] = {2, 3, 4, 5, 8, 6, 7};
const char* const kRecordNames[MNearestObjectRegistry::kHandlerCount] = {
    nullptr,       nullptr,         "IVParPoint", "IVParLine",  "IVParPlane",
    "IVParCircle", "IVParCylinder", "IVParCone",  "IVParSphere"};

bool IsClass(const MDynBase& object, const char* name) {
  const MDynClass* own = object.GetDynClass();
  return own != nullptr && std::strcmp(own->GetName(), name) == 0;
}

bool AppendPair(MObjectList& objects, MObjectList& records, const MObjectRef& object,
                const char* recordName) {
  MObjectRef record(recordName);
  return record.GetObject() != nullptr && objects.Insert(object, 0, MObjectList::kGrowBy) &&
         records.Insert(record, 0, MObjectList::kGrowBy);
}

bool RemoveEntry(MObjectList& list, int32_t index) {
  return index >= 0 && uint32_t(index) < list.GetCount() &&
         list.RemoveAt(uint32_t(index), MObjectList::kShrinkAt);
}

}  // namespace

MCadModel::MCadModel() = default;

MCadModel::~MCadModel() { RemoveAll(); }

MNearestObjectQuery* MCadModel::OwnListOf(const MDynBase& object) {
  struct Own {
    const char* name;
    MNearestObjectQuery* list;
  };
  const Own own[kOwnListCount + 1] = {{"IVNurbsCurve", &nurbsCurves_},
                                      {"IVNurbsSurface", &nurbsSurfaces_},
                                      {"IVReslice", &reslices_},
                                      {"IVCylImplant", &implants_},
                                      {"IVDentalPolyline", &dentalPolylines_},
                                      {"IVSrf", &surfaces_},
                                      {nullptr, nullptr}};
  for (const Own* o = own; o->name != nullptr; ++o) {
    if (IsClass(object, o->name)) return o->list;
  }
  return nullptr;
}

bool MCadModel::AddObject(const MObjectRef& object) {
  const MDynBase* o = object.GetObject();
  if (o == nullptr) return false;
  bool result = FileObject(object);
  if (!result) {
    if (IsClass(*o, "MLayerdBaseGlobal")) {
      polylineDatabase_ = object;
      result = true;
    } else if (MNearestObjectQuery* list = OwnListOf(*o)) {
      result = list->Append(object);
    }
  }
  if (o->IsKindOfName("IVSTLBased")) result = triangleBased_.Append(object) || result;
  return result;
}

bool MCadModel::RemoveObject(const MObjectRef& object) {
  const MDynBase* o = object.GetObject();
  if (o == nullptr) return true;
  if (!UnfileObject(object)) {
    if (IsClass(*o, "MLayerdBaseGlobal")) {
      polylineDatabase_ = MObjectRef();
    } else if (MNearestObjectQuery* list = OwnListOf(*o)) {
      list->RemoveObject(object);
    }
  }
  if (o->IsKindOfName("IVSTLBased")) triangleBased_.RemoveObject(object);
  return true;
}

bool MCadModel::GetNearestObject(MObjectRef& object, float& distance, const float point[3],
                                 float limit) {
  float best = FLT_MAX;
  float d = FLT_MAX;
  bool found = false;
  MObjectRef bestObject;
  if (MNearestObjectRegistry::GetNearestObject(object, d, point, limit) && d < best) {
    best = d;
    bestObject = object;
    found = true;
  }
  MNearestObjectQuery* const after[] = {&triangleBased_, &nurbsCurves_, &nurbsSurfaces_};
  for (MNearestObjectQuery* handler : after) {
    if (handler->Apply(object, d, point, limit) && d < best) {
      best = d;
      bestObject = object;
      found = true;
    }
  }
  if (found) {
    distance = best;
    object = bestObject;
  }
  return found;
}

void MCadModel::RemoveAll() {
  ClearAll();
  MNearestObjectQuery* const lists[] = {&nurbsCurves_, &nurbsSurfaces_, &implants_,
                                        &reslices_,    &triangleBased_, &dentalPolylines_};
  for (MNearestObjectQuery* list : lists) list->Clear();
  polylineDatabase_ = MObjectRef();
  surfaces_.Clear();
}

bool MCadModel::SetGeometry(MHandle<MGeometryRecord> geometry) {
  MLayerdBaseGlobal* database = MLayerdBaseGlobal::From(polylineDatabase_.GetObject());
  if (database == nullptr) return false;
  database->GetGeometry() = geometry;
  return true;
}

bool MCadModel::ExportIges(const MFileName& path, MString* error) {
  IgesWriter writer;
  if (!writer.Open(path.GetPath())) {
    if (error != nullptr) *error = writer.ErrorText();
    return false;
  }
  auto writeAll = [&writer](const MObjectList& list) {
    for (uint32_t i = 0; i < list.GetCount(); ++i)
      WriteIgesObject(writer, list.GetAt(i)->GetObject());
  };
  for (int index : kExportOrder) writeAll(GetHandler(index));
  writeAll(nurbsCurves_);
  writeAll(nurbsSurfaces_);
  if (writer.Assemble()) return true;
  if (error != nullptr) *error = writer.ErrorText();
  return false;
}

bool MCadModel::EnumerateObjects(MObjectList& objects, MObjectList& records) {
  for (int index : kExportOrder) {
    const MNearestObjectQuery& list = GetHandler(index);
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
      if (!AppendPair(objects, records, *list.GetAt(i), kRecordNames[index])) return false;
    }
  }
  const struct {
    const MObjectList* list;
    const char* record;
  } own[] = {{&nurbsCurves_, "IVParNurbsCurve"}, {&nurbsSurfaces_, "IVParNurbsSurface"}};
  for (const auto& o : own) {
    for (uint32_t i = 0; i < o.list->GetCount(); ++i) {
      if (!AppendPair(objects, records, *o.list->GetAt(i), o.record)) return false;
    }
  }
  return polylineDatabase_.GetObject() == nullptr ||
         AppendPair(objects, records, polylineDatabase_, "IVLayerdBaseGlobalPar");
}

void MCadModel::OnUpdateHint(const MUpdateInfo& hint) {
  if (hint.GetCode() != kObjectCreated) return;
  MObjectRef object;
  object.AssignObject(hint.GetObject(0));
  AddObject(object);
}

bool MCadModel::GetImplant(int32_t index, MObjectRef& object) const {
  if (index < 0 || uint32_t(index) >= implants_.GetCount()) return false;
  object = *implants_.GetAt(uint32_t(index));
  return true;
}

bool MCadModel::RemoveImplantAt(int32_t index) { return RemoveEntry(implants_, index); }

bool MCadModel::RemoveResliceAt(int32_t index) { return RemoveEntry(reslices_, index); }

MLayerdBaseGlobal* MCadModel::DatabaseForFit(MString* error) const {
  MLayerdBaseGlobal* database = MLayerdBaseGlobal::From(polylineDatabase_.GetObject());
  if (database == nullptr && error != nullptr) *error = "The project holds no polylines.";
  return database;
}

bool MCadModel::Fit(bool (*fit)(MLayerdBaseGlobal&, uint32_t, MObjectRef&, MObjectRef&, MString*),
                    uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  MLayerdBaseGlobal* database = DatabaseForFit(error);
  if (database == nullptr) {
    object = MObjectRef();
    record = MObjectRef();
    return false;
  }
  return fit(*database, set, object, record, error);
}

bool MCadModel::FitPlane(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  return Fit(&FitPlaneOnSet, set, object, record, error);
}

bool MCadModel::FitSphere(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  return Fit(&FitSphereOnSet, set, object, record, error);
}

bool MCadModel::FitCylinder(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  return Fit(&FitCylinderOnSet, set, object, record, error);
}

bool MCadModel::FitCone(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  return Fit(&FitConeOnSet, set, object, record, error);
}

bool MCadModel::FitLine(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error) {
  return Fit(&FitLineOnSet, set, object, record, error);
}

bool MCadModel::FitCircle(uint32_t set, int32_t layer, MObjectRef& object, MObjectRef& record,
                          MString* error) {
  MLayerdBaseGlobal* database = DatabaseForFit(error);
  if (database == nullptr) {
    object = MObjectRef();
    record = MObjectRef();
    return false;
  }
  return FitCircleOnSet(*database, set, layer, object, record, error);
}

bool MCadModel::FitCurve(const MNurbsCurve& parameters, uint32_t set, MObjectList& objects,
                         MObjectList& records, MString* error) {
  MLayerdBaseGlobal* database = DatabaseForFit(error);
  if (database == nullptr) {
    objects.SetSize(0);
    records.SetSize(0);
    return false;
  }
  return FitCurvesOnSet(*database, parameters, set, objects, records, error);
}

bool MCadModel::FitSurface(const MNurbsSurface& parameters, uint32_t set, MObjectRef& object,
                           MObjectRef& record, MString* error) {
  MLayerdBaseGlobal* database = DatabaseForFit(error);
  if (database == nullptr) {
    object = MObjectRef();
    record = MObjectRef();
    return false;
  }
  return FitSurfaceOnSet(*database, parameters, set, object, record, error);
}
