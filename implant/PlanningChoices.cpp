/*
 * Checks the values collected by the planning dialogs and converts them between numbers, texts and
 * objects. The checks stop at the first bad value and report it through Refuse, which fills in the
 * message and the field to focus. Distance texts are written by DistanceText and read back by
 * ParseNumber, so the two must agree on the format. The location structs read their angles from an
 * implant or reslice and hand them back to its own setters.
 */
#include "implant/PlanningChoices.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cad/MCadModel.h"
#include "objects/IVDependency.h"
#include "implant/IVCylImplant.h"
#include "implant/IVReslice.h"
#include "implant/ImplantProperties.h"

namespace vx::implant {

namespace {

// Gives one name per list entry, empty when the entry has no object or one that is not an
// IVDependency. Skipping such entries would shift the later names away from their list indices.
std::vector<MString> NamesOf(const MObjectList& list) {
  std::vector<MString> names;
  for (uint32_t k = 0; k < list.GetCount(); ++k) {
    MDynBase* object = list.GetAt(k)->GetObject();
    auto* named = object != nullptr
                      ? static_cast<IVDependency*>(object->Cast(&IVDependency::classIVDependency))
                      : nullptr;
    names.push_back(named != nullptr ? named->GetName() : MString());
  }
  return names;
}

// The answer is false in every case, so that a check can report and return in one statement.
bool Refuse(MString* error, PlanningField* field, const char* message, PlanningField which) {
  if (error != nullptr) *error = message;
  if (field != nullptr) *field = which;
  return false;
}

bool CheckDistance(float distance, MString* error, PlanningField* field) {
  // Only infinities and NaN are refused; zero and negative distances pass.
  if (std::isfinite(distance)) return true;
  return Refuse(error, field, "The distance must be a finite number of mm.",
                PlanningField::kDistance);
}

bool CheckAngle(float angle, PlanningField which, MString* error, PlanningField* field) {
  if (std::isfinite(angle)) return true;
  return Refuse(error, field, "The angle must be a finite number of degrees.", which);
}

// The whole text as a finite number → false when it is none.
bool ParseNumber(const std::string& text, double& value) {
  // strtod sets errno on a range error but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod leaves end at the start when it finds no number, as with an empty text.
  if (end == text.c_str()) return false;
  while (*end == ' ') ++end;
  // Only spaces may follow the number: "7.5 " is accepted and "7.5 mm" is not. "1e999" fails
  // through errno, and "inf" or "nan", which strtod accepts, through isfinite.
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// "%d" when whole, else "%.1f" — unless that loses digits (0.25 would come back as 0.3 after
// OK without a change): then as many digits as the value needs.
std::string DistanceText(float value) {
  std::string text = LengthText(value);
  double back = 0.0;
  // Compared as floats: 0.1 read as a double differs from 0.1f, but rounds back to it, so the
  // short text "0.1" is kept.
  if (ParseNumber(text, back) && float(back) == value) return text;
  char precise[32];
  // Nine significant digits bring any finite float back exactly; 1.23f becomes "1.23000002".
  std::snprintf(precise, sizeof precise, "%.9g", double(value));
  return precise;
}

}  // namespace

std::vector<MString> DentalPolylineNames(const MCadModel& model) {
  return NamesOf(model.GetDentalPolylines());
}

std::vector<MString> ResliceNames(const MCadModel& model) { return NamesOf(model.GetReslices()); }

bool ImplantsBetweenChoice::Check(MString* error, PlanningField* field) const {
  if (!(std::isfinite(minDistance) && minDistance > 0.0f)) {
    return Refuse(error, field, "The minimal distance between implants must be above 0 mm.",
                  PlanningField::kDistance);
  }
  // The limits in the message are fixed text, so a change of kMaxPlannedImplants needs the message
  // changed too.
  if (implantCount < 0 || implantCount > IVDentalPolyline::kMaxPlannedImplants) {
    return Refuse(error, field, "The number of implants must lie between 0 and 32.",
                  PlanningField::kCount);
  }
  return true;
}

bool ImplantAtDistanceChoice::Check(MString* error, PlanningField* field) const {
  return CheckDistance(distance, error, field);
}

bool TranslateImplantChoice::Check(MString* error, PlanningField* field) const {
  return CheckDistance(distance, error, field);
}

void DentalPolylineTexts::From(const IVDentalPolyline::Settings& settings) {
  reformatStep = DistanceText(settings.reformatStep);
  width = DistanceText(settings.resliceWidth);
  char count[16];
  std::snprintf(count, sizeof count, "%d", int(settings.sideCount));
  sideCount = count;
  sideSpacing = DistanceText(settings.sideSpacing);
}

bool DentalPolylineTexts::To(IVDentalPolyline::Settings& settings, MString* error,
                             PlanningField* field) const {
  // Filled first and assigned to settings only after all four texts have passed, which keeps
  // settings untouched on a refusal.
  IVDentalPolyline::Settings read;
  struct Distance {
    const std::string& text;
    float& value;
    PlanningField field;
  };
  // With several bad texts the first in this order is the one reported; the side count comes last.
  for (const Distance& d : {Distance{reformatStep, read.reformatStep, PlanningField::kReformatStep},
                            Distance{width, read.resliceWidth, PlanningField::kWidth},
                            Distance{sideSpacing, read.sideSpacing, PlanningField::kSideSpacing}}) {
    double value = 0.0;
    // A number beyond a float, or so small that it becomes 0, is refused too.
    const bool number = ParseNumber(d.text, value) && std::fabs(value) <= double(FLT_MAX);
    // The range is tested before the cast because converting a double beyond the float range is
    // undefined. Whatever failed becomes 0, so the single test below refuses "abc", "-2", "0",
    // "1e39" and also "1e-60", which turns into 0 as a float.
    d.value = number ? float(value) : 0.0f;
    if (!(d.value > 0.0f)) {
      return Refuse(error, field, "Please enter a distance above 0 mm.", d.field);
    }
  }
  double count = 0.0;
  // "5" and "5.0" both pass, while "2.5" differs from its truncated value 2 and is refused. The
  // bounds also keep the later cast to int32_t in range.
  if (!ParseNumber(sideCount, count) || count != std::trunc(count) || count < 0.0 ||
      count > double(IVDentalPolyline::kMaxSideCount)) {
    return Refuse(error, field, "The number of reslices must be a whole number from 0 to 100.",
                  PlanningField::kSideCount);
  }
  read.sideCount = int32_t(count);
  settings = read;
  return true;
}

bool ResliceForImplantChoice::Check(MString* error, PlanningField* field) const {
  return CheckAngle(angle, PlanningField::kAngle, error, field);
}

bool ImplantLocation::PresetFrom(const IVCylImplant& implant) {
  // Read into locals so that a false answer leaves all three members as they were.
  float inPlane = 0.0f, cross = 0.0f;
  if (!implant.GetAnglesInReslice(inPlane, cross)) return false;
  inPlaneTilt = inPlane;
  crossTilt = cross;
  turn = implant.resliceAngle;
  return true;
}

bool ImplantLocation::Check(MString* error, PlanningField* field) const {
  // The second tilt is looked at only when the first is finite, so error and field describe one
  // value.
  return CheckAngle(inPlaneTilt, PlanningField::kInPlaneTilt, error, field) &&
         CheckAngle(crossTilt, PlanningField::kCrossTilt, error, field);
}

bool ImplantLocation::ApplyTo(IVCylImplant& implant) const {
  // The implant's present angle is passed on, not turn, so a changed turn has no effect here.
  return implant.SetOrientation(implant.resliceAngle, inPlaneTilt, crossTilt);
}

void ResliceLocation::PresetFrom(const IVReslice& reslice) { turn = reslice.GetAngle(); }

bool ResliceLocation::Check(MString* error, PlanningField* field) const {
  return CheckAngle(turn, PlanningField::kAngle, error, field);
}

void ResliceLocation::ApplyTo(IVReslice& reslice) const { reslice.SetAngleAboutCentre(turn); }

}  // namespace vx::implant
