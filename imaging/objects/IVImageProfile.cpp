#include "imaging/objects/IVImageProfile.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/Geometry3D.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Point3.h"
#include "imaging/MRasterIterator.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/ObjectCursor.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "objects/IVScene.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

MDynClass IVImageProfile::classIVImageProfile =
    MDynClass::Register("IVImageProfile", &IVImageProfile::Create, "IVObjectMouse");

MDynBase* IVImageProfile::Create() { return new (std::nothrow) IVImageProfile; }

IVImageProfile::IVImageProfile() : IVObject(kPassDirect) {}

IVImageProfile::IVImageProfile(const IVImageProfile& other)
    : IVObject(other), IVObjectMouse(other) {
  *this = other;
}

IVImageProfile& IVImageProfile::operator=(const IVImageProfile& other) {
  if (this == &other) return *this;
  IVObjectMouse::operator=(other);
  orientation = other.orientation;
  minimum_ = other.minimum_;
  maximum_ = other.maximum_;
  samples_.Copy(other.samples_);
  std::memcpy(first_, other.first_, sizeof first_);
  std::memcpy(second_, other.second_, sizeof second_);
  std::memcpy(start_, other.start_, sizeof start_);
  std::memcpy(end_, other.end_, sizeof end_);
  return *this;
}

void IVImageProfile::Set(const float first[3], const float second[3], const int16_t start[2],
                         const int16_t end[2]) {
  std::memcpy(first_, first, sizeof first_);
  std::memcpy(second_, second, sizeof second_);
  std::memcpy(start_, start, sizeof start_);
  std::memcpy(end_, end, sizeof end_);
}

bool IVImageProfile::ComputeProfile(const MRasterIterator& image,
                                    MHandle<MGreyWindowTable> greyTable) {
  minimum_ = 0xFFFF;
  maximum_ = 0;
  samples_.Free();
  const MGreyWindow12* table = greyTable.Get();
  if (table == nullptr || !samples_.Resize(kSampleCount)) return false;
  const double stepX = (double(second_[0]) - first_[0]) / 511.0;
  const double stepY = (double(second_[1]) - first_[1]) / 511.0;
  const uint32_t width = image.GetSize(0), height = image.GetSize(1);
  for (uint32_t i = 0; i < kSampleCount; ++i) {
    const int32_t x = TruncateSaturated(first_[0] + double(i) * stepX);
    const int32_t y = TruncateSaturated(first_[1] + double(i) * stepY);
    uint16_t sample = kOutside;
    if (image.GetCurrent() != nullptr && uint32_t(x) < width && uint32_t(y) < height) {
      sample = table->GreyOf(*image.ElementAddress(uint32_t(x), uint32_t(y)));
      if (sample < minimum_) minimum_ = sample;
      if (sample > maximum_) maximum_ = sample;
    }
    samples_.InsertAt(sample, samples_.GetCount(), 20);
  }
  return true;
}

bool IVImageProfile::ShownOn(IVEngine& engine) const {
  const IVScene* scene = engine.GetScene();
  const IVParImageSeg3D* shown =
      scene != nullptr ? IVParImageSeg3D::From(scene->GetCurrentPar()) : nullptr;
  return shown != nullptr && int32_t(shown->orientationType) == orientation;
}

bool IVImageProfile::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int) {
  if (record == nullptr || !engine.SetDrawParameters(*record, 0)) return false;
  if (!ShownOn(engine)) return true;
  const MTransform& toFrame = engine.GetViewTransform(IVEngine::kObjectToFrame);
  for (const float* p : {first_, second_}) {
    float x = p[0], y = p[1], z = p[2];
    toFrame.Apply(x, y, z);
    const float depth = engine.GetDepthAt(TruncateSaturated(x), TruncateSaturated(y));
    if (!(std::fabs(double(z) - double(depth)) < 0.1)) return true;
  }
  const IVParBaseLine* line = IVParBaseLine::From(record);
  const COLORREF colour = line != nullptr ? line->color.GetColorRef() : RGB(255, 0, 0);
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  const POINT a = DevicePoint(toDevice, first_[0], first_[1], first_[2], 0);
  const POINT b = DevicePoint(toDevice, second_[0], second_[1], second_[2], 0);
  CPen pen(PS_SOLID, 0, colour);
  CBrush brush(colour);
  const HPEN oldPen = dc.SelectObject(&pen);
  const HBRUSH oldBrush = dc.SelectObject(&brush);
  dc.MoveTo(a);
  dc.LineTo(b);

  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  const double kPi = 3.14159265358979323846;
  const double phi = dx == 0.0 ? kPi / 2 : std::atan(dy / dx);
  POINT head[3] = {b, b, b};
  for (int k = 0; k < 2; ++k) {
    const double angle = phi + (k == 0 ? -kPi / 8 : kPi / 8);
    double lx = 10.0 * std::cos(angle), ly = 10.0 * std::sin(angle);
    if (dx < 0.0) lx = -lx, ly = -ly;
    if (dx == 0.0 && dy < 0.0) ly = -ly;
    head[k + 1].x = TruncateSaturated(double(b.x) + lx);
    head[k + 1].y = TruncateSaturated(double(b.y) + ly);
  }
  dc.Ellipse(a.x - 4, a.y - 4, a.x + 4, a.y + 4);
  dc.Polygon(head, 3);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  return true;
}

bool IVImageProfile::ApplyTransform(const MTransform& t) {
  t.Apply(first_[0], first_[1], first_[2]);
  t.Apply(second_[0], second_[1], second_[2]);
  return true;
}

bool IVImageProfile::AppendPopupMenu(IVPar*, CMenu&, uint32_t part) { return part != 0; }

uint32_t IVImageProfile::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (!ShownOn(engine)) return 0;
  engine.GetViewTransform(IVEngine::kObjectToDevice).ApplyInverse(x, y, z);
  const Point3f a{first_[0], first_[1], first_[2]};
  const Point3f b{second_[0], second_[1], second_[2]};
  return IsPointNearSegment(a, b, Point3f{x, y, z}, 1.0f) ? 1 : 0;
}

void IVImageProfile::SetCursor(IVPar*, IVEngine&, float, float, float, uint32_t part) {
  if (part != 0) object_cursor::Show(object_cursor::kCross);
}

MDynBase* IVImageProfile::CreateNew() const { return CopyObject(*this, classIVImageProfile); }

const MDynClass* IVImageProfile::GetDynClass() const { return &classIVImageProfile; }

void* IVImageProfile::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVImageProfile ? this : IVObjectMouse::Cast(descriptor);
}

IVImageProfile* IVImageProfile::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVImageProfile*>(object->Cast(&classIVImageProfile))
                           : nullptr;
}
