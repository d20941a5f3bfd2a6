/*
 * Owns the heap arrays behind a NURBS curve or surface definition and copies, stores, moves and
 * samples them. A new definition comes in through Take, which CopyFrom and ReadFields call last,
 * once their new arrays are complete, so a failure on the way leaves the old one in place.
 * IsUsable guards the array copies, writing, transforming, sampling and meshing, because only then
 * do the order and count fields describe arrays that are there. Curve and surface follow the same
 * pattern and share the stream and point helpers at the top.
 */
#include "cad/OwnedNurbs.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <memory>
#include <initializer_list>
#include <new>

#include "cad/CadShapes.h"
#include "cad/NurbsLeastSquares.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MTransform.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// Five int32 and two doubles make 36 bytes; the surface's nine int32 and four doubles make 68.
// Both must match what WriteFields puts ahead of the arrays, since ReadFields subtracts them from
// the chunk size.
constexpr uint32_t kCurveHeaderBytes = 5 * 4 + 2 * 8;
constexpr uint32_t kSurfaceHeaderBytes = 9 * 4 + 4 * 8;
constexpr uint64_t kPointBytes = 4 * 8;

// A NURBS of order k needs at least k control points, so order 4 with 3 points is refused. As the
// order is at least 1, a count that passes is positive too, which the conversions to uint64_t
// below depend on: a negative count would become a huge size.
bool OrderFits(int32_t order, int32_t count) {
  return order >= 1 && order <= kMaxNurbsOrder && count >= order;
}

bool WriteInts(MBinaryFile& stream, std::initializer_list<int32_t> values) {
  for (int32_t v : values) {
    if (stream.Write32(&v, 1) != 1) return false;
  }
  return true;
}

bool WriteDoubles(MBinaryFile& stream, const double* values, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    // The local copy keeps the caller's const array from being handed to Write64.
    double v = values[i];
    if (stream.Write64(&v, 1) != 1) return false;
  }
  return true;
}

bool WritePoints(MBinaryFile& stream, const HPoint* points, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    double v[4] = {points[i].x, points[i].y, points[i].z, points[i].w};
    if (stream.Write64(v, 4) != 4) return false;
  }
  return true;
}

bool Finite(const double* values, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// `count` doubles, all finite, into a new array → null on a short read, a value that is not
// finite or no memory.
std::unique_ptr<double[]> ReadKnots(MBinaryFile& stream, uint64_t count) {
  // nothrow turns a failed allocation into null, so a large count from a stream ends as a refused
  // read and not as an exception.
  std::unique_ptr<double[]> knots(new (std::nothrow) double[count]);
  if (knots == nullptr || stream.Read64(knots.get(), int32_t(count)) != int32_t(count) ||
      !Finite(knots.get(), count)) {
    return nullptr;
  }
  return knots;
}

// `count` control points, finite with weights above 0 → null otherwise.
std::unique_ptr<HPoint[]> ReadPoints(MBinaryFile& stream, uint64_t count) {
  std::unique_ptr<HPoint[]> points(new (std::nothrow) HPoint[count]);
  if (points == nullptr) return nullptr;
  for (uint64_t i = 0; i < count; ++i) {
    double v[4];
    if (stream.Read64(v, 4) != 4 || !Finite(v, 4) || !(v[3] > 0.0)) return nullptr;
    points[i] = HPoint{v[0], v[1], v[2], v[3]};
  }
  return points;
}

// The caller owns the copy and must free it with delete[]; null means that memory was short.
template <class T>
T* CopyArray(const T* from, uint64_t count) {
  T* copy = new (std::nothrow) T[count];
  if (copy != nullptr) std::copy(from, from + count, copy);
  return copy;
}

void MovePoints(HPoint* points, uint64_t count, const MTransform& transform) {
  if (points == nullptr) return;
  const float* m = transform.Matrix();
  const float* t = transform.Translation();
  for (uint64_t i = 0; i < count; ++i) {
    HPoint& p = points[i];
    // All three old coordinates are saved first, because each new one is computed from all of
    // them.
    const double x = p.x, y = p.y, z = p.z;
    // The stored coordinates are already multiplied by the weight, so the translation has to be as
    // well. With w = 2, position 3 is stored as 6; moving it by 1 without rotation gives 6 + 2 · 1
    // = 8, and 8 / 2 = 4.
    p.x = m[0] * x + m[1] * y + m[2] * z + p.w * t[0];
    p.y = m[3] * x + m[4] * y + m[5] * z + p.w * t[1];
    p.z = m[6] * x + m[7] * y + m[8] * z + p.w * t[2];
  }
}

// Order plus count is the knot vector's length: order 4 with 10 points has 14 knots. Both are
// widened before the sum, which could overflow int32 for a count near its maximum.
uint64_t CurveKnots(const MNurbsCurve& c) { return uint64_t(c.order) + uint64_t(c.count); }

}  // namespace

// --- Curve -----------------------------------------------------------------------------------

OwnedNurbsCurve::~OwnedNurbsCurve() {
  delete[] curve_.knots;
  delete[] curve_.points;
}

// The arrays must come from new[] and have no other owner. Arrays that are already held survive,
// so a caller can copy Get(), change a scalar field and hand the record back.
void OwnedNurbsCurve::Take(const MNurbsCurve& definition) {
  if (definition.knots != curve_.knots) delete[] curve_.knots;
  if (definition.points != curve_.points) delete[] curve_.points;
  curve_ = definition;
}

bool OwnedNurbsCurve::CopyFrom(const OwnedNurbsCurve& other) {
  // Going on with itself would drop the arrays of a holder that is not usable, as the copy below
  // then carries null pointers.
  if (&other == this) return true;
  MNurbsCurve copy = other.curve_;
  copy.knots = nullptr;
  copy.points = nullptr;
  // For a definition that is not usable only the scalar fields are copied and the arrays stay
  // null, since its counts may not match any array.
  if (other.IsUsable()) {
    std::unique_ptr<double[]> knots(CopyArray(other.curve_.knots, CurveKnots(copy)));
    std::unique_ptr<HPoint[]> points(CopyArray(other.curve_.points, uint64_t(copy.count)));
    // When just one of the two allocations worked, its unique_ptr frees it on this return.
    if (knots == nullptr || points == nullptr) return false;
    copy.knots = knots.release();
    copy.points = points.release();
  }
  Take(copy);
  return true;
}

bool OwnedNurbsCurve::IsUsable() const {
  return curve_.knots != nullptr && curve_.points != nullptr &&
         OrderFits(curve_.order, curve_.count);
}

bool OwnedNurbsCurve::WriteFields(MBinaryFile& stream) const {
  const MNurbsCurve& c = curve_;
  double range[2] = {c.tStart, c.tEnd};
  // The order of this list is the stored format. ReadFields picks the values out by position, so a
  // change here needs the same change there and in kCurveHeaderBytes. A write that fails later
  // leaves the part already written in the stream.
  if (!IsUsable() || !WriteInts(stream, {c.order, c.count, c.reserved0, c.reserved1, c.closure}) ||
      stream.Write64(range, 2) != 2) {
    return false;
  }
  return WriteDoubles(stream, c.knots, CurveKnots(c)) && WritePoints(stream, c.points, c.count);
}

bool OwnedNurbsCurve::ReadFields(MBinaryFile& stream, uint32_t available) {
  // This test also keeps the unsigned subtraction of the header size further down from wrapping
  // round.
  if (available < kCurveHeaderBytes) return false;
  MNurbsCurve read;
  int32_t ints[5];
  double range[2];
  if (stream.Read32(ints, 5) != 5 || stream.Read64(range, 2) != 2 || !Finite(range, 2)) {
    return false;
  }
  read.order = ints[0];
  read.count = ints[1];
  read.reserved0 = ints[2];
  read.reserved1 = ints[3];
  read.closure = ints[4];
  read.tStart = range[0];
  read.tEnd = range[1];
  // Has to come before the sizes are computed, because they convert order and count to unsigned.
  if (!OrderFits(read.order, read.count)) return false;
  const uint64_t knotCount = CurveKnots(read);
  const uint64_t pointCount = uint64_t(read.count);
  // Order 4 with 10 points needs 8 · 14 + 32 · 10 = 432 bytes after the header, so a chunk of 468
  // bytes is just large enough. A larger chunk is accepted and its remaining bytes are not read.
  if (8 * knotCount + kPointBytes * pointCount > available - kCurveHeaderBytes) return false;
  std::unique_ptr<double[]> knots = ReadKnots(stream, knotCount);
  if (knots == nullptr) return false;
  std::unique_ptr<HPoint[]> points = ReadPoints(stream, pointCount);
  if (points == nullptr) return false;
  // No failure can follow from here on, so ownership may pass from the unique_ptrs to the raw
  // pointers that Take adopts.
  read.knots = knots.release();
  read.points = points.release();
  Take(read);
  return true;
}

// Knots and parameter range describe the parametrisation, not the position, so a motion changes
// the control points alone.
void OwnedNurbsCurve::ApplyTransform(const MTransform& transform) {
  if (IsUsable()) MovePoints(curve_.points, uint64_t(curve_.count), transform);
}

// Starting from the empty box lets the first control point set both limits of each axis. With
// weights above 0 the curve lies within the hull of its control points, so the box encloses it but
// can be larger than the curve itself.
void OwnedNurbsCurve::GetBoundingBox(float box[6]) const {
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = FLT_MAX;
    box[2 * i + 1] = -FLT_MAX;
  }
  if (!IsUsable()) return;
  for (int32_t k = 0; k < curve_.count; ++k) {
    const HPoint& p = curve_.points[k];
    const double xyz[3] = {p.x / p.w, p.y / p.w, p.z / p.w};
    for (int i = 0; i < 3; ++i) {
      box[2 * i] = std::min(box[2 * i], static_cast<float>(xyz[i]));
      box[2 * i + 1] = std::max(box[2 * i + 1], static_cast<float>(xyz[i]));
    }
  }
}

// --- Surface ---------------------------------------------------------------------------------

namespace {

uint64_t UKnots(const MNurbsSurface& s) { return uint64_t(s.uOrder) + uint64_t(s.uCount); }
uint64_t VKnots(const MNurbsSurface& s) { return uint64_t(s.vOrder) + uint64_t(s.vCount); }
// Widened before the product: 50000 × 50000 points is 2.5e9, more than an int32 holds.
uint64_t NetPoints(const MNurbsSurface& s) { return uint64_t(s.uCount) * uint64_t(s.vCount); }
bool SurfaceOrdersFit(const MNurbsSurface& s) {
  return OrderFits(s.uOrder, s.uCount) && OrderFits(s.vOrder, s.vCount);
}

}  // namespace

OwnedNurbsSurface::~OwnedNurbsSurface() {
  delete[] surface_.uKnots;
  delete[] surface_.vKnots;
  delete[] surface_.points;
}

// Arrays are compared field by field. An array held as uKnots must therefore not come back as
// vKnots, where it would be freed and still kept, and one array must not serve both fields, or it
// would be freed twice.
void OwnedNurbsSurface::Take(const MNurbsSurface& definition) {
  if (definition.uKnots != surface_.uKnots) delete[] surface_.uKnots;
  if (definition.vKnots != surface_.vKnots) delete[] surface_.vKnots;
  if (definition.points != surface_.points) delete[] surface_.points;
  surface_ = definition;
}

bool OwnedNurbsSurface::CopyFrom(const OwnedNurbsSurface& other) {
  if (&other == this) return true;
  const MNurbsSurface& o = other.surface_;
  MNurbsSurface copy = o;
  copy.uKnots = nullptr;
  copy.vKnots = nullptr;
  copy.points = nullptr;
  if (other.IsUsable()) {
    std::unique_ptr<double[]> uKnots(CopyArray(o.uKnots, UKnots(o)));
    std::unique_ptr<double[]> vKnots(CopyArray(o.vKnots, VKnots(o)));
    std::unique_ptr<HPoint[]> points(CopyArray(o.points, NetPoints(o)));
    // All three allocations are tried before this test; those that worked are freed by their
    // unique_ptrs.
    if (uKnots == nullptr || vKnots == nullptr || points == nullptr) return false;
    copy.uKnots = uKnots.release();
    copy.vKnots = vKnots.release();
    copy.points = points.release();
  }
  Take(copy);
  return true;
}

bool OwnedNurbsSurface::IsUsable() const {
  return surface_.uKnots != nullptr && surface_.vKnots != nullptr && surface_.points != nullptr &&
         SurfaceOrdersFit(surface_);
}

// The pointers in the net stay good only until the next Take, CopyFrom or ReadFields, or the end
// of this holder.
NurbsSurfaceNet OwnedNurbsSurface::GetNet() const {
  NurbsSurfaceNet net;
  net.uOrder = surface_.uOrder;
  net.vOrder = surface_.vOrder;
  net.uCount = surface_.uCount;
  net.vCount = surface_.vCount;
  net.uKnots = surface_.uKnots;
  net.vKnots = surface_.vKnots;
  net.points = surface_.points;
  return net;
}

bool OwnedNurbsSurface::WriteFields(MBinaryFile& stream) const {
  const MNurbsSurface& s = surface_;
  double ranges[4] = {s.uStart, s.uEnd, s.vStart, s.vEnd};
  if (!IsUsable() || !WriteInts(stream, {s.uOrder, s.uCount, s.vOrder, s.vCount, s.reserved0, s.uReserved,
                          s.vReserved, s.uClosure, s.vClosure}) ||
      stream.Write64(ranges, 4) != 4) {
    return false;
  }
  return WriteDoubles(stream, s.uKnots, UKnots(s)) && WriteDoubles(stream, s.vKnots, VKnots(s)) &&
         WritePoints(stream, s.points, NetPoints(s));
}

bool OwnedNurbsSurface::ReadFields(MBinaryFile& stream, uint32_t available) {
  if (available < kSurfaceHeaderBytes) return false;
  int32_t ints[9];
  double ranges[4];
  if (stream.Read32(ints, 9) != 9 || stream.Read64(ranges, 4) != 4 || !Finite(ranges, 4)) {
    return false;
  }
  MNurbsSurface read;
  // Order and count alternate by direction here, in the sequence WriteFields lists them.
  read.uOrder = ints[0];
  read.uCount = ints[1];
  read.vOrder = ints[2];
  read.vCount = ints[3];
  read.reserved0 = ints[4];
  read.uReserved = ints[5];
  read.vReserved = ints[6];
  read.uClosure = ints[7];
  read.vClosure = ints[8];
  read.uStart = ranges[0];
  read.uEnd = ranges[1];
  read.vStart = ranges[2];
  read.vEnd = ranges[3];
  if (!SurfaceOrdersFit(read)) return false;
  const uint64_t bytes = 8 * (UKnots(read) + VKnots(read)) + kPointBytes * NetPoints(read);
  if (bytes > available - kSurfaceHeaderBytes) return false;
  std::unique_ptr<double[]> uKnots = ReadKnots(stream, UKnots(read));
  if (uKnots == nullptr) return false;
  std::unique_ptr<double[]> vKnots = ReadKnots(stream, VKnots(read));
  if (vKnots == nullptr) return false;
  std::unique_ptr<HPoint[]> points = ReadPoints(stream, NetPoints(read));
  if (points == nullptr) return false;
  read.uKnots = uKnots.release();
  read.vKnots = vKnots.release();
  read.points = points.release();
  Take(read);
  return true;
}

void OwnedNurbsSurface::ApplyTransform(const MTransform& transform) {
  if (IsUsable()) MovePoints(surface_.points, NetPoints(surface_), transform);
}

// --- Sampling --------------------------------------------------------------------------------

bool OwnedNurbsCurve::Sample(MBuffer<float>& xyz) const {
  constexpr int kSamples = 100;
  // 1 / 99, so that sample 0 is at t = 0 and sample 99 at the end, t = 1.
  constexpr double kStep = 0.010101010101010102;
  if (!IsUsable()) return false;
  if (!xyz.Alloc(3 * kSamples)) return false;
  float* p = xyz.GetData();
  int i = 0;
  for (; i < kSamples; ++i) {
    double point[3];
    const int32_t status = NurbsCurvePoint(curve_.order, curve_.count, curve_.knots,
                                           curve_.points, double(i) * kStep, point);
    if (status != 0) {
      ReportNurbsFitStatus(status);
      break;
    }
    for (int k = 0; k < 3; ++k) p[3 * i + k] = static_cast<float>(point[k]);
  }
  // i now counts the good points. With none there is nothing to repeat, and the padding below
  // would read ahead of the buffer.
  if (i == 0) {
    xyz.Free();
    return true;
  }
  // If evaluation stops at i = 40, points 40 to 99 become copies of point 39, so the polyline
  // keeps its fixed length and simply ends there.
  for (int j = i; j < kSamples; ++j) std::copy(p + 3 * (i - 1), p + 3 * i, p + 3 * j);
  return true;
}

bool OwnedNurbsSurface::BuildMesh(MTriangleMesh& mesh) const {
  constexpr int kU = 26;
  constexpr int kV = 50;
  constexpr int kSamples = kU + 2;
  constexpr double kDu = 1.0 / (kU + 0.5);
  constexpr double kDv = 1.0 / kV;
  mesh.Clear();
  if (!IsUsable()) return false;
  const NurbsSurfaceNet net = GetNet();
  // Every line shares its v, and the lines of one parity their u values: their bases are made
  // once (the arrays of a usable definition can be evaluated).
  NurbsSurfaceBasis columns[2][kSamples];
  for (int parity = 0; parity < 2; ++parity) {
    for (int k = 0; k < kSamples; ++k) {
      // With kDu = 1 / 26.5, the half line runs 0, 0.019, 0.057 and so on up to 0.962 at k = 26;
      // the full line runs 0, 0.038, 0.075 up to 0.981.
      double u = parity == 0 ? (k == 0 ? 0.0 : (k - 0.5) * kDu) : k * kDu;
      // The last sample is put exactly on the edge. On the full line the formula would give 27 /
      // 26.5, which lies beyond the parameter range.
      if (k == kSamples - 1) u = 1.0;
      const bool made = NurbsSurfaceUBasis(net, u, columns[parity][k]);
      assert(made);
      (void)made;
    }
  }
  // The vertices of line j: the half line for even j, the full line for odd j.
  auto line = [&](int j, MVertex* out[kSamples], int32_t& status) {
    NurbsSurfaceBasis row;
    const bool made = NurbsSurfaceVBasis(net, j * kDv, row);
    assert(made);
    (void)made;
    for (int k = 0; k < kSamples; ++k) {
      double p[3];
      status = NurbsSurfacePointFromBases(net, columns[j % 2][k], row, p);
      if (status != 0) return false;
      int32_t units[3];
      for (int c = 0; c < 3; ++c) {
        // Written as a negated comparison so that NaN is refused too. The limit keeps the product
        // below in int32 range: 214748 · 10000 = 2147480000, under 2147483647.
        if (!(std::fabs(p[c]) <= kMaxMeshMillimetres)) {
          // A false return with status 0 tells stop() that this was no evaluation error, so the
          // mesh is emptied.
          status = 0;
          return false;
        }
        // The cast cuts toward zero: 1.23456 mm becomes 12345 units.
        units[c] = static_cast<int32_t>(p[c] * kMeshUnitsPerMm);
      }
      out[k] = mesh.AddVertex(units);
      if (out[k] == nullptr) return false;
    }
    return true;
  };
  MVertex* lower[kSamples];
  MVertex* upper[kSamples];
  int32_t status = 0;
  // Shared exit for a failed line: status decides whether the strips made so far are kept or
  // cleared.
  auto stop = [&]() {
    if (status != 0) {
      ReportNurbsFitStatus(status);
    } else {
      mesh.Clear();
    }
    return false;
  };
  if (!line(0, lower, status)) return stop();
  for (int j = 0; j < kV; ++j) {
    if (!line(j + 1, upper, status)) return stop();
    // Even bands: the half line below, the full line above; odd bands mirrored.
    MVertex** half = j % 2 == 0 ? lower : upper;
    MVertex** full = j % 2 == 0 ? upper : lower;
    auto add = [&](MVertex* a, MVertex* b, MVertex* c) {
      // In odd bands the half line is on top, which mirrors the strip and would flip its
      // triangles. Reversing the vertex order keeps the same side facing out across the whole
      // surface.
      if (j % 2 == 0) {
        mesh.AddTriangle(a, b, c);
      } else {
        mesh.AddTriangle(c, b, a);
      }
    };
    // Both lines start at u = 0, so a single triangle opens the strip. The loop adds two for each
    // k and one more closes at u = 1: 1 + 2 · 26 + 1 = 54.
    add(half[0], full[0], half[1]);
    for (int k = 1; k <= kU; ++k) {
      add(full[k - 1], full[k], half[k]);
      add(half[k], full[k], half[k + 1]);
    }
    add(full[kU], full[kU + 1], half[kU + 1]);
    // The upper line becomes the lower one of the next band, so neighbouring strips share the same
    // vertices and the line is evaluated once.
    std::copy(upper, upper + kSamples, lower);
  }
  if (!mesh.FinishNormalsAndTopology(30.0f)) {
    mesh.Clear();
    return false;
  }
  return true;
}
