#include "surface/polylines/MSetPolyLine2D.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Point3.h"
#include "imaging/ContourAlignment.h"
#include "objects/IVEngine.h"
#include "platform/gdi/CDC.h"
#include "surface/polylines/IVParSetPolyline2D.h"

MDynClass MSetPolyLine2D::classMSetPolyLine2D =
    MDynClass::Register("MSetPolyLine2D", &MSetPolyLine2D::Create, "IVObject");

namespace {

// A point of the slice carried by a transform.
Point3f Mapped(const MTransform& t, const Point2i& p, int32_t z) {
  float x = float(p.x), y = float(p.y), h = float(z);
  t.Apply(x, y, h);
  return Point3f(x, y, h);
}

}  // namespace

MDynBase* MSetPolyLine2D::Create() { return new (std::nothrow) MSetPolyLine2D; }

// --- Polylines --------------------------------------------------------------------------------

MPointBlockList& MSetPolyLine2D::GetPolyline(uint32_t index) {
  assert(index < polylines_.GetCount());
  return *polylines_.GetAt(index);
}

const MPointBlockList& MSetPolyLine2D::GetPolyline(uint32_t index) const {
  assert(index < polylines_.GetCount());
  return *polylines_.GetAt(index);
}

bool MSetPolyLine2D::AddPolyline(const MPointBlockList& polyline) {
  MPointBlockList shared = polyline;
  MPointBlock* block = shared.Get();
  if (block == nullptr || !polylines_.Insert(shared, 0, kGrowBy)) return false;
  Widen(*block);
  if (z == MPointBlock::kUnsetHeight) z = block->z;
  return true;
}

bool MSetPolyLine2D::AddPolylineCopy(const MPointBlockList& polyline) {
  MPointBlockList source = polyline;
  MPointBlockList copy;
  if (source.Get() == nullptr || !copy.Create() || !copy.Get()->Assign(*source.Get()) ||
      !polylines_.Insert(copy, 0, kGrowBy))
    return false;
  Widen(*copy.Get());
  return true;
}

bool MSetPolyLine2D::AppendShared(const MSetPolyLine2D& other) {
  if (&other == this) return false;
  const uint32_t n = other.polylines_.GetCount();
  if (polylines_.GetCapacity() < polylines_.GetCount() + n &&
      !polylines_.Resize(polylines_.GetCount() + n))
    return false;
  for (uint32_t i = 0; i < n; ++i)
    if (!polylines_.Insert(*other.polylines_.GetAt(i), 0, kGrowBy)) return false;
  z = other.z;
  minX = other.minX;
  maxX = other.maxX;
  minY = other.minY;
  maxY = other.maxY;
  return true;
}

bool MSetPolyLine2D::ContainsPolyline(const MPointBlockList& polyline) const {
  if (polyline.GetPtr() == nullptr) return false;
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i)
    if (polylines_.GetAt(i)->IsSame(polyline)) return true;
  return false;
}

void MSetPolyLine2D::RemovePolyline(uint32_t index) {
  assert(index < polylines_.GetCount());
  polylines_.RemoveAt(index, kShrinkAt);
}

bool MSetPolyLine2D::CopyFrom(const MSetPolyLine2D& other) {
  if (&other == this) return true;
  const uint32_t n = other.polylines_.GetCount();
  bool complete = polylines_.SetSize(n);
  for (uint32_t i = 0; complete && i < polylines_.GetCount(); ++i) {
    MPointBlockList source = *other.polylines_.GetAt(i);
    MPointBlockList& target = *polylines_.GetAt(i);
    complete = source.Get() != nullptr && target.Create() && target.Get()->Assign(*source.Get());
  }
  z = other.z;
  minX = other.minX;
  maxX = other.maxX;
  minY = other.minY;
  maxY = other.maxY;
  return complete;
}

float MSetPolyLine2D::FindBestMatch(int32_t& index, const MPointBlock& reference) const {
  index = -1;
  float best = 3.4028235e38f;
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i) {
    const MShared<MPointBlock>* body = polylines_.GetAt(i)->GetPtr();
    if (body == nullptr || !body->GetPayload().closed) continue;
    const MPointBlock& candidate = body->GetPayload();
    int32_t shift = 0;
    const float d = FindBestShift(reference.GetPoints(), candidate.GetPoints(),
                                  int32_t(reference.GetDistinctCount()),
                                  int32_t(candidate.GetDistinctCount()), shift);
    if (d <= best) {
      best = d;
      index = int32_t(i);
    }
  }
  return best;
}

const MPointBlockList& MSetPolyLine2D::EmptyPolyline() {
  static const MPointBlockList empty = [] {
    MPointBlockList made;
    made.Create();
    return made;
  }();
  return empty;
}

// --- Height and box ---------------------------------------------------------------------------

void MSetPolyLine2D::UpdateBox() {
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i) {
    if (MPointBlock* block = polylines_.GetAt(i)->Get()) {
      block->UpdateBox();
      Widen(*block);
    }
  }
}

void MSetPolyLine2D::MergeBoxes() {
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i)
    if (const MPointBlock* block = polylines_.GetAt(i)->Get()) Widen(*block);
}

void MSetPolyLine2D::GetBox3D(float& outMinX, float& outMinY, float& outMinZ, float& outMaxX,
                              float& outMaxY, float& outMaxZ) const {
  outMinX = float(minX);
  outMinY = float(minY);
  outMaxX = float(maxX);
  outMaxY = float(maxY);
  const bool any = polylines_.GetCount() != 0;
  outMinZ = any ? float(z) : 2147483648.0f;
  outMaxZ = any ? float(z) : -2147483648.0f;
}

// --- Records ----------------------------------------------------------------------------------

bool MSetPolyLine2D::ReadRecord(MBinaryFile& file, uint32_t& left) {
  uint32_t count = 0;
  int32_t head[5];
  if (left < kSliceRecordSize || file.Read32(&count, 1) != 1 || file.Read32(head, 5) != 5)
    return false;
  left -= kSliceRecordSize;
  if (count > left / kPolylineRecordSize) return false;
  const uint32_t total = polylines_.GetCount() + count;
  if (polylines_.GetCapacity() < total && !polylines_.Resize(total)) return false;
  z = count == 0 ? MPointBlock::kUnsetHeight : head[0];
  minX = head[1];
  maxX = head[2];
  minY = head[3];
  maxY = head[4];
  for (uint32_t i = 0; i < count; ++i) {
    int32_t height = 0;
    uint8_t closed = 0;
    int32_t box[4];
    int32_t points = 0;
    if (left < kPolylineRecordSize || file.Read32(&height, 1) != 1 || file.Read8(&closed, 1) != 1 ||
        file.Read32(box, 4) != 4 || file.Read32(&points, 1) != 1)
      return false;
    left -= kPolylineRecordSize;
    if (points < 0 || uint32_t(points) > left / kPointSize) return false;
    MPointBlockList polyline;
    MPointBlock* block = polyline.Get();
    if (block == nullptr) return false;
    if (points > 0) {
      auto* memory = static_cast<Point2i*>(std::calloc(size_t(points), sizeof(Point2i)));
      if (memory == nullptr) return false;
      block->Attach(memory, uint32_t(points), z);
      if (file.Read32(&block->GetPoints()[0].x, 2 * points) != 2 * points) return false;
      left -= uint32_t(points) * kPointSize;
    }
    // The stored state holds, not what the points would say.
    block->z = z;
    block->closed = closed;
    block->minX = box[0];
    block->maxX = box[1];
    block->minY = box[2];
    block->maxY = box[3];
    if (!polylines_.Insert(polyline, 0, kGrowBy)) return false;
    Widen(*block);
  }
  MergeBoxes();
  return true;
}

bool MSetPolyLine2D::WriteRecord(MBinaryFile& file) {
  uint32_t count = polylines_.GetCount();
  int32_t head[5] = {z, minX, maxX, minY, maxY};
  if (file.Write32(&count, 1) != 1 || file.Write32(head, 5) != 5) return false;
  for (uint32_t i = 0; i < count; ++i) {
    MPointBlock* block = polylines_.GetAt(i)->Get();
    if (block == nullptr) return false;
    int32_t fields[5] = {block->z, block->minX, block->maxX, block->minY, block->maxY};
    int32_t points = int32_t(block->GetCount());
    if (file.Write32(&fields[0], 1) != 1 || file.Write8(&block->closed, 1) != 1 ||
        file.Write32(&fields[1], 4) != 4 || file.Write32(&points, 1) != 1)
      return false;
    if (points > 0 && file.Write32(&block->GetPoints()[0].x, 2 * points) != 2 * points)
      return false;
  }
  return true;
}

// --- Drawing ----------------------------------------------------------------------------------

bool MSetPolyLine2D::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int) {
  const IVParSetPolyline2D* slab = IVParSetPolyline2D::From(record);
  if (slab == nullptr || polylines_.GetCount() == 0) return true;
  const float clip = slab->point[2];
  if (!std::isfinite(clip)) return true;
  const int64_t shown = TruncateSaturated(double(clip));
  const double distance = std::fabs(double(int64_t(z) - shown));
  // A slice exactly at the slab's edge is drawn.
  if (!(distance <= 5000.0 * double(slab->thickness))) return true;
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i) {
    const MPointBlock* block = polylines_.GetAt(i)->Get();
    if (block == nullptr) continue;
    // A point without a place on the device breaks the path; the next one starts it again.
    bool drawing = false;
    for (uint32_t k = 0; k < block->GetCount(); ++k) {
      const Point3f p = Mapped(toDevice, block->GetPoints()[k], z);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        drawing = false;
        continue;
      }
      const int32_t x = TruncateSaturated(p.x);
      const int32_t y = TruncateSaturated(p.y);
      if (drawing)
        dc.LineTo(x, y);
      else
        dc.MoveTo(x, y);
      drawing = true;
    }
  }
  return true;
}

bool MSetPolyLine2D::IsInView(IVEngine& engine) const {
  const MTransform toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  const Point2i corners[4] = {{minX, minY}, {maxX, minY}, {minX, maxY}, {maxX, maxY}};
  float lowX = 0, highX = 0, lowY = 0, highY = 0;
  for (int k = 0; k < 4; ++k) {
    const Point3f p = Mapped(toDevice, corners[k], z);
    if (k == 0 || p.x < lowX) lowX = p.x;
    if (k == 0 || p.x > highX) highX = p.x;
    if (k == 0 || p.y < lowY) lowY = p.y;
    if (k == 0 || p.y > highY) highY = p.y;
  }
  int32_t left, top, right, bottom;
  engine.GetFrameRect(left, top, right, bottom);
  return float(left)<highX&& float(right)> lowX && float(top)<highY&& float(bottom)> lowY;
}

bool MSetPolyLine2D::Draw3DSegments(IVEngine& engine, bool closing) {
  if (polylines_.GetCount() == 0 || !IsInView(engine)) return true;
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i) {
    const MPointBlock* block = polylines_.GetAt(i)->Get();
    if (block == nullptr || block->GetCount() == 0) continue;
    const Point2i* points = block->GetPoints();
    Point3f start = Mapped(toDevice, points[0], z);
    for (uint32_t k = 1; k < block->GetCount(); ++k) {
      const Point3f end = Mapped(toDevice, points[k], z);
      engine.DrawLine(start, end);
      start = end;
    }
    if (closing && block->closed) engine.DrawLine(start, start);
  }
  return true;
}

bool MSetPolyLine2D::Draw3D(IVEngine& engine, IVPar*) { return Draw3DSegments(engine, false); }

bool MSetPolyLine2D::Draw3DWithClosing(IVEngine& engine) { return Draw3DSegments(engine, true); }

bool MSetPolyLine2D::ApplyTransform(const MTransform& t) {
  const float* m = t.Matrix();
  const float* shift = t.Translation();
  for (uint32_t i = 0; i < polylines_.GetCount(); ++i) {
    MPointBlock* block = polylines_.GetAt(i)->Get();
    if (block == nullptr) continue;
    Point2i* points = block->GetPoints();
    for (uint32_t k = 0; k < block->GetCount(); ++k) {
      const double x = points[k].x, y = points[k].y;
      points[k].x = TruncateSaturated(double(m[0]) * x + double(m[1]) * y + double(shift[0]));
      points[k].y = TruncateSaturated(double(m[3]) * x + double(m[4]) * y + double(shift[1]));
    }
  }
  return true;
}

// --- Registry operations ----------------------------------------------------------------------

MDynBase* MSetPolyLine2D::CreateNew() const {
  return CreateFilledCopy<MSetPolyLine2D>(&classMSetPolyLine2D, [this](MSetPolyLine2D& copy) {
    static_cast<IVObject&>(copy) = *this;
    copy.CopyFrom(*this);
  });
}

const MDynClass* MSetPolyLine2D::GetDynClass() const { return &classMSetPolyLine2D; }

void* MSetPolyLine2D::Cast(const MDynClass* descriptor) {
  return descriptor == &classMSetPolyLine2D ? static_cast<MSetPolyLine2D*>(this)
                                            : IVObject::Cast(descriptor);
}

MSetPolyLine2D* MSetPolyLine2D::From(MDynBase* object) {
  return object != nullptr ? static_cast<MSetPolyLine2D*>(object->Cast(&classMSetPolyLine2D))
                           : nullptr;
}
