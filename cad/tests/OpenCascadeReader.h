#pragma once
// Reads an IGES file with OpenCASCADE's IGES reader, an implementation independent of ours, and
// sums up what it made of the file. Built against OpenCASCADE when the build found it; without
// it, Available() is false and the tests that use it say so and skip.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One transferred shape.
struct OpenCascadeShape {
  std::string type;  // "vertex", "edge", "wire", "face", "shell", "compound", ...
  // For edges and wires: whether the wire (an edge made into one) closes on itself, and the
  // z range of the points that define it (vertices and curve poles).
  bool closed = false;
  double minZ = 0.0;
  double maxZ = 0.0;
  int32_t edges = 0;
  // Its faces, their summed area (BRepGProp) and the poles of its B-spline faces (u index
  // outer, v inner).
  int32_t faces = 0;
  double area = 0.0;
  std::vector<std::array<double, 3>> surfacePoles;
  // Its vertices in the order the shape holds them (x, y, z).
  std::vector<std::array<double, 3>> vertices;
};

struct OpenCascadeReading {
  // Empty when the file was read; otherwise why not.
  std::string problem;
  // The check list of the file: every fail and every warning, as OpenCASCADE words them.
  std::vector<std::string> fails;
  std::vector<std::string> warnings;
  int32_t entities = 0;
  int32_t roots = 0;
  std::vector<OpenCascadeShape> shapes;
};

namespace opencascade_reader {

bool Available();
OpenCascadeReading Read(const std::string& path);

}  // namespace opencascade_reader
