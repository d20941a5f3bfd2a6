#pragma once
// IVScene: the scene of one pane of a view, as the visualisation objects use it: the view point
// and the scene's own orientation axis (its bases), and the entries, each an object with its
// parameter record, a placement (MSceneElement) and a visibility byte, drawn in index order. The
// current entry is the object the pane puts in front, the image slice of a 2D pane: the render
// engine paints it in its background pass and draws it last.
//
// Declared here because objects reach the scene of the pane they are drawn in (the image slice
// frames its view point, adds its profile objects); the scene folder implements it and
// registers it under "IVScene" (bases "IVViewPoint" and "IVAxisOrient", with a create function).
// Indices are 0 .. count - 1; a find answers the count when nothing matches.
#include <cstdint>

#include "foundation/MObjectRef.h"
#include "objects/IVAxis.h"
#include "objects/IVViewPoint.h"

class IVObject;
class IVPar;
class MTransform;

class IVScene : public IVViewPoint, public IVAxisOrient {
 public:
  // Appends an entry for the object with its record (visible, placed by the object's transform
  // and the scene's axis); the first entry of an empty scene fits the view.
  virtual void AddObject(const MObjectRef& object, const MObjectRef& record) = 0;
  virtual uint32_t GetObjectCount() const = 0;
  // The object and record of an entry, null for an index at or beyond the count; whether the
  // entry is drawn (its visibility byte is not 0), false beyond the count.
  virtual IVObject* GetEntryObject(uint32_t index) const = 0;
  virtual IVPar* GetEntryPar(uint32_t index) const = 0;
  virtual bool IsEntryVisible(uint32_t index) const = 0;
  // The first index whose object is `object` and whose record is `record`; the count when none.
  virtual uint32_t FindObjectByPar(const IVObject* object, const IVPar* record) const = 0;
  // Moves the entry to the end and makes it the current one; nothing for an index at or beyond
  // the count.
  virtual void SetCurrentEntry(uint32_t index) = 0;
  // The current entry's object, record and placement; all null when there is none.
  virtual IVObject* GetCurrentObject() const = 0;
  virtual IVPar* GetCurrentPar() const = 0;
  virtual const MTransform* GetCurrentPlacement() const = 0;

  // Both bases answer these; the scene class answers them once.
  MDynBase* CreateNew() const override = 0;
  const MDynClass* GetDynClass() const override = 0;
  void* Cast(const MDynClass* descriptor) override = 0;
};
