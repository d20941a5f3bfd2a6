// The planning operations of the dental polyline: reslices across the curve and implants along
// it (IVDentalPolyline.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/MObjectRef.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "surface/objects/IVParSTLData.h"

namespace {

// Sends one hint with the deletion code and the object in slot 0. Nothing is freed here, so the
// caller has to keep the object alive until the hint has been handled.
void AnnounceDeleted(IVEngine& engine, MDynBase* object) {
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kObjectDeleted);
  hint.SetObject(0, object);
  hint.Send();
}

}  // namespace

// Fills a reslice and enters it in the list of its kind: reformat and placed ones are listed by
// the polyline, side ones are not. The geometry is copied, so callers may reuse their arrays for
// the next reslice. A reference that holds no IVReslice returns before a list changes.
void IVDentalPolyline::InitReslice(const MObjectRef& reference, const float centre[3],
                                   const float direction[3], const float first[3],
                                   const float second[3], bool activeFlag, uint8_t kind) {
  IVReslice* reslice = IVReslice::From(reference);
  if (reslice == nullptr) return;
  if (kind == IVReslice::kReformat) reformatReslices_.push_back(reference);
  if (kind == IVReslice::kPlaced) placedReslices_.push_back(reference);
  reslice->SetKind(IVReslice::Kind(kind));
  reslice->CloneAxisFrom(*this);
  reslice->active = activeFlag;
  std::memcpy(reslice->centre, centre, sizeof reslice->centre);
  std::memcpy(reslice->direction, direction, sizeof reslice->direction);
  std::memcpy(reslice->p1, first, sizeof reslice->p1);
  std::memcpy(reslice->p2, second, sizeof reslice->p2);
  MObjectRef self;
  self.AssignObject(this);
  // A side reslice follows the last placed one; with none placed (a counter of 0, or a list
  // shorter than the counter says) it depends on nothing rather than on an entry past the list.
  const size_t placed = std::min<size_t>(resliceCounter_, placedReslices_.size());
  if (kind == IVReslice::kSide) {
    if (placed > 0) reslice->DependOnReslice(placedReslices_[placed - 1]);
  } else {
    reslice->DependOnPolyline(self);
  }
}

// Walks the curve from arc length 0 in steps of reformatStep and lays one reslice across it at
// each step. With a step of 2.5 mm, s takes 0, 2.5, 5 and so on until SegmentAtArc refuses it or
// the series is full. A place whose geometry fails is skipped and the walk goes on.
bool IVDentalPolyline::Reformat(IVEngine& engine) {
  if (!active || points_.size() < 2 || !(GetTotalLength() > 0.0f)) return false;
  if (!reformatReslices_.empty()) {
    if (vx::platform::ShowMessageBox("This will delete existing dental reformat \n Proceed ?",
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    DeleteReformat(engine);
  }
  // Has to follow DeleteReformat, which turns active back on; in the other order a replaced series
  // would leave the polyline active.
  active = false;
  MObjectRef record("IVParReslice");
  // The walk starts at segment 1. Segment and t live outside the loop because SegmentAtArc updates
  // them, and s only grows, so each search can start from the segment of the step before.
  uint32_t segment = 1;
  float t = 0.0f;
  // A step too small to move s along the curve would never end the walk.
  for (float s = 0.0f;
       reformatReslices_.size() < kMaxReformatReslices && SegmentAtArc(segment, s, t);) {
    float c[3], e1[3], e2[3], u[3];
    if (PointOnSegment(segment, t, c) && ResliceEnds(c, segment, settings_.resliceWidth, e1, e2) &&
        SegmentVector(segment, u)) {
      MObjectRef reslice("IVReslice");
      InitReslice(reslice, c, u, e1, e2, false, IVReslice::kReformat);
      AnnounceCreated(engine, reslice.GetObject(), record.GetObject());
    }
    // At s = 10 a float step of 1e-7 is rounded away, next equals s and the loop ends. A zero,
    // negative or NaN step fails the same test.
    const float next = s + settings_.reformatStep;
    if (!(next > s)) break;
    s = next;
  }
  return true;
}

// Undoes Reformat: sends a deletion hint for each reslice of the series and makes the polyline
// active again, even when the series was empty. It asks no question; the confirmation is in
// Reformat.
bool IVDentalPolyline::DeleteReformat(IVEngine& engine) {
  // The list is taken first: the document's handling of each hint may reach this polyline.
  const std::vector<MObjectRef> series = std::move(reformatReslices_);
  reformatReslices_.clear();
  // The local series holds its references until the function returns, so the objects outlast their
  // hints.
  for (const MObjectRef& reslice : series) AnnounceDeleted(engine, reslice.GetObject());
  active = true;
  return true;
}

// Places one reslice at the picked point and up to sideCount side reslices before and after it on
// the curve. An earlier hit must have left a valid segment in hitIndex, otherwise nothing happens.
// The placed reslice has to come first, because InitReslice makes the side ones depend on the last
// placed entry.
void IVDentalPolyline::CreateReslicesAtPoint(IVEngine& engine, const float q[3]) {
  if (hitIndex < 0 || !ValidSegment(uint32_t(hitIndex))) return;
  const uint32_t segment = uint32_t(hitIndex);
  float onLine[3], t = 0.0f;
  if (!ProjectOnSegmentLine(q, segment, onLine) ||
      !ParamOnSegment(onLine[0], onLine[1], segment, t))
    return;
  // The curve gives x and y, while the height stays that of the picked point.
  const float c[3] = {onLine[0], onLine[1], q[2]};
  float e1[3], e2[3], u[3];
  if (!ResliceEnds(c, segment, settings_.resliceWidth, e1, e2) || !SegmentVector(segment, u))
    return;
  MObjectRef record("IVParReslice");
  MObjectRef placed("IVReslice");
  // Counter and list grow together: InitReslice appends the entry, and the side reslices below
  // find it at index counter − 1.
  ++resliceCounter_;
  InitReslice(placed, c, u, e1, e2, true, IVReslice::kPlaced);
  AnnounceCreated(engine, placed.GetObject(), record.GetObject());

  float s0 = 0.0f;
  if (!ArcAt(segment, t, s0)) return;
  // With sideCount 4, spacing 2 and s0 = 5, half is 2 and s runs through 1, 3, 5, 7, 9; k = 2 is
  // the placed reslice itself and is left out, which gives four. An odd count puts the extra one
  // behind: 5 gives two before and three after.
  const int32_t half = settings_.sideCount / 2;
  float s = s0 - float(half) * settings_.sideSpacing;
  uint32_t walk = 1;
  for (int32_t k = 0; k <= settings_.sideCount; ++k, s += settings_.sideSpacing) {
    // With a positive spacing no later k comes back from beyond the far end, so the loop stops.
    // Before the start, later ones may still reach the curve, so just this k is skipped.
    if (s > GetTotalLength()) break;
    if (s < 0.0f || k == half) continue;
    float at = 0.0f, side[3];
    if (!SegmentAtArc(walk, s, at) || !PointOnSegment(walk, at, side) ||
        !ResliceEnds(side, walk, settings_.resliceWidth, e1, e2) || !SegmentVector(walk, u))
      continue;
    MObjectRef reslice("IVReslice");
    InitReslice(reslice, side, u, e1, e2, false, IVReslice::kSide);
    AnnounceCreated(engine, reslice.GetObject(), record.GetObject());
  }
}

// Makes a placed reslice and its record but does not announce them; that is left to the caller.
// The geometry is computed first, so when it fails the references and the counter stay as they
// were.
bool IVDentalPolyline::PlaceReslice(MObjectRef& reslice, MObjectRef& record, const float c[3],
                                    uint32_t segment) {
  float e1[3], e2[3], u[3];
  if (!ResliceEnds(c, segment, settings_.resliceWidth, e1, e2) || !SegmentVector(segment, u))
    return false;
  reslice = MObjectRef("IVReslice");
  record = MObjectRef("IVParReslice");
  ++resliceCounter_;
  InitReslice(reslice, c, u, e1, e2, true, IVReslice::kPlaced);
  // InitReslice returns silently for an object that is no IVReslice. This test lets callers use
  // From(reslice) without checking it again.
  return IVReslice::From(reslice) != nullptr;
}

// Lays a reslice across the curve at the place nearest to the implant's start and ties the implant
// to it. The foot in x and y is carried onto the line of its segment, and the centre is put at
// height 0. The implant changes only once the reslice is placed, and before the announcement, so
// handlers find its angle and flag set.
bool IVDentalPolyline::CreateImplantReslice(MObjectRef& reslice, MObjectRef& record,
                                            MHintDocument* document, IVCylImplant& implant) {
  if (points_.size() < 2) return false;
  float foot[2];
  const int32_t segment = NearestSegment(implant.p1[0], implant.p1[1], foot);
  if (segment < 0) return false;
  const float q[3] = {foot[0], foot[1], 0.0f};
  float onLine[3];
  if (!ProjectOnSegmentLine(q, uint32_t(segment), onLine)) return false;
  const float centre[3] = {onLine[0], onLine[1], 0.0f};
  if (!PlaceReslice(reslice, record, centre, uint32_t(segment))) return false;
  implant.resliceAngle = IVReslice::From(reslice)->GetAngle();
  implant.inReslice = true;
  AnnounceCreated(document, reslice.GetObject(), record.GetObject());
  return true;
}

// Spreads positions evenly along the curve between the feet of a and b, both ends left out. A
// number of 0 asks for as many as minimal allows; otherwise number decides, though minimal must
// still be positive. Both are overwritten with the count and spacing that result.
bool IVDentalPolyline::ComputePositionsBetween(std::vector<Point3f>& points,
                                               std::vector<uint32_t>& segments, const float a[3],
                                               const float b[3], float& minimal,
                                               int32_t& number) const {
  if (!std::isfinite(minimal) || !(minimal > 0.0f) || number < 0) return false;
  float footA[2], footB[2], tA = 0.0f, tB = 0.0f, arc = 0.0f;
  int32_t iA = NearestSegment(a[0], a[1], footA);
  int32_t iB = NearestSegment(b[0], b[1], footB);
  if (iA < 0 || iB < 0 || !ParamOnSegment(footA[0], footA[1], uint32_t(iA), tA) ||
      !ParamOnSegment(footB[0], footB[1], uint32_t(iB), tB) ||
      !ArcLengthBetween(uint32_t(iA), tA, uint32_t(iB), tB, arc))
    return false;
  // Makes A the end that comes first on the curve, since the walk below only goes forward. The
  // parameters are compared only when both feet lie on the same segment.
  if (iA > iB || (iA == iB && tA > tB)) {
    std::swap(iA, iB);
    std::swap(tA, tB);
  }
  int32_t count = number;
  if (count == 0) {
    // n implants make n + 1 gaps, hence the − 1: an arc of 30 with minimal 7 gives trunc(4.28) − 1
    // = 3, and the spacing widens to 30 / 4 = 7.5. The clamp comes before the cast because
    // converting a double outside the range of int32_t is undefined.
    const double whole = std::trunc(double(arc) / minimal) - 1.0;
    count = int32_t(std::clamp(whole, -1.0, double(kMaxPlannedImplants)));
  }
  count = std::min(count, kMaxPlannedImplants);
  const float spacing = arc / float(count + 1);
  number = count;
  minimal = spacing;
  points.clear();
  segments.clear();
  if (count < 1) return true;
  float s = 0.0f;
  if (!ArcAt(uint32_t(iA), tA, s)) return false;
  uint32_t segment = uint32_t(iA);
  for (int32_t k = 0; k < count; ++k) {
    // In the example s lies 7.5, 15 and 22.5 beyond foot A. Rounded steps can add up to slightly
    // more than the curve, so s is held at its total length.
    s = std::min(s + spacing, GetTotalLength());
    float t = 0.0f, p[3];
    // A failed step ends the list early, so callers go by the size of points and not by number.
    if (!SegmentAtArc(segment, s, t) || !PointOnSegment(segment, t, p)) break;
    points.emplace_back(p[0], p[1], p[2]);
    segments.push_back(segment);
  }
  return true;
}

// Stands the implant at c with its axis straight down z: for c at height 20 and length 13, p2 gets
// height 7. Length and radius must be set before the call, since p2 and the mesh are made from
// them.
void IVDentalPolyline::InitImplantAt(IVCylImplant& implant, MObjectRef& record, const float c[3]) {
  implant.CloneAxisFrom(*this);
  std::memcpy(implant.p1, c, sizeof implant.p1);
  implant.p2[0] = c[0];
  implant.p2[1] = c[1];
  implant.p2[2] = c[2] - implant.length;
  if (IVParSTLData* par = IVParSTLData::From(record.GetObject())) {
    par->displayMode = IVParSTLData::kModeLines;
    par->IVParBaseLine::color = MColor(255, 64, 64);
    par->IVParTriangle::count = 1;
  }
  implant.RebuildMesh();
}

// Plans implants, each with its own reslice, evenly between two existing ones. The four lists are
// filled in step: entry k of each belongs to the same implant, and a position that fails adds to
// none. Minimal and number are taken by value, so the adjusted spacing and count do not reach the
// caller. Nothing is announced here.
bool IVDentalPolyline::PlanImplantsBetween(std::vector<MObjectRef>& implants,
                                           std::vector<MObjectRef>& records,
                                           std::vector<MObjectRef>& reslices,
                                           std::vector<MObjectRef>& resliceRecords,
                                           const IVCylImplant& first, const IVCylImplant& second,
                                           float minimal, int32_t number, bool copyParameters) {
  float footA[2], footB[2];
  if (NearestSegment(first.p1[0], first.p1[1], footA) < 0 ||
      NearestSegment(second.p1[0], second.p1[1], footB) < 0)
    return false;
  const float a[3] = {footA[0], footA[1], 0.0f}, b[3] = {footB[0], footB[1], 0.0f};
  std::vector<Point3f> positions;
  std::vector<uint32_t> segments;
  if (!ComputePositionsBetween(positions, segments, a, b, minimal, number)) return false;
  // Cleared only after the positions are known, so a false return leaves the caller's lists as
  // they were.
  implants.clear();
  records.clear();
  reslices.clear();
  resliceRecords.clear();
  for (size_t k = 0; k < positions.size(); ++k) {
    const float c[3] = {positions[k].x, positions[k].y, positions[k].z};
    MObjectRef reslice, resliceRecord;
    if (!PlaceReslice(reslice, resliceRecord, c, segments[k])) continue;
    MObjectRef implantRef("IVCylImplant"), record("IVParSTLData");
    IVCylImplant* implant = IVCylImplant::From(implantRef);
    if (implant == nullptr) continue;
    // Either branch sets the length and radius that InitImplantAt needs further down.
    if (copyParameters) {
      implant->CopyCatalogueData(first);
    } else {
      implant->ResetCatalogueData();
    }
    // The curve position gives x and y; the height is that of the first implant's start, so the
    // new ones begin level with it.
    const float start[3] = {c[0], c[1], first.p1[2]};
    InitImplantAt(*implant, record, start);
    implant->resliceAngle = IVReslice::From(reslice)->GetAngle();
    implant->inReslice = true;
    implants.push_back(implantRef);
    records.push_back(record);
    reslices.push_back(reslice);
    resliceRecords.push_back(resliceRecord);
  }
  return true;
}

// Places one implant with its reslice at an arc distance from the reference, in either direction
// along the curve. The steps are those of PlanImplantsBetween for a single position, with the
// reference's tilts applied on request. The outputs are meant for use only when it returns true.
bool IVDentalPolyline::PlaceImplantAtDistance(MObjectRef& implantRef, MObjectRef& record,
                                              MObjectRef& reslice, MObjectRef& resliceRecord,
                                              const IVCylImplant& reference, float distance,
                                              bool towardsEnd, bool parallel, bool copyParameters) {
  uint32_t segment = 0;
  float t = 0.0f, c[3];
  float foot[2];
  if (NearestSegment(reference.p1[0], reference.p1[1], foot) < 0) return false;
  // Held at the start of the curve the point is still one of it.
  PointAtArcDistance(reference.p1, distance, towardsEnd, segment, t, c);
  // Segment was set to 0 above, so a 0 here means PointAtArcDistance found no place on the curve.
  if (segment == 0 || !PlaceReslice(reslice, resliceRecord, c, segment)) return false;
  implantRef = MObjectRef("IVCylImplant");
  record = MObjectRef("IVParSTLData");
  IVCylImplant* implant = IVCylImplant::From(implantRef);
  if (implant == nullptr) return false;
  if (copyParameters) {
    implant->CopyCatalogueData(reference);
  } else {
    implant->ResetCatalogueData();
  }
  const float start[3] = {c[0], c[1], reference.p1[2]};
  InitImplantAt(*implant, record, start);
  implant->resliceAngle = IVReslice::From(reslice)->GetAngle();
  implant->inReslice = true;
  float inPlane = 0.0f, cross = 0.0f;
  // InitImplantAt left the axis pointing down, and SetOrientation keeps that sign of z. Parallel
  // means equal tilts, each measured in the implant's own reslice, so on a bent curve the
  // directions in space can differ. A reference without a reslice or an axis leaves the new
  // implant vertical.
  if (parallel && reference.GetAnglesInReslice(inPlane, cross))
    implant->SetOrientation(implant->resliceAngle, inPlane, cross);
  return true;
}
