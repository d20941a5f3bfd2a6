#pragma once
// VRML export of a triangle mesh: one indexed face set with shared vertices, the coordinates
// written as integers in mesh units (1/10000 mm) under a scale of 1/10000 that brings them to
// millimetres. Vertices are numbered 0, 1, 2 … in vertex-set order, that is ascending
// (z, x, y), and every live triangle, in list order, lists the numbers of its vertex[0],
// vertex[1] and vertex[2], so faces keep the mesh's orientation. Vertices without triangles
// are written too.
//
// The stream writers neither open nor close the stream; they flush it to learn whether every
// write arrived. The mesh is unchanged afterwards (its vertex numbers are cleared again).
#include <cstdio>

#include "foundation/MString.h"

class MTriangleMesh;

// Writes the VRML 2.0 text ("#VRML V2.0 utf8", a Transform holding one Shape with an empty
// Material and the IndexedFaceSet, "scale 0.000100 0.000100 0.000100"); the text ends with the
// closing brace, without a line end. → false for a null stream (nothing written) or when a
// write falls short.
bool WriteVrml2(MTriangleMesh& mesh, FILE* stream);
// Writes the VRML 1.0 text ("#VRML V1.0 ascii", a Separator with Material, ShapeHints, the
// scaleFactor Transform ahead of Coordinate3 and IndexedFaceSet), ending with a line end; then
// trims every vertex's incident array. → false as WriteVrml2.
bool WriteVrml1(MTriangleMesh& mesh, FILE* stream);

// Writes the VRML 2.0 (version 2) or 1.0 (any other version) text to a file that replaces the
// file at `path` once it is complete → true. False with a message naming the file in `error`
// when it cannot be created or written; a previous file at the path is then unchanged.
bool SaveVrmlFile(MTriangleMesh& mesh, const char* path, int version, MString& error);

// The conversion job's VRML output: reads the STL file at stlPath and writes its VRML 2.0 text
// beside it, with the extension replaced by ".wrl"; the STL stays. → true when the VRML file is
// complete. On failure a warning is shown and the result is false: "Could not open temporary
// VRML file (<stl path>: <reason>)" when the STL cannot be opened, the reader's message when it
// cannot be read, "Could not open VRML file (\"<path>\" cannot be created: <reason>)" when the
// VRML file cannot be created, and a message naming the
// file when writing it fails (a previous VRML file is then unchanged).
bool WriteVrmlBesideStl(const char* stlPath);
