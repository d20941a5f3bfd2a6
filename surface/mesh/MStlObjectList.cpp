/*
 * Keeps a singly linked chain of owned meshes and moves STL files in and out of it. LoadStl builds
 * the mesh outside the chain, picks the text or binary reader, and links the mesh at the head once
 * reading has succeeded, so a failed load leaves chain and box alone. The union box is recomputed
 * from the chain after a load, and the selection searches and the mark and topology passes follow
 * the same Next links.
 */
#include "surface/mesh/MStlObjectList.h"

#include <cstdio>
#include <memory>
#include <new>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MessageBoxes.h"
#include "surface/files/StlFile.h"

namespace {

struct FileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Length of an open stream; −1 when it cannot be measured. The position is left at the start.
int64_t StreamLength(FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const int64_t length = ftello(stream);
  std::rewind(stream);
  return length;
}

// One live triangle with three distinct corner positions is enough; SaveStl asks this before it
// lets a file be touched.
bool HasWritableFacet(const MTriangleMesh& mesh) {
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (!t->IsDegenerate()) return true;
  }
  return false;
}

}  // namespace

MStlObjectList::~MStlObjectList() { Clear(); }

void MStlObjectList::Clear() {
  MTriangleMesh* mesh = first_;
  while (mesh != nullptr) {
    MTriangleMesh* next = mesh->Next();
    delete mesh;
    mesh = next;
  }
  first_ = nullptr;
  count_ = 0;
  box_ = MMeshBox();
}

bool MStlObjectList::LoadStl(const char* path) {
  const char* name = path != nullptr ? path : "";
  FileHandle stream(std::fopen(name, "rb"));
  if (!stream) {
    WarningBox("Unable to open %s!", name);
    return false;
  }
  std::unique_ptr<MTriangleMesh> mesh(new (std::nothrow) MTriangleMesh);
  if (!mesh) {
    WarningBox("Unable to open %s!", name);
    return false;
  }
  mesh->SetName(name);
  StlReadReport report;
  bool read = false;
  if (IsAsciiStl(stream.get())) {
    // The text reader closes the stream it is given.
    stream.reset(std::fopen(name, "r"));
    if (!stream) {
      WarningBox("Unable to open %s!", name);
      return false;
    }
    // release gives the stream up, so the handle does not close it a second time.
    read = ReadAsciiStl(*mesh, stream.release(), name, report);
  } else {
    const int64_t length = StreamLength(stream.get());
    // For example, 12 facets give 684 bytes and 13 give 734, with remainders 84 and 34.
    if (length < 0 || (length % 100 != 34 && length % 100 != 84)) {
      WarningBox("Unable to open %s : Not an STL-file !", name);
      return false;
    }
    MBinaryFile file;
    file.Attach(stream.get());
    read = ReadBinaryStl(*mesh, file, name, report);
  }
  if (!read) {
    WarningBox("%s", report.error.c_str());
    return false;
  }
  mesh->Flags().SetBit0(true);
  // The old head is hung behind the new mesh before first_ takes ownership; until then the
  // unique_ptr frees the mesh on an early return.
  mesh->SetNext(first_);
  first_ = mesh.release();
  ++count_;
  UpdateBox();
  first_->UpdateTopology(30.0f);
  return true;
}

bool MStlObjectList::SaveStl(const char* path, int32_t index) {
  // Without this test a negative index would end the walk at once and save the head mesh.
  if (index < 0) return false;
  MTriangleMesh* mesh = first_;
  for (int32_t i = 0; mesh != nullptr && i < index; ++i) mesh = mesh->Next();
  if (mesh == nullptr) return false;
  const char* name = path != nullptr ? path : "";
  MProgress& progress = MProgress::Instance();
  progress.SetText("Saving %s", name);
  if (!HasWritableFacet(*mesh)) {
    progress.SetText("Failed !");
    return false;
  }
  MString error;
  if (!SaveStlFile(*mesh, name, error)) {
    WarningBox("Could not open %s", name);
    progress.SetText("Failed !");
    return false;
  }
  progress.SetText("Ok !");
  return true;
}

void MStlObjectList::UpdateBox() {
  // Starting with inverted limits lets the first mesh set both ends of each axis; x ranges 0..10
  // and 5..20 then merge to 0..20.
  box_.minX = box_.minY = box_.minZ = INT32_MAX;
  box_.maxX = box_.maxY = box_.maxZ = INT32_MIN;
  for (const MTriangleMesh* mesh = first_; mesh != nullptr; mesh = mesh->Next()) {
    const MMeshBox& b = mesh->Box();
    if (b.minX < box_.minX) box_.minX = b.minX;
    if (b.maxX > box_.maxX) box_.maxX = b.maxX;
    if (b.minY < box_.minY) box_.minY = b.minY;
    if (b.maxY > box_.maxY) box_.maxY = b.maxY;
    if (b.minZ < box_.minZ) box_.minZ = b.minZ;
    if (b.maxZ > box_.maxZ) box_.maxZ = b.maxZ;
  }
}

MTriangleMesh* MStlObjectList::FirstSelectedFrom(MTriangleMesh* mesh) {
  while (mesh != nullptr && !IsSelected(mesh)) mesh = mesh->Next();
  return mesh;
}

MTriangleMesh* MStlObjectList::FindFirstSelected() const { return FirstSelectedFrom(first_); }

// The search starts behind mesh, which must not be null, so passing in the last result walks on
// without finding it again.
MTriangleMesh* MStlObjectList::FindNextSelected(const MTriangleMesh* mesh) {
  return FirstSelectedFrom(mesh->Next());
}

void MStlObjectList::ClearAllMarks() {
  for (MTriangleMesh* m = first_; m != nullptr; m = m->Next()) m->ClearAllMarks();
}

void MStlObjectList::ClearVertexMarks() {
  for (MTriangleMesh* m = first_; m != nullptr; m = m->Next()) m->ClearVertexMarks();
}

void MStlObjectList::ClearTriangleFlags() {
  for (MTriangleMesh* m = first_; m != nullptr; m = m->Next()) m->ClearTriangleFlags();
}

void MStlObjectList::UpdateAllTopology() {
  for (MTriangleMesh* m = first_; m != nullptr; m = m->Next()) m->UpdateTopology(30.0f);
}
