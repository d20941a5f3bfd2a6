#pragma once
// The values the implant planning and location dialogs collect, with their defaults and the
// checks OK makes; the dialogs of implant/ui only move them between these and their controls.
// Each Check → false with `error` (when given) the message to show and `field` (when given)
// the value to put the focus on; true leaves both alone.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MString.h"
#include "implant/IVDentalPolyline.h"

class IVCylImplant;
class IVReslice;
class MCadModel;

namespace vx::implant {

// The names (GetName) of the model's dental polylines, and of its reslices, in list order.
std::vector<MString> DentalPolylineNames(const MCadModel& model);
std::vector<MString> ResliceNames(const MCadModel& model);

enum class PlanningField {
  kNone,
  kCount,
  kDistance,
  kReformatStep,
  kWidth,
  kSideCount,
  kSideSpacing,
  kAngle,
  kInPlaneTilt,
  kCrossTilt
};

// Radio group indices.
inline constexpr int32_t kParallel = 0, kVertical = 1;
inline constexpr int32_t kCopyParameters = 0, kDefaultParameters = 1;
inline constexpr int32_t kLeft = 0, kRight = 1;

// "Automatic Planning between 2 implants": how many implants (0: as many as keep the minimal
// distance) along which polyline (-1: none chosen).
struct ImplantsBetweenChoice {
  int32_t polylineIndex = -1;
  int32_t implantCount = 4;
  float minDistance = 7.0f;
  int32_t orientationChoice = kParallel;
  int32_t parameterChoice = kCopyParameters;
  // The minimal distance finite and above 0, the count in 0 … kMaxPlannedImplants.
  bool Check(MString* error, PlanningField* field) const;
};

// "Implant at distance": the new implant's distance along the polyline from the selected one.
struct ImplantAtDistanceChoice {
  int32_t polylineIndex = -1;
  float distance = 7.0f;
  int32_t side = kLeft;
  int32_t orientationChoice = kParallel;
  int32_t parameterChoice = kCopyParameters;
  // The distance finite.
  bool Check(MString* error, PlanningField* field) const;
};

// "Translate Implant": the distance along the polyline the selected implant moves.
struct TranslateImplantChoice {
  int32_t polylineIndex = -1;
  float distance = 7.0f;
  int32_t side = kLeft;
  // The distance finite.
  bool Check(MString* error, PlanningField* field) const;
};

// "Dental Polyline and Reslice Properties": the polyline's settings as the four texts of the
// dialog, each distance "%d" when whole, else "%.1f" when that gives it back exactly, else with
// the digits it needs (so that OK without a change keeps it); the count "%d".
struct DentalPolylineTexts {
  std::string reformatStep;
  std::string width;
  std::string sideCount;
  std::string sideSpacing;

  void From(const IVDentalPolyline::Settings& settings);
  // The texts converted back → false, `settings` unchanged, when a distance is no number
  // finite and above 0, or the count no whole number in 0 … kMaxSideCount (the polyline's
  // own rules, SetSettings).
  bool To(IVDentalPolyline::Settings& settings, MString* error, PlanningField* field) const;
};

// "Choose Reslice for Implant": which reslice the implant stands in. The indices are those of
// the lists' selections (-1: none, as with an empty list).
inline constexpr int32_t kExistingReslice = 0, kNewResliceWithAngle = 1,
                         kNewResliceOnPolyline = 2;
struct ResliceForImplantChoice {
  int32_t choice = kNewResliceWithAngle;
  float angle = 0.0f;  // degrees, the turn of a new reslice
  int32_t polylineIndex = 0;
  int32_t resliceIndex = 0;
  // The angle finite.
  bool Check(MString* error, PlanningField* field) const;
};

// "Edit Location Implant": the implant's tilts in its reslice, degrees; the turn (the
// reslice's angle) is shown, not edited.
struct ImplantLocation {
  float inPlaneTilt = 0.0f;  // "Angle 1 / Tilt"
  float crossTilt = 0.0f;    // "Angle 2"
  float turn = 0.0f;
  // From the implant (its reslice angle and GetAnglesInReslice) → false, nothing written, when
  // the implant stands in no reslice or has no axis.
  bool PresetFrom(const IVCylImplant& implant);
  // Both tilts finite.
  bool Check(MString* error, PlanningField* field) const;
  // SetOrientation(the implant's reslice angle, inPlaneTilt, crossTilt) → its answer.
  bool ApplyTo(IVCylImplant& implant) const;
};

// "Edit Location Reslice": the reslice's turn, degrees.
struct ResliceLocation {
  float turn = 0.0f;
  void PresetFrom(const IVReslice& reslice);
  // The turn finite.
  bool Check(MString* error, PlanningField* field) const;
  // SetAngleAboutCentre(turn).
  void ApplyTo(IVReslice& reslice) const;
};

}  // namespace vx::implant
