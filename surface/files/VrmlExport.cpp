/*
 * Turns a triangle mesh into VRML text, either straight to an open stream or to a file. Both
 * stream writers print fixed node text around the same two helpers, which list points and faces.
 * Faces refer to vertices by number, so the vertices are numbered before the first line and the
 * numbers are cleared after the last. The file functions pass a stream writer to SaveFile as a
 * callback, and the callback's result tells whether the text arrived.
 */
#include "surface/files/VrmlExport.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/MessageBoxes.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

namespace {

// A coordinate of 25000 mesh units shows as 2.5 mm under this scale. The writers print it with %f,
// whose six decimals give 0.000100.
constexpr double kVrmlScale = 1.0 / kMeshUnitsPerMm;

// Every vertex of the set, in number order, as "x y z," on a line of its own.
void WritePoints(MTriangleMesh& mesh, FILE* stream) {
  // No number is printed with a point, because VRML indexes points by position. This walk must
  // therefore follow the same order in which NumberVertices counted.
  for (const HashSetNode* node = mesh.VertexSet().Head(); node; node = node->next)
    std::fprintf(stream, "%d %d %d,\n", node->vertex.x, node->vertex.y, node->vertex.z);
}

// Every live triangle as the numbers of its three vertices, each followed by `separator`, and
// the closing "-1" with `end` after it.
void WriteFaces(const MTriangleMesh& mesh, FILE* stream, const char* separator, const char* end) {
  // For the vertices 0, 1 and 2, the separator " " with an empty end gives "0 1 2 -1", while ", "
  // with "," gives "0, 1, 2, -1,". The -1 ends the face.
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t; t = t->next)
    std::fprintf(stream, "%u%s%u%s%u%s-1%s\n", t->vertex[0]->number, separator,
                 t->vertex[1]->number, separator, t->vertex[2]->number, separator, end);
}

// Whether everything written so far reached the file.
bool StreamIsSound(FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

}  // namespace

bool WriteVrml2(MTriangleMesh& mesh, FILE* stream) {
  if (!stream) return false;
  mesh.NumberVertices();
  std::fputs(
      "#VRML V2.0 utf8\n\n"
      "Transform {\n"
      "\tchildren [\n"
      "\t\tShape {\n"
      "\t\t\tappearance Appearance {\n"
      "\t\t\t\tmaterial Material {\n"
      "\t\t\t\t}\n"
      "\t\t\t}\n"
      "\t\t\tgeometry IndexedFaceSet {\n"
      "\t\t\t\tcoord Coordinate {\n"
      "\t\t\t\t\tpoint [\n",
      stream);
  WritePoints(mesh, stream);
  std::fputs(
      "\t\t\t\t\t]\n"
      "\t\t\t\t}\n"
      "\t\t\t\tcoordIndex [\n",
      stream);
  WriteFaces(mesh, stream, " ", "");
  std::fputs(
      "\t\t\t\t]\n"
      "\t\t\t}\n"
      "\t\t}\n"
      "\t]\n",
      stream);
  // In VRML 2.0 the scale is a field of the enclosing Transform, so it acts on the children
  // although it follows them.
  std::fprintf(stream, "\tscale %f %f %f\n", kVrmlScale, kVrmlScale, kVrmlScale);
  std::fputs("}", stream);
  mesh.UnnumberVertices();
  return StreamIsSound(stream);
}

bool WriteVrml1(MTriangleMesh& mesh, FILE* stream) {
  if (!stream) return false;
  mesh.NumberVertices();
  std::fputs(
      "#VRML V1.0 ascii\n\n"
      "Separator {\n"
      "\tMaterial {\n"
      "\t}\n"
      "\tShapeHints {\n"
      "\t\tvertexOrdering COUNTERCLOCKWISE\n"
      "\t\tshapeType SOLID\n"
      "\t\tfaceType CONVEX\n"
      "\t\tcreaseAngle 0\n"
      "\t}\n"
      "\tTransform {\n",
      stream);
  // In VRML 1.0 a Transform acts on the nodes after it in the same Separator, so it has to stand
  // before the coordinates and faces.
  std::fprintf(stream, "\t\tscaleFactor %f %f %f\n", kVrmlScale, kVrmlScale, kVrmlScale);
  std::fputs(
      "\t}\n"
      "\tCoordinate3 {\n"
      "\t\tpoint [\n",
      stream);
  WritePoints(mesh, stream);
  std::fputs(
      "\t\t]\n"
      "\t}\n"
      "\tIndexedFaceSet {\n"
      "\t\tcoordIndex [\n",
      stream);
  WriteFaces(mesh, stream, ", ", ",");
  std::fputs(
      "\t\t]\n"
      "\t}\n"
      "}\n",
      stream);
  mesh.UnnumberVertices();
  mesh.TrimIncidentLists();
  return StreamIsSound(stream);
}

bool SaveVrmlFile(MTriangleMesh& mesh, const char* path, int version, MString& error) {
  std::string why;
  const bool saved =
      vx::platform::SaveFile(
          path, false,
          [&mesh, version](FILE* stream) {
            return version == 2 ? WriteVrml2(mesh, stream) : WriteVrml1(mesh, stream);
          },
          why) == vx::platform::SaveResult::kSaved;
  error = why.c_str();
  return saved;
}

bool WriteVrmlBesideStl(const char* stlPath) {
  const std::string stl = stlPath ? stlPath : "";
  FILE* stream = vx::platform::OpenFile(stl.c_str(), "rb");
  if (!stream) {
    // Saved at once, since later calls may change errno. A zero becomes EIO, so the message still
    // carries a reason.
    const int cause = errno;
    WarningBox("Could not open temporary VRML file (%s: %s)", stl.c_str(),
               std::strerror(cause ? cause : EIO));
    return false;
  }
  const size_t slash = stl.rfind('/');
  const size_t dot = stl.rfind('.');
  // A dot counts only inside the last path component and not as its first character.
  // "/tmp/part.stl" gives "/tmp/part.wrl", "/tmp/v1.2/part" gives "/tmp/v1.2/part.wrl", and
  // "/tmp/.stl" gives "/tmp/.stl.wrl".
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string vrml = (hasExtension ? stl.substr(0, dot) : stl) + ".wrl";

  // The STL is read once the VRML file exists, so that a VRML file that cannot be made costs
  // no reading.
  MTriangleMesh mesh;
  StlReadReport report;
  bool read = false;
  std::string error;
  const vx::platform::SaveResult result = vx::platform::SaveFile(
      vrml.c_str(), false,
      [&](FILE* out) {
        read = ReadStlFile(mesh, stream, stl.c_str(), report);
        errno = 0;
        return read && WriteVrml2(mesh, out);
      },
      error);
  if (result == vx::platform::SaveResult::kNotCreated) {
    // The callback that hands this stream to ReadStlFile has not run in this case, so the stream
    // is closed here.
    std::fclose(stream);
    WarningBox("Could not open VRML file (%s)", error.c_str());
    return false;
  }
  // A failed read also makes the callback return false, so it is tested before the save result to
  // show the reader's own message.
  if (!read) {
    WarningBox("%s", report.error.c_str());
    return false;
  }
  if (result != vx::platform::SaveResult::kSaved) {
    WarningBox("%s", error.c_str());
    return false;
  }
  return true;
}
