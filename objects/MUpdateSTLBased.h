#pragma once
// The hints about one mesh-based object whose mesh is data (a surface or an STL link): show or
// hide it (which loads or frees its mesh), its colour or transparency changed, or its name was
// edited. MUpdateSTLBased holds the fields; MUpdateSurface is sent for surfaces and
// MUpdateSTLLink for STL links, so that receivers tell the two kinds apart by the hint's class.
//
// Registered without tag, each with a create function making a default hint:
// "MUpdateSTLBased" (base "MUpdateBase"), "MUpdateSurface" and "MUpdateSTLLink" (base
// "MUpdateSTLBased"). Write and Read transfer nothing and succeed.
//
// Reactions, in delivery order: the document acts on kind kShowHide only (load 1 reloads the
// object's mesh from its companion file under the progress text "Loading Object" and gives the
// object the document's image axis; load 0 frees the mesh); views show or hide the labels of a
// surface's mask and redraw; the 3D bar and the 3D and STL pages refresh the object's row for
// kinds kShowHide and kColour. Kinds kColour and kName never load or free a mesh.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "objects/MUpdateBase.h"

class MUpdateSTLBased : public virtual MUpdateBase {
 public:
  static MDynClass classMUpdateSTLBased;
  static MDynBase* Create();

  enum RequestKind : int32_t {
    kNone = 0,
    // Show (load 1) or hide (load 0) the object: loads or frees its mesh.
    kShowHide = 1,
    // The object's colour or transparency changed.
    kColour = 3,
    // The object's name was edited (the new name is stored in the object already).
    kName = 4,
  };

  // Load 1, request kind 0, no object; sender and document null.
  MUpdateSTLBased() = default;
  // SetSource, then request kind 0.
  MUpdateSTLBased(const void* sender, MHintDocument* document) { SetSource(sender, document); }
  // Copies the hint base, the fields and the object handle (the object shared).
  MUpdateSTLBased(const MUpdateSTLBased& other);
  MUpdateSTLBased& operator=(const MUpdateSTLBased& other);

  // With kShowHide: 1 asks to show (load) the object's mesh, 0 to hide (free) it.
  uint8_t load = 1;
  int32_t requestKind = kNone;
  // The mesh-based object concerned.
  MObjectRef object;

  // The "T" button of the 3D visualisation bar: the transparency byte of a surface colour (the
  // fourth byte of its `surfaceColor`) after one press. By the byte divided by 8: below 15 it
  // becomes 248, 15 to 22 becomes 0, 23 to 30 becomes 120, 31 and above becomes 184; so the
  // default 16 goes 248, 184, 120, 0, 248 ...
  static uint8_t NextTransparency(uint8_t level);
  // The image of the row's button for a transparency byte: 1 below 15 (the byte divided by 8),
  // 2 for 15 to 22, 3 for 23 to 30, 4 from 31.
  static int TransparencyImage(uint8_t level);

  // --- Registry operations -------------------------------------------------------------------
  // A new hint of the object's own class with the hint base, the fields and the object handle,
  // count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};

class MUpdateSurface : public MUpdateSTLBased {
 public:
  static MDynClass classMUpdateSurface;
  static MDynBase* Create();

  MUpdateSurface() = default;
  MUpdateSurface(const void* sender, MHintDocument* document) : MUpdateSTLBased(sender, document) {}

  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};

class MUpdateSTLLink : public MUpdateSTLBased {
 public:
  static MDynClass classMUpdateSTLLink;
  static MDynBase* Create();

  MUpdateSTLLink() = default;
  MUpdateSTLLink(const void* sender, MHintDocument* document) : MUpdateSTLBased(sender, document) {}

  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
