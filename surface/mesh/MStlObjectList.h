#pragma once
// MStlObjectList: a chain of loaded triangle meshes with the union of their bounding boxes. It
// loads STL files of either form, saves one of its meshes as a binary STL, and lets the layer
// slicer walk the meshes that are selected (flag bit 0 of the mesh).
//
// The list owns its meshes: they are chained through MTriangleMesh::Next, the newest at the
// head, and deleted by Clear and the destructor.
#include <cstdint>

#include "surface/mesh/MTriangleMesh.h"

class MStlObjectList {
 public:
  // No meshes, count 0, box all zero.
  MStlObjectList() = default;
  ~MStlObjectList();
  MStlObjectList(const MStlObjectList&) = delete;
  MStlObjectList& operator=(const MStlObjectList&) = delete;

  // Deletes every mesh; count 0, box all zero.
  void Clear();

  // Reads the STL file at `path` (ASCII when its first 300 bytes hold "facet normal", else
  // binary, whose length modulo 100 must be 34 or 84 as 84 + 50·n is) into a new mesh named
  // after the path, puts it at the head with flag bit 0 set, updates the box and runs the
  // topology pass (MTriangleMesh::UpdateTopology(30)) on the mesh → true.
  // False, the list unchanged, with a warning box: "Unable to open %s!" when the file cannot
  // be opened, "Unable to open %s : Not an STL-file !" for a binary length that no STL has,
  // the reader's complaint when the content is not sound STL, or when memory runs out.
  bool LoadStl(const char* path);
  // Saves the index-th mesh from the head (0 = head) as a binary STL with header at `path`,
  // with the progress text "Saving %s" and then "Ok !" → true. False, and no file touched, when
  // there are fewer meshes; false with "Failed !" when the mesh has no facet to write (the file
  // is left as it was); false with the warning "Could not open %s" when the file cannot be
  // created or written, a previous file at the path staying as it was.
  bool SaveStl(const char* path, int32_t index);

  // The union of the meshes' boxes; with no mesh the minima INT32_MAX and the maxima
  // INT32_MIN.
  void UpdateBox();

  MTriangleMesh* GetFirst() const { return first_; }
  static MTriangleMesh* GetNext(const MTriangleMesh* mesh) { return mesh->Next(); }
  // Whether the slicer takes the mesh: flag bit 0.
  static bool IsSelected(const MTriangleMesh* mesh) { return mesh->Flags().Bit0(); }
  // The first selected mesh from the head / after `mesh`; null when there is none.
  MTriangleMesh* FindFirstSelected() const;
  static MTriangleMesh* FindNextSelected(const MTriangleMesh* mesh);

  // MTriangleMesh::UpdateTopology(30) on every mesh.
  void UpdateAllTopology();
  // MTriangleMesh::ClearAllMarks / ClearVertexMarks / ClearTriangleFlags on every mesh.
  void ClearAllMarks();
  void ClearVertexMarks();
  void ClearTriangleFlags();

  int32_t Count() const { return count_; }
  // minX, maxX, minY, maxY, minZ, maxZ.
  const MMeshBox& Box() const { return box_; }

 private:
  static MTriangleMesh* FirstSelectedFrom(MTriangleMesh* mesh);

  MMeshBox box_;
  int32_t count_ = 0;
  MTriangleMesh* first_ = nullptr;
};
