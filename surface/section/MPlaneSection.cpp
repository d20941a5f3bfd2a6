#include "surface/section/MPlaneSection.h"

#include <cmath>
#include <utility>

#include "surface/mesh/HashSet.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MVertex.h"

namespace {

// The sides kept in MVertex::mark, and the visited mark kept in MTriangle::work[0].
constexpr uint8_t kSideA = 1;
constexpr uint8_t kSideB = 2;
constexpr uint8_t kVisited = 1;

bool IsVisited(const MTriangle& t) { return t.work[0] == kVisited; }

// The triangle not yet visited among those incident to a in which b follows a, and its third
// vertex; null when there is none or more than one.
MTriangle* Across(const MVertex* a, const MVertex* b, MVertex*& w) {
  MTriangle* found = nullptr;
  for (uint16_t k = 0; k < a->count; ++k) {
    MTriangle* t = a->TriangleAt(k);
    if (IsVisited(*t)) continue;
    const int i = t->IndexOfVertex(a);
    if (i < 0 || t->vertex[(i + 1) % 3] != b) continue;
    if (found != nullptr) return nullptr;
    found = t;
    w = t->vertex[(i + 2) % 3];
  }
  return found;
}

}  // namespace

void MPlaneSection::SetPlane(float nx, float ny, float nz, float px, float py, float pz) {
  plane_[0] = nx;
  plane_[1] = ny;
  plane_[2] = nz;
  plane_[3] = float(double(pz) * nz + double(px) * nx + double(py) * ny);
}

bool MPlaneSection::Run(float nx, float ny, float nz, float px, float py, float pz) {
  SetPlane(nx, ny, nz, px, py, pz);
  return Cut();
}

float MPlaneSection::Distance(const MVertex& v) const {
  return float(double(v.x) * plane_[0] + double(v.y) * plane_[1] + double(v.z) * plane_[2] -
               plane_[3]);
}

bool MPlaneSection::AddEdgePoint(MSectionPolyline& line, const MVertex* p, const MVertex* q,
                                 bool atFront) {
  float dp = Distance(*p);
  float dq = Distance(*q);
  // From the end with the smaller distance, so that both triangles of the edge give one point.
  if (!(dp < dq)) {
    std::swap(p, q);
    std::swap(dp, dq);
  }
  const double t = double(dp) / (double(dp) - double(dq));
  const float x = float(p->x + (double(q->x) - p->x) * t);
  const float y = float(p->y + (double(q->y) - p->y) * t);
  const float z = float(p->z + (double(q->z) - p->z) * t);
  const MSectionPoint* neighbour = atFront ? line.First() : line.Last();
  if (neighbour != nullptr && neighbour->SamePlace(x, y, z)) return true;
  return atFront ? line.Prepend(x, y, z) : line.Append(x, y, z);
}

bool MPlaneSection::Trace(MTriangle* start, MVertex* a0, MVertex* b0, MVertex* w0) {
  MSectionPolyline* line = polylines_.Append();
  if (line == nullptr) return false;
  line->SetClosed(false);
  if (!AddEdgePoint(*line, a0, b0, false)) return false;
  start->work[0] = kVisited;

  // Forward, leaving each triangle across its other crossed edge; the edge (a, b) is entered
  // with a before b in the triangle left and b before a in the one entered.
  MVertex *a = a0, *b = b0, *w = w0;
  for (MTriangle* t = start; t != nullptr && !line->IsClosed(); t = Across(a, b, w)) {
    if (w->mark != a->mark) {
      b = w;
    } else {
      a = w;
    }
    if (a == a0 && b == b0) {
      line->SetClosed(true);
    } else if (!AddEdgePoint(*line, a, b, false)) {
      return false;
    }
    t->work[0] = kVisited;
  }

  if (line->IsClosed()) {
    while (line->Count() > 0 &&
           line->Last()->SamePlace(line->First()->x, line->First()->y, line->First()->z)) {
      line->Unlink(line->Last());
    }
    if (line->Count() == 0) polylines_.Remove(line);
    return true;
  }
  // Backward from the start edge, into the triangle on its other side, putting points in front.
  a = a0;
  b = b0;
  for (MTriangle* t = Across(b, a, w); t != nullptr; t = Across(b, a, w)) {
    if (w->mark != b->mark) {
      a = w;
    } else {
      b = w;
    }
    if (!AddEdgePoint(*line, a, b, true)) return false;
    t->work[0] = kVisited;
  }
  return true;
}

bool MPlaneSection::SaveMarks() {
  uint32_t count = 0;
  for (const MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) ++count;
  for (const HashSetNode* n = mesh_->VertexSet().Head(); n != nullptr; n = n->next) ++count;
  if (marks_.GetCount() < count && !marks_.Alloc(count)) return false;
  uint8_t* mark = marks_.GetData();
  for (const MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) {
    *mark++ = t->work[0];
  }
  for (const HashSetNode* n = mesh_->VertexSet().Head(); n != nullptr; n = n->next) {
    *mark++ = n->vertex.mark;
  }
  return true;
}

void MPlaneSection::RestoreMarks() {
  const uint8_t* mark = marks_.GetData();
  for (MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) {
    t->work[0] = *mark++;
  }
  for (HashSetNode* n = mesh_->VertexSet().Head(); n != nullptr; n = n->next) {
    n->vertex.mark = *mark++;
  }
}

bool MPlaneSection::Cut() {
  polylines_.Clear();
  if (mesh_ == nullptr) return true;
  if (!SaveMarks()) return false;
  const bool cut = CutMarked();
  RestoreMarks();
  if (!cut) polylines_.Clear();
  return cut;
}

bool MPlaneSection::CutMarked() {
  for (MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) t->work[0] = 0;
  for (HashSetNode* node = mesh_->VertexSet().Head(); node != nullptr; node = node->next) {
    const float d = Distance(node->vertex);
    if (!std::isfinite(d)) return false;
    node->vertex.mark = d >= 0.0f ? kSideA : kSideB;
  }
  for (MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (IsVisited(*t)) continue;
    for (int k = 0; k < 3; ++k) {
      MVertex* a = t->vertex[k];
      MVertex* b = t->vertex[(k + 1) % 3];
      if (a->mark == b->mark) continue;
      if (!Trace(t, a, b, t->vertex[(k + 2) % 3])) return false;
      break;
    }
  }
  return true;
}
