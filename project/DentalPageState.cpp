/*
 * Keeps the rows of one page in step with the model and carries out the commands given on them.
 * Refill copies the references of the model list that fits kind_ into objects_ and gives each row
 * its index there, and commands bring that index back to find the object. A command changes or
 * creates objects and then sends a hint through Announce. OnHint drops hints sent by page_, so the
 * caller has to refill after its own commands. Row indexes hold only until the next Refill.
 */
#include "project/DentalPageState.h"

#include <algorithm>
#include <cmath>

#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "objects/IVDependency.h"
#include "objects/MUpdateInfo.h"

namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;

// "%d" for a whole number, else "%.2f"; a value that "%.2f" would show as a whole number is one
// (the angles computed from an axis come within a rounding error of whole values: no "-0.00").
MString Number(float value) {
  MString text;
  const double whole = std::round(double(value));
  // The size limit keeps the cast to int in range, and NaN or infinity fails the first test and
  // goes to the other branch. So 89.996 gives "90", -0.004 gives "0" and 12.346 gives "12.35".
  if (std::isfinite(value) && std::fabs(double(value) - whole) < 0.005 &&
      std::fabs(whole) < 2.0e9) {
    text.Format("%d", int(whole));
  } else {
    text.Format("%.2f", double(value));
  }
  return text;
}

// The references of a model list, held while the objects change and hints about them go out.
std::vector<MObjectRef> Held(const MObjectList& list) {
  std::vector<MObjectRef> held;
  for (uint32_t k = 0; k < list.GetCount(); ++k) held.push_back(*list.GetAt(k));
  return held;
}

// The mean of the implants' unit axes (an implant without an axis adds nothing but counts).
bool MeanAxis(const MObjectList& implants, float mean[3]) {
  // Zeroed before the empty test, so the caller's array has defined values even when the result is
  // false.
  mean[0] = mean[1] = mean[2] = 0.0f;
  if (implants.GetCount() == 0) return false;
  for (uint32_t k = 0; k < implants.GetCount(); ++k) {
    const IVCylImplant* implant = IVCylImplant::From(*implants.GetAt(k));
    float u[3];
    if (implant == nullptr || !implant->GetAxisDirection(u)) continue;
    for (int c = 0; c < 3; ++c) mean[c] += u[c];
  }
  // Dividing by the full count shortens the mean when an implant has no axis but does not turn it.
  // Axes (0,0,1) and (0,1,0) give (0, 0.5, 0.5); two opposite axes give a zero mean, for which
  // ImplantRow shows "-".
  for (int c = 0; c < 3; ++c) mean[c] /= float(implants.GetCount());
  return true;
}

}  // namespace

// A row past the end, such as one kept from before a shorter refill, gives null; the single-row
// commands turn that into a false result.
MDynBase* DentalPageState::GetObject(uint32_t row) const {
  return row < objects_.size() ? objects_[row].GetObject() : nullptr;
}
IVCylImplant* DentalPageState::GetImplant(uint32_t row) const {
  return IVCylImplant::From(GetObject(row));
}
IVReslice* DentalPageState::GetReslice(uint32_t row) const {
  return IVReslice::From(GetObject(row));
}

bool DentalPageState::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(page_)) return false;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kProjectOpened:
      source_.Open(*info);
      return true;
    case MUpdateInfo::kDocumentClosing:
      return source_.Close(hint);
    case MUpdateInfo::kObjectCreated:
    case MUpdateInfo::kObjectChanged:
    case MUpdateInfo::kObjectDeleted:
      return true;
    default:
      return false;
  }
}

ProjectPageRow DentalPageState::ImplantRow(IVCylImplant& implant, const float mean[3],
                                           bool hasMean) const {
  ProjectPageRow row;
  row.Add(implant.GetName().c_str());
  row.AddCheck(implant.active);
  row.AddCheck(implant.visible);
  row.Add("-");  // no tooth position is held
  // The cells up to here follow the column constants of the header: name 0, active 1, visible 2,
  // tooth 3. The Abutment page has no further columns.
  if (kind_ == Kind::kAbutment) return row;
  // The cell shows the diameter: a radius of 2.05 appears as "4.10".
  row.Add(Number(2.0f * implant.radius).c_str());
  row.Add(Number(implant.length).c_str());
  float inPlane = 0.0f, cross = 0.0f;
  if (implant.GetAnglesInReslice(inPlane, cross)) {
    row.Add(Number(implant.resliceAngle).c_str());
    row.Add(Number(inPlane).c_str());
    row.Add(Number(cross).c_str());
  } else {
    // Three dashes stand for the three angles, so that the mean-axis cell below stays in its own
    // column.
    for (int k = 0; k < 3; ++k) row.Add("-");
  }
  float u[3];
  const float meanLength = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
  if (hasMean && meanLength > 0.0f && implant.GetAxisDirection(u)) {
    // The mean is shorter than 1 unless all axes agree, so the dot product is divided by its
    // length. For the mean (0, 0.5, 0.5) and the axis (0,0,1) this is 0.5 / 0.707 = 0.707, which
    // is 45 degrees.
    const float cosine = (u[0] * mean[0] + u[1] * mean[1] + u[2] * mean[2]) / meanLength;
    // Rounding can take the cosine of two parallel axes just past 1, where acos would give NaN;
    // the clamp makes that an angle of 0.
    row.Add(Number(std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegreesPerRadian).c_str());
  } else {
    row.Add("-");
  }
  return row;
}

std::vector<ProjectPageRow> DentalPageState::Refill() {
  // Emptied before the model test, so that without a model no old row index leads to an object any
  // more.
  objects_.clear();
  std::vector<ProjectPageRow> rows;
  if (!HasModel()) return rows;
  const MCadModel& model = *source_.GetModel();
  const bool implants = kind_ == Kind::kImplants || kind_ == Kind::kAbutment;
  const MObjectList& list = implants                   ? model.GetImplants()
                            : kind_ == Kind::kReslices ? model.GetReslices()
                                                       : model.GetDentalPolylines();
  objects_ = Held(list);
  float mean[3];
  const bool hasMean = implants && MeanAxis(list, mean);
  for (uint32_t k = 0; k < objects_.size(); ++k) {
    ProjectPageRow row;
    if (IVCylImplant* implant = GetImplant(k)) {
      row = ImplantRow(*implant, mean, hasMean);
    } else if (IVReslice* reslice = GetReslice(k)) {
      row.Add(reslice->GetName().c_str());
      row.AddCheck(reslice->active);
      row.AddCheck(reslice->visible);
      row.Add(Number(reslice->GetAngle()).c_str());
    } else if (IVDentalPolyline* polyline = IVDentalPolyline::From(objects_[k])) {
      row.Add(polyline->GetName().c_str());
      row.AddCheck(polyline->active);
      row.AddCheck(polyline->visible);
    } else {
      // An object of another class gets no row but keeps its place in objects_.
      continue;
    }
    // The index is stored because skipped objects make list positions and indexes differ: if
    // object 1 of three is skipped, the two rows carry 0 and 2.
    row.data = k;
    rows.push_back(std::move(row));
  }
  return rows;
}

bool DentalPageState::HasDentalPolyline() const {
  return HasModel() && source_.GetModel()->GetDentalPolylines().GetCount() > 0;
}

// The index counts in the model's current list of polylines, not in objects_. A negative index
// means no polyline and gives null, as does one past the end.
IVDentalPolyline* DentalPageState::PolylineAt(int32_t index) const {
  if (!HasModel() || index < 0) return nullptr;
  const MObjectList& list = source_.GetModel()->GetDentalPolylines();
  return uint32_t(index) < list.GetCount() ? IVDentalPolyline::From(*list.GetAt(uint32_t(index)))
                                           : nullptr;
}

uint32_t DentalPageState::EnabledButtons(size_t selected) const {
  if (!HasModel() || selected == 0) return 0;
  const bool polyline = HasDentalPolyline();
  switch (kind_) {
    case Kind::kImplants:
      // With a polyline in the model, one implant enables the bits 1 to 64, together 127, and
      // without one 63. Two implants with a polyline give 1 + 8 + 128 = 137.
      if (selected == 1)
        return kDelete | kProperties | kEdit | kReslice | kDuplicate | kTranslate |
               (polyline ? kAtDistance : 0u);
      return kDelete | kReslice | (selected == 2 && polyline ? kBetween : 0u);
    case Kind::kReslices:
    case Kind::kAbutment:
      return selected == 1 ? kDelete | kProperties | kEdit : kDelete;
    case Kind::kDentalPolylines:
      return selected == 1 ? kDelete | kProperties : kDelete;
  }
  return 0;
}

// Slot 0 of the hint carries the object and slot 1 its record, which is set just for created
// objects that come with one. The hint is built on page_, which is how OnHint recognises it as its
// own.
void DentalPageState::Announce(int32_t code, MDynBase* object, MDynBase* record) const {
  MUpdateInfo hint(page_, source_.document);
  hint.SetCode(code);
  hint.SetObject(0, object);
  if (record != nullptr) hint.SetObject(1, record);
  hint.Send();
}

bool DentalPageState::Changed(uint32_t row, int column, uint32_t changed, const char* text,
                              bool checked) {
  if (kind_ == Kind::kAbutment || (changed != 1 && changed != 2) || row >= objects_.size())
    return false;
  // The reference keeps the object alive while the list is refilled and the hint delivered.
  const MObjectRef object = objects_[row];
  bool refill = false;
  // The flags are written to the fields directly, so the Announce at the end is what tells the
  // others. Apply uses the implant's setters instead, which send their own hints.
  if (changed == 2 && (column == kActiveColumn || column == kVisibleColumn)) {
    const bool activeFlag = column == kActiveColumn;
    if (IVCylImplant* implant = IVCylImplant::From(object)) {
      (activeFlag ? implant->active : implant->visible) = checked;
    } else if (IVReslice* reslice = IVReslice::From(object)) {
      (activeFlag ? reslice->active : reslice->visible) = checked;
    } else if (IVDentalPolyline* polyline = IVDentalPolyline::From(object)) {
      (activeFlag ? polyline->active : polyline->visible) = checked;
    }
    refill = true;
  } else if (changed == 1 && column == kNameColumn && kind_ == Kind::kReslices) {
    if (IVReslice* reslice = IVReslice::From(object)) reslice->SetName(text != nullptr ? text : "");
  }
  Announce(MUpdateInfo::kObjectChanged, object.GetObject());
  return refill;
}

bool DentalPageState::Delete(const std::vector<uint32_t>& selected) {
  if (kind_ == Kind::kAbutment || selected.empty() || !HasModel()) return false;
  // The rows index objects_, which stays as it is while the model's list shrinks, so the selection
  // may come in any order. A row that is out of range is passed over and the rest are still
  // deleted.
  for (uint32_t row : selected) {
    if (row >= objects_.size()) continue;
    // This reference keeps the object alive after RemoveObject, since the hint still has to carry
    // it.
    const MObjectRef object = objects_[row];
    source_.GetModel()->RemoveObject(object);
    Announce(MUpdateInfo::kObjectDeleted, object.GetObject());
  }
  return true;
}

void DentalPageState::Apply(ApplyToAll action) {
  if (!HasModel()) return;
  const MCadModel& model = *source_.GetModel();
  if (kind_ == Kind::kImplants) {
    // The flag setters send hints while the loop runs, and a receiver may change the model's list,
    // so the loop walks a copy that also holds the objects. Pages other than Implants and Reslices
    // match neither branch and change nothing.
    for (const MObjectRef& object : Held(model.GetImplants())) {
      IVCylImplant* implant = IVCylImplant::From(object);
      if (implant == nullptr) continue;
      switch (action) {
        case ApplyToAll::kActive:
          implant->SetActive(true);
          break;
        case ApplyToAll::kInactive:
          implant->SetActive(false);
          break;
        case ApplyToAll::kVisible:
          implant->SetVisible(true);
          break;
        case ApplyToAll::kInvisible:
          implant->SetVisible(false);
          break;
        case ApplyToAll::kShaded:
          implant->SetShaded();
          break;
        case ApplyToAll::kUnshaded:
          implant->SetUnshaded();
          break;
      }
    }
  } else if (kind_ == Kind::kReslices) {
    // Shading must leave here: the else branch below would take kShaded for "not kVisible" and
    // hide each reslice.
    if (action == ApplyToAll::kShaded || action == ApplyToAll::kUnshaded) return;
    for (const MObjectRef& object : Held(model.GetReslices())) {
      IVReslice* reslice = IVReslice::From(object);
      if (reslice == nullptr) continue;
      if (action == ApplyToAll::kActive || action == ApplyToAll::kInactive) {
        reslice->active = action == ApplyToAll::kActive;
      } else {
        reslice->visible = action == ApplyToAll::kVisible;
      }
      Announce(MUpdateInfo::kObjectChanged, object.GetObject());
    }
  }
}

// The copy takes geometry and catalogue data first, and the mesh and the record are made from the
// filled object. copyRef is released on return, so the copy lives on only if a receiver of the
// hint keeps a reference, as the document does when it files it.
bool DentalPageState::Duplicate(uint32_t row) {
  IVCylImplant* implant = GetImplant(row);
  if (implant == nullptr || !HasModel()) return false;
  MObjectRef copyRef("IVCylImplant");
  IVCylImplant* copy = IVCylImplant::From(copyRef);
  if (copy == nullptr) return false;
  copy->CopyFrom(*implant);
  copy->CopyCatalogueData(*implant);
  copy->RebuildMesh();
  const MObjectRef record = copy->CreatePar();
  Announce(MUpdateInfo::kObjectCreated, copyRef.GetObject(), record.GetObject());
  return true;
}

bool DentalPageState::EditLocation(uint32_t row, const vx::implant::ImplantLocation& location) {
  IVCylImplant* implant = GetImplant(row);
  // The two tilts are measured in a reslice, so an implant standing in none is refused before
  // ApplyTo runs. Refused angles send no hint.
  if (implant == nullptr || !implant->inReslice || !location.ApplyTo(*implant)) return false;
  Announce(MUpdateInfo::kObjectChanged, implant);
  return true;
}

bool DentalPageState::EnsureReslice(IVDentalPolyline& polyline, IVCylImplant& implant) const {
  // An implant that already stands in a reslice keeps it, so repeated calls make no second one.
  // Translate clears the flag first to get a new one.
  if (implant.inReslice) return true;
  MObjectRef reslice, record;
  return polyline.CreateImplantReslice(reslice, record, source_.document, implant);
}

bool DentalPageState::ChooseReslice(uint32_t row,
                                    const vx::implant::ResliceForImplantChoice& choice) {
  IVCylImplant* implant = GetImplant(row);
  if (implant == nullptr || !HasModel()) return false;
  switch (choice.choice) {
    case vx::implant::kExistingReslice: {
      const MObjectList& list = source_.GetModel()->GetReslices();
      const IVReslice* reslice =
          choice.resliceIndex >= 0 && uint32_t(choice.resliceIndex) < list.GetCount()
              ? IVReslice::From(*list.GetAt(uint32_t(choice.resliceIndex)))
              : nullptr;
      if (reslice == nullptr) return false;
      // Nothing links the implant to the chosen reslice here: it takes over the angle and the
      // flag, both set only after the index has proved valid.
      implant->resliceAngle = reslice->GetAngle();
      implant->inReslice = true;
      break;
    }
    case vx::implant::kNewResliceWithAngle: {
      // Tested before any object is made, so a NaN or infinite angle leaves nothing behind.
      if (!std::isfinite(choice.angle)) return false;
      MObjectRef resliceRef("IVReslice"), record("IVParReslice");
      IVReslice* reslice = IVReslice::From(resliceRef);
      if (reslice == nullptr) return false;
      // The axis is taken over first, as the start point given to InitAtPoint is in the implant's
      // coordinates.
      reslice->CloneAxisFrom(*implant);
      reslice->InitAtPoint(implant->p1[0], implant->p1[1], choice.angle);
      // The angle is read back from the reslice rather than taken from the choice, so that both
      // objects hold the same value.
      implant->resliceAngle = reslice->GetAngle();
      implant->inReslice = true;
      // The reslice is announced before the implant's own hint at the end, so receivers know it by
      // the time they handle the implant.
      Announce(MUpdateInfo::kObjectCreated, resliceRef.GetObject(), record.GetObject());
      break;
    }
    case vx::implant::kNewResliceOnPolyline: {
      IVDentalPolyline* polyline = PolylineAt(choice.polylineIndex);
      MObjectRef reslice, record;
      if (polyline == nullptr ||
          !polyline->CreateImplantReslice(reslice, record, source_.document, *implant))
        return false;
      break;
    }
    default:
      return false;
  }
  Announce(MUpdateInfo::kObjectChanged, implant);
  return true;
}

bool DentalPageState::PlanBetween(const std::vector<uint32_t>& selected,
                                  const vx::implant::ImplantsBetweenChoice& choice) {
  IVDentalPolyline* polyline = PolylineAt(choice.polylineIndex);
  if (selected.size() != 2 || polyline == nullptr) return false;
  IVCylImplant* first = GetImplant(selected[0]);
  IVCylImplant* second = GetImplant(selected[1]);
  if (first == nullptr || second == nullptr || !choice.Check(nullptr, nullptr)) return false;
  EnsureReslice(*polyline, *first);
  EnsureReslice(*polyline, *second);
  std::vector<MObjectRef> implants, records, reslices, resliceRecords;
  if (!polyline->PlanImplantsBetween(implants, records, reslices, resliceRecords, *first, *second,
                                     choice.minDistance, choice.implantCount,
                                     choice.parameterChoice == vx::implant::kCopyParameters))
    return false;
  // The four lists run in parallel: entry k of each belongs to the same new implant, so the other
  // three must be at least as long as implants. Each reslice is announced before the implant that
  // stands in it.
  for (size_t k = 0; k < implants.size(); ++k) {
    Announce(MUpdateInfo::kObjectCreated, reslices[k].GetObject(), resliceRecords[k].GetObject());
    Announce(MUpdateInfo::kObjectCreated, implants[k].GetObject(), records[k].GetObject());
  }
  return true;
}

bool DentalPageState::PlaceAtDistance(uint32_t row,
                                      const vx::implant::ImplantAtDistanceChoice& choice) {
  IVDentalPolyline* polyline = PolylineAt(choice.polylineIndex);
  IVCylImplant* reference = GetImplant(row);
  if (polyline == nullptr || reference == nullptr || !choice.Check(nullptr, nullptr)) return false;
  // The reference implant gets its reslice before the polyline places the new implant from it.
  EnsureReslice(*polyline, *reference);
  MObjectRef implant, record, reslice, resliceRecord;
  if (!polyline->PlaceImplantAtDistance(implant, record, reslice, resliceRecord, *reference,
                                        choice.distance, choice.side == vx::implant::kRight,
                                        choice.orientationChoice == vx::implant::kParallel,
                                        choice.parameterChoice == vx::implant::kCopyParameters))
    return false;
  Announce(MUpdateInfo::kObjectCreated, reslice.GetObject(), resliceRecord.GetObject());
  Announce(MUpdateInfo::kObjectCreated, implant.GetObject(), record.GetObject());
  return true;
}

bool DentalPageState::Translate(uint32_t row, const vx::implant::TranslateImplantChoice& choice) {
  IVDentalPolyline* polyline = PolylineAt(choice.polylineIndex);
  IVCylImplant* implant = GetImplant(row);
  if (polyline == nullptr || implant == nullptr || !choice.Check(nullptr, nullptr)) return false;
  uint32_t segment = 0;
  float t = 0.0f, point[3];
  float foot[2];
  // A negative result means no segment near the implant. This is tested before EnsureReslice, so
  // that the refusal leaves the implant as it was.
  if (polyline->NearestSegment(implant->p1[0], implant->p1[1], foot) < 0) return false;
  // Held at the start of the curve the point is still one of it.
  polyline->PointAtArcDistance(implant->p1, choice.distance, choice.side == vx::implant::kRight,
                               segment, t, point);
  if (segment == 0 || !EnsureReslice(*polyline, *implant)) return false;
  float inPlane = 0.0f, cross = 0.0f;
  // The tilts are read before the move, while the implant still stands in its former reslice; they
  // are put back in the new one below.
  implant->GetAnglesInReslice(inPlane, cross);
  // Both ends get the same shift and z is left alone, so length and direction stay. With p1
  // (10,5), p2 (12,5) and the target (13,9) the shift is (3,4), and the ends become (13,9) and
  // (15,9).
  const float dx = point[0] - implant->p1[0], dy = point[1] - implant->p1[1];
  implant->p1[0] += dx;
  implant->p1[1] += dy;
  implant->p2[0] += dx;
  implant->p2[1] += dy;
  // Without this EnsureReslice would return at once and the implant would keep the turn of its
  // former place.
  implant->inReslice = false;
  // The new reslice sets resliceAngle, which is then combined with the saved tilts. If either step
  // fails, the ends have still moved, so the mesh is rebuilt for them.
  if (!EnsureReslice(*polyline, *implant) ||
      !implant->SetOrientation(implant->resliceAngle, inPlane, cross))
    implant->RebuildMesh();
  Announce(MUpdateInfo::kObjectChanged, implant);
  return true;
}

bool DentalPageState::EditReslice(uint32_t row, const vx::implant::ResliceLocation& location) {
  IVReslice* reslice = GetReslice(row);
  // Values that fail the check leave the reslice untouched and send no hint.
  if (reslice == nullptr || !location.Check(nullptr, nullptr)) return false;
  location.ApplyTo(*reslice);
  Announce(MUpdateInfo::kObjectChanged, reslice);
  return true;
}
