/*
 * Holds an open curve of points joined by straight segments, lets the mouse edit it and converts
 * between points, segments and distances along it. Segment i runs from point i-1 to point i, so
 * segments count from 1; ComputeArcLengths keeps two tables indexed the same way, which the arc
 * queries read instead of measuring again. HitTest leaves what it found in hitIndex, which
 * LButtonDown and the add-point command use afterwards. A drag works on device copies of three
 * points, and LButtonUp alone writes the result back. A record holds the points but not the
 * tables, which are derived again on reading.
 */
#include "implant/IVDentalPolyline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/Geometry3D.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "implant/CNumberLocale.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "objects/SlicePlane.h"
#include "platform/ReplacingFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

// ReadPoints takes points from version 1.2, the version registered here, so a change to one has to
// be matched in the other.
MDynClass IVDentalPolyline::classIVDentalPolyline = MDynClass::RegisterTagged(
    "IVDentalPolyline", "IVDPOL", 1, 2, &IVDentalPolyline::Create, "IVDependency");
MDynClass IVParDentalPolyline::classIVParDentalPolyline =
    MDynClass::Register("IVParDentalPolyline", &IVParDentalPolyline::Create, "IVPar");

namespace {

// A vertex is hit within this squared x-y distance (mm²), a segment within this distance (mm).
constexpr float kVertexReach2 = 4.0f;
constexpr float kSegmentReach = 4.0f;
// NearestSegment looks no farther (squared, mm²).
constexpr float kNearestStart = 400000.0f;

// z is left out on purpose of every length here: distances along the curve are distances in the
// x-y plane, so two points that differ only in z are 0 apart.
float XyLength(const Point3f& a, const Point3f& b) {
  return float(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}



}  // namespace

MDynBase* IVDentalPolyline::Create() { return new (std::nothrow) IVDentalPolyline; }

IVDentalPolyline::IVDentalPolyline() : IVObject(kPassDirect) {}

// A copy is a new object: it gets an identity of its own.
IVDentalPolyline::IVDentalPolyline(const IVDentalPolyline& other)
    : MUID(), IVObject(kPassDirect), IVDependency(), active(other.active),
      visible(other.visible), hitIndex(other.hitIndex), points_(other.points_),
      reformatReslices_(other.reformatReslices_), placedReslices_(other.placedReslices_),
      resliceCounter_(other.resliceCounter_), arcLengths_(other.arcLengths_), segmentLengths_(other.segmentLengths_),
      settings_(other.settings_) {
  // The drag members are not in the copy, so a duplicate made during a drag does not take part in
  // it. The bases are built fresh as well, which is why the name has to be carried over by hand.
  std::memcpy(hitPoint, other.hitPoint, sizeof hitPoint);
  SetName(other.GetName().c_str());
}

// Replaces the whole curve. The arc queries index the tables by segment, so the tables must be
// rebuilt before any of them runs on the new points.
void IVDentalPolyline::SetPoints(std::vector<Point3f> points) {
  points_ = std::move(points);
  ComputeArcLengths();
}

// All or nothing: every value is checked before the assignment, so a refused set leaves the old
// settings in force.
bool IVDentalPolyline::SetSettings(const Settings& s) {
  const float distances[3] = {s.reformatStep, s.resliceWidth, s.sideSpacing};
  // `!(d > 0)` turns away zero and negative distances; the finite test catches NaN and infinity. A
  // side count of 0, in contrast, is accepted.
  for (float d : distances)
    if (!std::isfinite(d) || !(d > 0.0f)) return false;
  if (s.sideCount < 0 || s.sideCount > kMaxSideCount) return false;
  settings_ = s;
  return true;
}

// Entry i of segmentLengths_ is the length of segment i, entry i of arcLengths_ the distance from
// the start to point i. For (0,0), (3,4), (3,10) the lengths are 0, 5, 6, 0 and the arcs 0, 5, 11,
// 11.
void IVDentalPolyline::ComputeArcLengths() {
  arcLengths_.assign(1, 0.0f);
  segmentLengths_.assign(1, 0.0f);
  for (size_t i = 1; i < points_.size(); ++i) {
    const float s = XyLength(points_[i - 1], points_[i]);
    segmentLengths_.push_back(s);
    arcLengths_.push_back(arcLengths_.back() + s);
  }
  // The closing entry gives both tables n+1 values for n points, with length 0 and the total
  // repeated. An empty curve gets two zeros in each, so back() is valid there too.
  segmentLengths_.push_back(0.0f);
  arcLengths_.push_back(arcLengths_.back());
}

// Returns the segment's number, or -1 with `foot` untouched when the curve has no segment or none
// lies within the limit.
int32_t IVDentalPolyline::NearestSegment(float x, float y, float foot[2]) const {
  float best = kNearestStart;
  int32_t found = -1;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point3f& a = points_[i - 1];
    const Point3f& b = points_[i];
    float fx = 0, fy = 0;
    bool nearerToB = false;
    const float d = ClosestPointOnSegment2D(fx, fy, x, y, a.x, a.y, b.x, b.y, nearerToB);
    // The strict comparison keeps the earlier segment on a tie: a position exactly on the point
    // shared by segments 1 and 2 belongs to segment 1.
    if (d < best && IsPointOnSegment2D(a, b, Point3f(fx, fy, 0.0f), kSegmentReach)) {
      best = d;
      found = int32_t(i);
      foot[0] = fx;
      foot[1] = fy;
    }
  }
  return found;
}

// t is the distance from the segment's start divided by its length, not a projection, so (x, y)
// should already lie on the segment, as the foot from NearestSegment does. On (0,0) to (10,0) the
// position (3,4) gives 0.5, where its foot (3,0) gives 0.3.
bool IVDentalPolyline::ParamOnSegment(float x, float y, uint32_t segment, float& t) const {
  if (!ValidSegment(segment)) return false;
  const float s = segmentLengths_[segment];
  // A segment whose ends coincide in x and y has no direction to measure along; t = 0 avoids the
  // division by zero.
  if (!(s > 0.0f)) {
    t = 0.0f;
    return true;
  }
  const Point3f& a = points_[segment - 1];
  t = std::clamp(float(std::hypot(double(x) - a.x, double(y) - a.y) / s), 0.0f, 1.0f);
  return true;
}

// Only x and y of q count: the point projected has the z of the segment's end. Coincident ends
// define no line, and the result is then the start point.
bool IVDentalPolyline::ProjectOnSegmentLine(const float q[3], uint32_t segment,
                                            float out[3]) const {
  if (!ValidSegment(segment)) return false;
  const Point3f& a = points_[segment - 1];
  const Point3f& b = points_[segment];
  Point3f result = a;
  if (!(a.x == b.x && a.y == b.y && a.z == b.z))
    ProjectPointOnLine(result, Point3f(q[0], q[1], b.z), a, b);
  out[0] = result.x;
  out[1] = result.y;
  out[2] = result.z;
  return true;
}

// The vector points backwards, from the segment's end to its start; ResliceEnds derives its left
// and right from this sign.
bool IVDentalPolyline::SegmentVector(uint32_t segment, float out[3]) const {
  if (!ValidSegment(segment)) return false;
  const Point3f& a = points_[segment - 1];
  const Point3f& b = points_[segment];
  out[0] = a.x - b.x;
  out[1] = a.y - b.y;
  out[2] = a.z - b.z;
  return true;
}

bool IVDentalPolyline::ArcAt(uint32_t segment, float t, float& arc) const {
  if (!ValidSegment(segment) || !(t >= 0.0f && t <= 1.0f)) return false;
  arc = arcLengths_[segment - 1] + t * segmentLengths_[segment];
  return true;
}

// `segment` is both input and output: the search starts there and only moves forward. An s that
// lies before that segment is clamped to its start, so a caller who wants the whole curve passes
// 1.
bool IVDentalPolyline::SegmentAtArc(uint32_t& segment, float s, float& t) const {
  // A curve too long for a float has no positions along it.
  if (!ValidSegment(segment) || !std::isfinite(GetTotalLength()) ||
      !(s >= 0.0f && s <= GetTotalLength()))
    return false;
  // An s exactly on an inner point moves on to the next segment, while the total stays on the last
  // one. With arcs 0, 5, 11, s = 5 gives segment 2 with t = 0, s = 8 gives t = 0.5 and s = 11
  // gives t = 1.
  uint32_t i = segment;
  const uint32_t last = uint32_t(points_.size() - 1);
  while (s >= arcLengths_[i] && i < last) ++i;
  const float length = segmentLengths_[i];
  t = length > 0.0f ? std::clamp((s - arcLengths_[i - 1]) / length, 0.0f, 1.0f) : 0.0f;
  segment = i;
  return true;
}

bool IVDentalPolyline::PointOnSegment(uint32_t segment, float t, float out[3]) const {
  if (!ValidSegment(segment) || !(t >= 0.0f && t <= 1.0f)) return false;
  const Point3f& a = points_[segment - 1];
  const Point3f& b = points_[segment];
  out[0] = a.x - (a.x - b.x) * t;
  out[1] = a.y - (a.y - b.y) * t;
  // z is not interpolated: the start point's z holds for the whole segment, even at t = 1.
  out[2] = a.z;
  return true;
}

// The order of the two positions does not matter; the result is never negative.
bool IVDentalPolyline::ArcLengthBetween(uint32_t segment1, float t1, uint32_t segment2, float t2,
                                        float& arc) const {
  if (!ValidSegment(segment1) || !ValidSegment(segment2) || !(t1 >= 0.0f && t1 <= 1.0f) ||
      !(t2 >= 0.0f && t2 <= 1.0f))
    return false;
  if (segment1 == segment2) {
    arc = std::fabs(t2 - t1) * segmentLengths_[segment1];
    return true;
  }
  if (segment1 > segment2) {
    std::swap(segment1, segment2);
    std::swap(t1, t2);
  }
  // The rest of the first segment, the whole segments between, then the part of the last. With
  // lengths 5 and 6, from t = 0.4 on segment 1 to t = 0.5 on segment 2 makes 3 + 3 = 6. Summing in
  // double keeps rounding from building up over many segments.
  double sum = (1.0 - t1) * segmentLengths_[segment1];
  for (uint32_t i = segment1 + 1; i < segment2; ++i) sum += segmentLengths_[i];
  arc = float(sum + double(t2) * segmentLengths_[segment2]);
  return true;
}

// Snaps `start` to the curve, turns the foot into a distance along it, adds the step and converts
// back. On (0,0), (3,4), (3,10), starting at (3,4) and going 3 towards the end gives 5 + 3 = 8,
// which is segment 2, t = 0.5, point (3,7).
bool IVDentalPolyline::PointAtArcDistance(const float start[3], float distance, bool towardsEnd,
                                          uint32_t& segment, float& t, float point[3]) const {
  if (!std::isfinite(distance)) return false;
  float foot[2];
  const int32_t nearest = NearestSegment(start[0], start[1], foot);
  float onSegment = 0.0f, arc = 0.0f;
  if (nearest < 0 || !ParamOnSegment(foot[0], foot[1], uint32_t(nearest), onSegment) ||
      !ArcAt(uint32_t(nearest), onSegment, arc))
    return false;
  float s = arc + (towardsEnd ? distance : -distance);
  bool within = true;
  // Running past the start yields the first point and false, with the outputs written. The other
  // false returns leave the outputs alone, so a caller cannot tell the cases apart by the result
  // only. Running past the end yields the last point and true.
  if (s < 0.0f) {
    s = 0.0f;
    within = false;
  }
  s = std::min(s, GetTotalLength());
  uint32_t i = 1;
  float u = 0.0f;
  float p[3];
  if (!SegmentAtArc(i, s, u) || !PointOnSegment(i, u, p)) return false;
  segment = i;
  t = u;
  std::memcpy(point, p, sizeof p);
  return within;
}

// The ends lie half a width to either side of `centre`, at right angles to the segment in the x-y
// plane and at the centre's z. For a segment from (0,0) to (10,0), centre (5,0) and width 20,
// `first` is (5,-10) and `second` (5,10).
bool IVDentalPolyline::ResliceEnds(const float centre[3], uint32_t segment, float width,
                                   float first[3], float second[3]) const {
  float u[3];
  if (!SegmentVector(segment, u)) return false;
  const double across = std::hypot(double(u[0]), double(u[1]));
  // A segment without extent in x and y has no perpendicular there, even if its ends differ in z.
  if (!(across > 0.0) || !std::isfinite(width)) return false;
  const double q[3] = {-u[1] / across, u[0] / across, 0.0};
  for (int k = 0; k < 3; ++k) {
    first[k] = float(centre[k] + q[k] * width * 0.5);
    second[k] = float(centre[k] - q[k] * width * 0.5);
  }
  return true;
}

bool IVDentalPolyline::AddPointAtHit() {
  const size_t n = points_.size();
  // hitIndex stays from an earlier HitTest and the points may have changed since, so it is checked
  // against the present count. Fewer than two points leave no segment to divide.
  if (n < 2 || hitIndex < 0 || size_t(hitIndex) >= n) return false;
  const size_t k = size_t(hitIndex);
  const size_t second = k == n - 1 ? k : k + 1;
  const Point3f& a = points_[second - 1];
  const Point3f& b = points_[second];
  const Point3f middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  // The midpoint lies on the segment, so the curve keeps its shape. Points from `second` on move
  // up by one index, and with them the segment numbers, hence the rebuilt tables.
  points_.insert(points_.begin() + std::ptrdiff_t(second), middle);
  ComputeArcLengths();
  return true;
}

// --- Export --------------------------------------------------------------------------------

bool IVDentalPolyline::WritePointListHeader(FILE* stream) {
  return std::fputs("Polylines\n", stream) >= 0;
}

bool IVDentalPolyline::WritePointList(FILE* stream) const {
  // An empty curve writes nothing, not even its heading, and counts as success.
  if (points_.empty()) return true;
  // Has to live until the last fprintf, so that %f writes the same decimal sign whatever locale
  // the process uses.
  const CNumberLocale numbers;
  std::fputs("point list polyline:\n", stream);
  std::fprintf(stream, "number of points: %d\n", int(points_.size()));
  for (size_t k = 0; k < points_.size(); ++k) {
    const Point3f& p = points_[k];
    if (std::fprintf(stream, "%d %f %f %f\n", int(k), double(p.x), double(p.y), double(p.z)) <= 0)
      return false;
  }
  return true;
}

bool IVDentalPolyline::ExportToFile(const char* path, MString* error) const {
  vx::platform::ReplacingFile file;
  // The chain stops at the first failure, so Commit is reached only after both writes have
  // reported success.
  const bool written = file.Open(path, false) && WritePointListHeader(file.Stream()) &&
                       WritePointList(file.Stream()) && file.Commit();
  if (!written && error != nullptr) error->Format("Saving of file %s failed !", path ? path : "");
  return written;
}

// --- Mouse ---------------------------------------------------------------------------------

uint32_t IVDentalPolyline::HitTest(IVPar*, IVEngine& engine, float x, float y, float z,
                                   uint32_t modeId) {
  // A z of -FLT_MAX marks a position without depth, which cannot be taken back to object
  // coordinates.
  if (z == -FLT_MAX || !active || points_.empty()) return 0;
  engine.DeviceToObject(x, y, z);
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  const auto nearVertex = [&](size_t k) {
    const double dx = double(points_[k].x) - x, dy = double(points_[k].y) - y;
    return dx * dx + dy * dy < kVertexReach2;
  };
  // hitIndex has two meanings: the vertex after a vertex hit, the segment's number, which is also
  // the index of its end point, after a segment hit. A miss leaves the previous value.
  const auto vertexHit = [&](size_t k) {
    hitIndex = int32_t(k);
    return kPartVertex;
  };
  // The first point ends no segment, so the loop below would pass it over; on a curve of one point
  // this is the only test.
  if (nearVertex(0)) return vertexHit(0);
  const Point3f q(x, y, z);
  for (size_t i = 1; i < points_.size(); ++i) {
    // The vertex goes before its segment. The segment's reach is 4 mm and the vertex's 2 mm, so in
    // the other order the segment would take picks meant for the vertex.
    if (nearVertex(i)) return vertexHit(i);
    if (IsPointOnSegment2D(points_[i - 1], points_[i], q, kSegmentReach)) {
      hitIndex = int32_t(i);
      if (modeId != kResliceOnPolylineMode) return kPartSegment;
      hitPoint[0] = x;
      hitPoint[1] = y;
      hitPoint[2] = z;
      return kPartResliceSegment;
    }
  }
  return 0;
}

bool IVDentalPolyline::LButtonDown(IVPar*, IVEngine& engine, uint32_t, float, float, float,
                                   uint32_t part) {
  if (part != kPartVertex || !active || hitIndex < 0 || size_t(hitIndex) >= points_.size())
    return false;
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  dragIndex_ = hitIndex;
  // Copies the vertex and its neighbours in device coordinates. At an end of the curve the missing
  // neighbour is replaced by the vertex itself: for vertex 0 the indices -1, 0, 1 become 0, 0, 1.
  // DrawRubberBand leaves that side out.
  for (int k = 0; k < 3; ++k) {
    const int32_t index = dragIndex_ - 1 + k;
    const Point3f& p = points_[size_t(std::clamp<int32_t>(index, 0, int32_t(points_.size()) - 1))];
    float* copy = dragPoints_[k];
    copy[0] = p.x;
    copy[1] = p.y;
    copy[2] = p.z;
    toDevice.Apply(copy[0], copy[1], copy[2]);
  }
  feedbackDrawn_ = false;
  dragging_ = true;
  return true;
}

void IVDentalPolyline::DrawRubberBand(IVEngine& engine) {
  CDC* dc = engine.GetDC();
  if (dc == nullptr) return;
  const auto at = [&](int k) {
    return POINT{TruncateSaturated(double(dragPoints_[k][0])),
                 TruncateSaturated(double(dragPoints_[k][1]))};
  };
  // R2_NOT inverts the pixels, so drawing the same lines a second time restores the picture. Each
  // erase must therefore use exactly the coordinates of the draw before it.
  const int32_t previous = dc->SetROP2(R2_NOT);
  const bool before = dragIndex_ > 0;
  const bool after = size_t(dragIndex_) + 1 < points_.size();
  if (before) {
    dc->MoveTo(at(0));
    dc->LineTo(at(1));
  }
  if (after) {
    dc->MoveTo(at(1));
    dc->LineTo(at(2));
  }
  dc->SetROP2(previous);
}

void IVDentalPolyline::LDragMove(IVPar*, IVEngine& engine, uint32_t, float x, float y, float z,
                                 uint32_t) {
  if (!dragging_ || z == -FLT_MAX || !std::isfinite(x) || !std::isfinite(y)) return;
  // The old lines have to go before dragPoints_ changes, or they could no longer be erased.
  if (feedbackDrawn_) DrawRubberBand(engine);
  // Only x and y follow the mouse; the copy keeps the device depth from LButtonDown, which
  // LButtonUp needs to convert the position back.
  dragPoints_[1][0] = x;
  dragPoints_[1][1] = y;
  DrawRubberBand(engine);
  feedbackDrawn_ = true;
}

// points_ needs no restoring, as the drag has changed only the copies.
void IVDentalPolyline::CancelDrag(IVEngine& engine) {
  if (!dragging_) return;
  if (feedbackDrawn_) DrawRubberBand(engine);
  feedbackDrawn_ = false;
  dragging_ = false;
}

// Called after the change is complete, so that receivers of the hint find the new state. A null
// engine sends the hint without one.
void IVDentalPolyline::SendChanged(IVEngine* engine) {
  if (engine != nullptr) {
    MUpdateInfo hint(*engine);
    hint.SetCode(MUpdateInfo::kObjectChanged);
    hint.SetObject(0, this);
    hint.Send();
    return;
  }
  MUpdateInfo hint;
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

void IVDentalPolyline::LButtonUp(IVPar*, IVEngine& engine, uint32_t, float, float, float,
                                 uint32_t part) {
  if (!dragging_) return;
  // Erases the lines while the copies still hold device coordinates; the conversion below
  // overwrites the middle one.
  CancelDrag(engine);
  if (part != kPartVertex || !active || size_t(dragIndex_) >= points_.size()) return;
  float* moved = dragPoints_[1];
  engine.DeviceToObject(moved[0], moved[1], moved[2]);
  // A position that does not convert to finite numbers is dropped, and the vertex stays where it
  // was.
  if (!AllFinite(moved, 3)) return;
  points_[size_t(dragIndex_)] = Point3f(moved[0], moved[1], moved[2]);
  ComputeArcLengths();
  SendChanged(&engine);
}

bool IVDentalPolyline::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  switch (commandId) {
    case kDeleteCommand:
      if (!active) return false;
      AnnounceDeletion(engine);
      return true;
    case kVisibleCommand:
      if (!active) return false;
      visible = !visible;
      SendChanged(&engine);
      return true;
    // The one toggle that works on an inactive curve; with the same test as the others it could
    // never be switched on again.
    case kActiveCommand:
      active = !active;
      SendChanged(&engine);
      return true;
    case kAddPointCommand:
      if (!AddPointAtHit()) return false;
      SendChanged(&engine);
      return true;
    case kResliceCommand:
      return true;
    default:
      return false;
  }
}

bool IVDentalPolyline::IsPopupChecked(uint32_t commandId) const {
  if (commandId == kActiveCommand) return active;
  if (commandId == kVisibleCommand) return visible;
  return false;
}

// --- IVObject ------------------------------------------------------------------------------

void IVDentalPolyline::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY,
                                      float& minZ, float& maxZ) const {
  // A fixed box that does not depend on the points, so an empty curve reports it too.
  minX = minY = minZ = maxZ = 0.0f;
  maxX = maxY = 511.0f;
}

// The string must match the name under which classIVParDentalPolyline is registered above.
MObjectRef IVDentalPolyline::CreatePar() const { return MObjectRef("IVParDentalPolyline"); }

bool IVDentalPolyline::Draw2D(IVEngine& engine, IVPar*, CDC& dc, int) {
  // Nothing to draw in this view still counts as true; a visible curve without points returns
  // false, which also protects the use of device[0] below.
  if (!visible || !ShowsAxialSlice(engine)) return true;
  if (points_.empty()) return false;
  // Must come before the matrix is fetched, so that the points are converted with this object's
  // transform.
  engine.SetTransformForObject(*this, 0);
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  std::vector<POINT> device;
  device.reserve(points_.size());
  for (const Point3f& p : points_) {
    float x = p.x, y = p.y, z = p.z;
    toDevice.Apply(x, y, z);
    device.push_back(POINT{TruncateSaturated(std::round(double(x))),
                           TruncateSaturated(std::round(double(y)))});
  }
  CPen pen(PS_SOLID, 1, active ? RGB(0, 230, 0) : RGB(200, 50, 50));
  const HPEN oldPen = dc.SelectObject(&pen);
  const HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Polyline(device.data(), int32_t(device.size()));
  for (const POINT& p : device) dc.Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
  const COLORREF oldText = dc.SetTextColor(RGB(255, 0, 0));
  const int32_t oldMode = dc.SetBkMode(TRANSPARENT);
  dc.TextOut(device[0].x, device[0].y, GetName().c_str());
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldText);
  // The old pen goes back before `pen` is destroyed at the end of the function; GDI does not
  // delete a pen that is still selected.
  dc.SelectObject(oldPen);
  dc.SelectObject(static_cast<HBRUSH>(oldBrush));
  return true;
}

bool IVDentalPolyline::ApplyTransform(const MTransform& t) {
  // A curve with dependencies is not moved here, yet the answer is true.
  if (GetDependencyCount() != 0) return true;
  for (Point3f& p : points_) t.Apply(p.x, p.y, p.z);
  return true;
}

// --- Registry operations -------------------------------------------------------------------

MDynBase* IVDentalPolyline::CreateNew() const { return Duplicate(*this, classIVDentalPolyline); }

// The base's part comes before the curve's own "DATA", which holds the count and 12 bytes per
// point: 3 points take 4 + 36 = 40 bytes. The settings, `active` and `visible` are not written
// here.
bool IVDentalPolyline::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  uint32_t count = uint32_t(points_.size());
  if (!BeginPart(stream, classIVDentalPolyline, outer) || !IVDependency::WriteData(stream) ||
      !BeginData(stream, classIVDentalPolyline, data) || stream.Write32(&count, 1) != 1)
    return false;
  for (const Point3f& p : points_) {
    float xyz[3] = {p.x, p.y, p.z};
    if (stream.Write32(xyz, 3) != 3) return false;
  }
  return EndPart(stream, data, outer);
}

bool IVDentalPolyline::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVDentalPolyline);
  if (!part.Open()) return false;
  // A flat record has no inner chunks for base and data, so the length and version of the outer
  // chunk apply to the points.
  if (!part.IsNested()) {
    const MChunkHeader& outer = part.GetOuter();
    return part.FindData() &&
           ReadPoints(stream, outer.GetLength(), outer.GetMajor(), outer.GetMinor());
  }
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  // A "DATA" chunk of another major version fails the read; without one the fields stay.
  if (!part.HoldsData()) return true;
  if (!part.FindData()) return false;
  const MChunkHeader& data = part.GetData();
  return ReadPoints(stream, data.GetLength(), data.GetMajor(), data.GetMinor());
}

bool IVDentalPolyline::ReadPoints(MBinaryFile& stream, uint32_t available, uint8_t major,
                                  uint8_t minor) {
  if (major != 1) return false;
  // Another minor version is accepted without reading anything: the points stay as they were.
  if (minor != 2) return true;
  uint32_t count = 0;
  // The test for 4 bytes also keeps `available - 4` below from wrapping around. The product there
  // is 64 bits wide because in 32 bits a count of 357913942 times 12 would wrap to 8 and pass.
  if (available < 4 || stream.Read32(&count, 1) != 1) return false;
  // The count must fit the chunk before anything is allocated for it.
  if (uint64_t(count) * 12 > uint64_t(available) - 4) return false;
  // Points are collected apart from the curve, so a short or non-finite record fails without
  // changing points_.
  std::vector<Point3f> read;
  read.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    float xyz[3];
    if (stream.Read32(xyz, 3) != 3 || !AllFinite(xyz, 3)) return false;
    read.emplace_back(xyz[0], xyz[1], xyz[2]);
  }
  SetPoints(std::move(read));
  return true;
}

// Only an object of exactly the same class is taken, not a derived one. Points and dependent state
// come over; settings, flags and name are not touched here.
bool IVDentalPolyline::TakeStateFrom(MDynBase& read) {
  IVDentalPolyline* other = From(&read);
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  SetPoints(other->points_);
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVDentalPolyline::GetDynClass() const { return &classIVDentalPolyline; }

void* IVDentalPolyline::Cast(const MDynClass* descriptor) {
  // The cast matters because the result travels as void*: From converts it straight back, which is
  // valid only if the address is that of the IVDentalPolyline itself and not of a base.
  return descriptor == &classIVDentalPolyline ? static_cast<IVDentalPolyline*>(this)
                                              : IVDependency::Cast(descriptor);
}

IVDentalPolyline* IVDentalPolyline::From(MDynBase* object) {
  return object != nullptr
             ? static_cast<IVDentalPolyline*>(object->Cast(&classIVDentalPolyline))
             : nullptr;
}

MDynBase* IVParDentalPolyline::Create() { return new (std::nothrow) IVParDentalPolyline; }

MDynBase* IVParDentalPolyline::CreateNew() const {
  return Duplicate(*this, classIVParDentalPolyline);
}

const MDynClass* IVParDentalPolyline::GetDynClass() const { return &classIVParDentalPolyline; }

void* IVParDentalPolyline::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParDentalPolyline ? static_cast<IVParDentalPolyline*>(this)
                                                 : IVPar::Cast(descriptor);
}
