// The records of the CAD objects ("CYL", "SPHERE", "PLANE", "CONE", "LINE", "CIRCLE", "FFCURV",
// "FFSURF") read through the class registry, as a project's object files are: every top-level
// record of the input in turn. A record read is written again and read back into a new object,
// whose read must succeed; its shape's fields must be finite, a NURBS definition read must be
// usable with positive weights, and a circle and a curve are sampled, a surface tessellated.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PolylineSeeds.h"

namespace {

using vx::fuzz::kLittleEndian;
constexpr int kMaxRecords = 16;

std::string Written(MDynBase& object) {
  return vx::fuzz::WrittenRecord([&](MMemFile& file) { return object.WriteTo(file); });
}

void ExpectFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) std::abort();
  }
}

// The shape is finite → true for a CAD primitive.
bool CheckShape(MDynBase* object) {
  if (IVCylinder* c = IVCylinder::From(object)) {
    ExpectFinite(c->GetShape().point1, 3);
    ExpectFinite(c->GetShape().point2, 3);
    ExpectFinite(&c->GetShape().radius, 1);
  } else if (IVSphere* s = IVSphere::From(object)) {
    ExpectFinite(s->GetShape().centre, 3);
    ExpectFinite(&s->GetShape().radius, 1);
  } else if (IVPlane* p = IVPlane::From(object)) {
    ExpectFinite(p->GetShape().point, 3);
    ExpectFinite(p->GetShape().normal, 3);
  } else if (IVLine* l = IVLine::From(object)) {
    ExpectFinite(l->GetShape().start, 3);
    ExpectFinite(l->GetShape().end, 3);
  } else if (IVCone* k = IVCone::From(object)) {
    ExpectFinite(k->GetShape().point1, 3);
    ExpectFinite(&k->GetShape().radius2, 1);
  } else if (IVCircle* c = IVCircle::From(object)) {
    ExpectFinite(c->GetShape().centre, 3);
    ExpectFinite(&c->GetShape().radius, 1);
    ExpectFinite(c->points.GetData(), int(c->points.GetCount()));
    c->Rebuild(0.01f);
    if (c->GetPointCount() > CircleShape::kMaxSamples) std::abort();
  } else if (IVNurbsCurve* n = IVNurbsCurve::From(object)) {
    const MNurbsCurve& d = n->GetNurbs().Get();
    if (d.knots != nullptr && !n->GetNurbs().IsUsable()) std::abort();
    for (int32_t i = 0; d.points != nullptr && i < d.count; ++i) {
      if (!(d.points[i].w > 0.0)) std::abort();
    }
    n->Rebuild(0.01f);
  } else if (IVNurbsSurface* f = IVNurbsSurface::From(object)) {
    if (f->GetNurbs().Get().points != nullptr && !f->GetNurbs().IsUsable()) std::abort();
    f->RebuildMesh(0.1f);
  } else {
    return false;
  }
  return true;
}

// Written again and read back into a fresh object of the same class: the read succeeds.
void CheckRecord(MDynBase* object) {
  const std::string first = Written(*object);
  MObjectRef again(object->GetDynClass());
  if (again.GetObject() == nullptr) std::abort();
  MMemFile stream;
  if (!stream.OpenRead(int32_t(first.size()),
                       reinterpret_cast<uint8_t*>(const_cast<char*>(first.data()))))
    std::abort();
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!again.GetObject()->Read(stream)) std::abort();
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  IVCylinder cylinder;
  cylinder.GetShape().point2[2] = 10;
  cylinder.GetShape().radius = 2;
  IVSphere sphere;
  sphere.GetShape().centre[1] = -4;
  sphere.GetShape().radius = 7;
  IVPlane plane;
  plane.GetShape().point[0] = 3;
  plane.GetShape().normal[2] = 1;
  IVLine line;
  line.GetShape().end[1] = 6;
  line.Rebuild(0.01f);
  IVCircle circle;
  circle.GetShape().normal[2] = 1;
  circle.GetShape().radius = 4;
  circle.Rebuild(1.0f);
  IVNurbsCurve curve;
  MNurbsCurve c;
  c.order = 3;
  c.count = 4;
  c.knots = new double[7];
  int32_t status = 0;
  MakeKnotVector(c.knots, c.order, c.count, c.tStart, c.tEnd, 0, status);
  c.points = new HPoint[4]{{0, 0, 0, 1}, {2, 4, 0, 2}, {6, 0, 0, 1}, {8, 3, 1, 1}};
  curve.SetDefinition(c);
  IVNurbsSurface surface;
  MNurbsSurface s;
  s.uClosure = 0;
  s.uKnots = new double[4];
  s.vKnots = new double[4];
  MakeKnotVector(s.uKnots, 2, 2, s.uStart, s.uEnd, 0, status);
  MakeKnotVector(s.vKnots, 2, 2, s.vStart, s.vEnd, 0, status);
  s.points = new HPoint[4]{{0, 0, 0, 1}, {0, 5, 0, 1}, {5, 0, 1, 1}, {5, 5, 0, 1}};
  surface.SetDefinition(s);
  IVCone cone;
  cone.GetShape().point2[0] = 5;
  cone.GetShape().radius1 = 1;
  cone.GetShape().radius2 = 3;
  std::string all(12, '\0');
  all.replace(0, 6, MChunkHeader::kMarkerId);
  all[6] = 2;
  all[7] = 1;
  int i = 0;
  for (MDynBase* object : {static_cast<MDynBase*>(&cylinder), static_cast<MDynBase*>(&sphere),
                           static_cast<MDynBase*>(&plane), static_cast<MDynBase*>(&cone),
                           static_cast<MDynBase*>(&line), static_cast<MDynBase*>(&circle),
                           static_cast<MDynBase*>(&curve), static_cast<MDynBase*>(&surface)}) {
    const std::string record = Written(*object);
    seeds.Add("record" + std::to_string(i++) + ".miv", all + record);
    all += record;
  }
  seeds.Add("all.miv", all);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    if (object.ReadObject(stream)) {
      if (CheckShape(object.GetObject())) CheckRecord(object.GetObject());
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
