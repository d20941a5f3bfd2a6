#pragma once
// The state and rules of the fit parameter dialogs, without windows: which set of the polyline
// database a fit may use and the NURBS parameters proposed for it and accepted.
//
// CurveFitParameters (the free-form curves through each polyline): a set is usable when its
// shortest polyline has at least 5 points; then, with m that count, q = (m + 8) / 4 and
// h = (m + 8) / 2, the order proposed is max(2, min(4, q)) within 2 … min(5, h) and the number
// of control points min(max(q, order), 40) within 2 … h. A set without polylines is unusable.
//
// SurfaceFitParameters (a free-form surface across the polylines: u from polyline to polyline,
// v along each): a set is usable when no layer holds more than one polyline, it has at least 3
// polylines and its shortest has at least 5 points; u is proposed from the polyline count, v
// from the shortest polyline, each as the curve's values.
//
// Validate answers the first rule the values break with its warning text and the field that
// should take the focus. Integer arithmetic is done in 64 bits.
#include <cstdint>

#include "foundation/MString.h"

class MLayerdBaseGlobal;

// Which edit a refused value belongs to.
enum class FitField { kNone, kOrder, kControlPoints, kUOrder, kUControlPoints, kVOrder,
                      kVControlPoints };

struct CurveFitParameters {
  static constexpr int32_t kUsable = 0;
  static constexpr int32_t kTooFewPoints = 1;
  static constexpr const char* kRemarkUsable = "Set OK.";
  static constexpr const char* kRemarkTooFewPoints =
      "Not enough measurement points. Impossible to create surface";

  int32_t controlPointsMin = 2, controlPointsMax = 100;
  int32_t orderMin = 2, orderMax = 5;
  int32_t fewestPoints = INT32_MAX;
  int32_t status = kTooFewPoints;
  int32_t closed = 1;  // 1 closed curves (closure code 1), 0 open
  int32_t controlPoints = 2;
  int32_t order = 0;

  // Makes `set` the database's current set (a negative set, none listed, only makes the set
  // unusable) and checks it; a usable set gets the proposed values and their limits → the
  // remark to show.
  const char* ChooseSet(MLayerdBaseGlobal* database, int32_t set);
  // The proposed values and limits from fewestPoints.
  void ComputeDefaults();
  // The values against the status and the limits → false with the warning and its field.
  bool Validate(MString* warning, FitField* field) const;
};

struct SurfaceFitParameters {
  static constexpr int32_t kUsable = 0;
  static constexpr int32_t kSeveralContours = 1;
  static constexpr int32_t kTooFewPoints = 2;
  static constexpr const char* kRemarkUsable = "Set OK.";
  static constexpr const char* kRemarkSeveralContours =
      "Set contains more than one contour in some layers. Impossible to create surface";
  static constexpr const char* kRemarkTooFewPoints =
      "Not enough measurement points. Impossible to create surface";

  int32_t vControlPointsMin = 2, vControlPointsMax = 100;
  int32_t uControlPointsMin = 2, uControlPointsMax = 100;
  int32_t vOrderMin = 2, vOrderMax = 5;
  int32_t uOrderMin = 2, uOrderMax = 5;
  int32_t polylineCount = 5;
  int32_t fewestPoints = 5;
  int32_t status = kTooFewPoints;
  int32_t uClosed = 0;
  int32_t vClosed = 1;
  int32_t uControlPoints = 2, vControlPoints = 2;
  int32_t uOrder = 2, vOrder = 2;

  // As CurveFitParameters::ChooseSet.
  const char* ChooseSet(MLayerdBaseGlobal* database, int32_t set);
  void ComputeDefaults();
  bool Validate(MString* warning, FitField* field) const;
};
