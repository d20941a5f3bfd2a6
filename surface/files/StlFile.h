#pragma once
// Reading and writing triangle meshes as STL files, the exchange format of every surface of
// the program (see StlFacet.h for the binary layout and the unit conversion).
//
// Readers replace the mesh's contents. Every facet's vertices are converted to mesh units and
// merged into the vertex set; a facet with two equal vertices, or with the three vertices of a
// triangle already read (in any order), is dropped, its vertices staying in the set. Facet
// normals are taken over unchanged. Readers go over the file once, checking every facet and
// noting its corners and normal; the distinct corners then join the vertex set in key order in
// one pass, and the triangles are built in file order. A finished mesh has its corners set,
// its volume and wall area not computed, the unchanged-since-read mark and flag bit 0 set.
//
// A reader gives false, with the mesh left empty and a message naming the file in the report,
// for a file it cannot trust: too short for its header, a facet count that the file cannot
// hold, text cut short or not in STL form, a number that does not parse or lies beyond the
// int32 range of mesh units, a failed read. A well-formed file without facets reads as true
// with an empty mesh; callers that need triangles test the count.
//
// Writers skip degenerate triangles (two vertices with equal coordinates). A write that falls
// short (a full disk, a failed device) is a failure: the stream forms give −1, the file forms
// false with a message, and the file forms never leave a half-written file in place of the
// previous one.
#include <cstdint>
#include <cstdio>

#include "foundation/MString.h"

class MBinaryFile;
class MTriangleMesh;

// What a reader did. The caller names the file; `error` is empty after a successful read.
struct StlReadReport {
  int32_t facetsRead = 0;     // facet records taken from the file
  int32_t facetsDropped = 0;  // degenerate or repeated facets among them
  MString error;
};

// --- Recognising the form -----------------------------------------------------------------

// Reads the first 300 bytes from the start of the stream → true when "facet normal" or
// "FACET NORMAL" starts at an offset from 0 to 288. The stream is left at an unspecified
// position.
bool IsAsciiStl(FILE* stream);

// Whether the open file holds ASCII STL, judged from its content: a file whose size is exactly
// that of the binary facet count in its header is binary whatever its header says; otherwise
// its first 300 bytes must be text (no control characters but white space) holding
// "facet normal" (as IsAsciiStl finds it) or starting with "solid". Binary files whose header
// begins with "solid" exist, so "solid" alone decides nothing.
bool HoldsAsciiStl(MBinaryFile& file);

// --- Readers ---------------------------------------------------------------------------------

// Opens the file at `path`, reads it as ASCII or binary STL (HoldsAsciiStl) and closes it.
bool ReadStlFile(MTriangleMesh& mesh, const char* path, StlReadReport& report);
// The same on an open stream, which is closed at the end whatever the result (the caller must
// not close it again). `name` names the file in messages.
bool ReadStlFile(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report);

// Reads a binary STL from the start of the file, with one progress step over the facets
// (reading them moves it half-way, building their triangles the other half).
// Reads min(header count, facets the file size holds) facets: a header count of 0 stands for
// as many facets as the file holds (a writer that never patched its count); a count beyond
// what the size allows is an error. Bytes after the last facet are not read. Trims the
// incident arrays. The file stays open.
bool ReadBinaryStl(MTriangleMesh& mesh, MBinaryFile& file, const char* name, StlReadReport& report);
// The same without progress and without trimming, for intermediate files read back by the
// surface calculation; closes the stream.
bool LoadBinaryStl(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report);
// Reads ASCII STL: "solid", then facets of the form
//   facet normal nx ny nz outer loop vertex x y z (three times) endloop endfacet
// (each keyword in lower or in upper case), then "endsolid". Text between the facets (the
// solid's name, "endsolid" and "solid" of a further solid) is passed over. Progress follows the
// stream position over the file length while the text is read. Closes the stream.
bool ReadAsciiStl(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report);

// --- Writers ---------------------------------------------------------------------------------

// Writes the binary STL header at the stream's position: 80 spaces and `count` as the number
// of facets → false when the write falls short.
bool WriteBinaryStlHeader(FILE* stream, uint32_t count);
// Writes the live triangles as binary STL facets at the stream's position, in list order,
// skipping degenerate ones. header ≠ 0 first writes 80 spaces and the number of facets that
// follow; header 0 appends bare facets. The stream is flushed, not closed → facets written,
// −1 when a write falls short.
int32_t WriteBinaryStl(const MTriangleMesh& mesh, FILE* stream, int header);
// The same with a progress step over the triangles.
int32_t SaveStl(const MTriangleMesh& mesh, FILE* stream, int header);
// Saves the mesh as a binary STL file with header (SaveStl) that replaces the file at `path`
// once it is complete → true. False with a message naming the file in `error` when the file
// cannot be created or written; a previous file at the path is then unchanged.
bool SaveStlFile(const MTriangleMesh& mesh, const char* path, MString& error);
