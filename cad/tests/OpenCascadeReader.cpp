#include "cad/tests/OpenCascadeReader.h"

#if defined(VX_HAVE_OPENCASCADE)

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <limits>

namespace {

std::string TypeName(TopAbs_ShapeEnum type) {
  switch (type) {
    case TopAbs_COMPOUND:
      return "compound";
    case TopAbs_COMPSOLID:
      return "compsolid";
    case TopAbs_SOLID:
      return "solid";
    case TopAbs_SHELL:
      return "shell";
    case TopAbs_FACE:
      return "face";
    case TopAbs_WIRE:
      return "wire";
    case TopAbs_EDGE:
      return "edge";
    case TopAbs_VERTEX:
      return "vertex";
    default:
      return "shape";
  }
}

void AddZ(OpenCascadeShape& summary, double z) {
  summary.minZ = std::min(summary.minZ, z);
  summary.maxZ = std::max(summary.maxZ, z);
}

OpenCascadeShape Summarise(const TopoDS_Shape& shape) {
  OpenCascadeShape summary;
  summary.type = TypeName(shape.ShapeType());
  summary.minZ = std::numeric_limits<double>::max();
  summary.maxZ = -std::numeric_limits<double>::max();
  for (TopExp_Explorer vertices(shape, TopAbs_VERTEX); vertices.More(); vertices.Next()) {
    const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
    summary.vertices.push_back({point.X(), point.Y(), point.Z()});
    AddZ(summary, point.Z());
  }
  for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next()) {
    ++summary.edges;
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edges.Current()), first, last);
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(curve);
    if (!spline.IsNull()) {
      for (int i = 1; i <= spline->NbPoles(); ++i) AddZ(summary, spline->Pole(i).Z());
    }
  }
  for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
    ++summary.faces;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(faces.Current()));
    const Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(surface);
    if (!spline.IsNull()) {
      for (int i = 1; i <= spline->NbUPoles(); ++i) {
        for (int j = 1; j <= spline->NbVPoles(); ++j) {
          const gp_Pnt pole = spline->Pole(i, j);
          summary.surfacePoles.push_back({pole.X(), pole.Y(), pole.Z()});
        }
      }
    }
  }
  if (summary.faces > 0) {
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties);
    summary.area = properties.Mass();
  }
  if (shape.ShapeType() == TopAbs_WIRE) {
    summary.closed = BRep_Tool::IsClosed(shape);
  } else if (shape.ShapeType() == TopAbs_EDGE) {
    BRepBuilderAPI_MakeWire wire(TopoDS::Edge(shape));
    summary.closed = wire.IsDone() && BRep_Tool::IsClosed(wire.Wire());
  }
  return summary;
}

}  // namespace

// OpenCASCADE keeps memory for the life of the process (its message and type registries), which
// the leak check would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace opencascade_reader {

bool Available() { return true; }

OpenCascadeReading Read(const std::string& path) {
  OpenCascadeReading reading;
  IGESControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
    reading.problem = "ReadFile failed";
    return reading;
  }
  reading.entities = reader.Model()->NbEntities();
  const Interface_CheckIterator checks = reader.WS()->ModelCheckList();
  for (checks.Start(); checks.More(); checks.Next()) {
    const Handle(Interface_Check)& check = checks.Value();
    for (int i = 1; i <= check->NbFails(); ++i) reading.fails.push_back(check->CFail(i));
    for (int i = 1; i <= check->NbWarnings(); ++i) reading.warnings.push_back(check->CWarning(i));
  }
  reading.roots = reader.NbRootsForTransfer();
  reader.TransferRoots();
  for (int i = 1; i <= reader.NbShapes(); ++i) reading.shapes.push_back(Summarise(reader.Shape(i)));
  return reading;
}

}  // namespace opencascade_reader

#else

namespace opencascade_reader {

bool Available() { return false; }

OpenCascadeReading Read(const std::string&) {
  OpenCascadeReading reading;
  reading.problem = "not built";
  return reading;
}

}  // namespace opencascade_reader

#endif
