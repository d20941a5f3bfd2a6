#pragma once
// IVObjectMouse: the objects the user can pick, drag and open a context menu on. The interaction
// mode manager of each view offers every mouse event to the scene's IVObjectMouse objects before
// the active tool mode sees it:
//   1. Button down: in scene order, with the engine's object transform set for each object,
//      HitTest with the active mode's id; the first object answering a part code other than 0
//      takes the event (LButtonDown / RButtonDown with that part; true keeps the drag) and the
//      mode does not see it. An object answering 0 receives nothing of that event.
//   2. Moves go to the object holding the drag (LDragMove / RDragMove), else to the mode.
//   3. Button up and double click go to the object holding the drag, which the button up ends.
//   4. Cursor messages are hit-tested the same way; the first hit object sets the cursor.
//   5. Context menu: the hit object appends its items (a separator follows when it appended
//      some); false cancels the whole menu, the mode's items included.
//   6. Commands 0x4000 to 0x4FFF (kFirstPopupCommand .. kLastPopupCommand) go to the object that
//      filled the menu (OnPopupCommand, with the record and engine it was hit with), then to the
//      mode when the object does not handle them; menu updates the same way.
//   7. An object deleted from its menu announces it with hint code 18 (IVObject::
//      AnnounceDeletion).
// Arguments: the object's parameter record, the engine of the pane under the cursor, the MFC key
// state flags, the cursor as a scene point (x, y through the engine's view transform, z the depth
// stored at that pixel, -3.4028235e38 where nothing covers it) and the part code.
//
// Registered as "IVObjectMouse", base "IVObject", abstract. The menu (CMenu) and the command-
// update object (CCmdUI) are window classes, reached here only by reference.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVObject.h"

class CCmdUI;
class CMenu;

class IVObjectMouse : public virtual IVObject {
 public:
  static MDynClass classIVObjectMouse;

  static constexpr uint32_t kFirstPopupCommand = 0x4000;
  static constexpr uint32_t kLastPopupCommand = 0x4FFF;

  // IVObject is constructed by the most-derived class; this class adds no state.
  IVObjectMouse() : IVObject(0) {}
  IVObjectMouse(const IVObjectMouse& other) = default;
  // Copying only: a moving assignment would reach the shared IVObject part once per path.
  IVObjectMouse& operator=(const IVObjectMouse& other) = default;

  // --- The mouse interface, in slot order, with its defaults ---------------------------------

  // Appends the object's items → false cancels the whole menu. Default: nothing, true.
  virtual bool AppendPopupMenu(IVPar* record, CMenu& menu, uint32_t part);
  // The part code hit at the cursor, 0 when the object is not hit. Default: 0.
  virtual uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                           uint32_t modeId);
  // Default: nothing.
  virtual void SetCursor(IVPar* record, IVEngine& engine, float x, float y, float z, uint32_t part);
  // True when the object keeps the left-button drag. Default: false.
  virtual bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                           float z, uint32_t part);
  // Default: nothing.
  virtual void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                         float z, uint32_t part);
  virtual void LButtonDblClk(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                             float z, uint32_t part);
  // True when the object keeps the right-button drag. Default: false.
  virtual bool RButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                           float z, uint32_t part);
  // Default: nothing.
  virtual void RButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                         float z, uint32_t part);
  virtual void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                         float z, uint32_t part);
  virtual void RDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                         float z, uint32_t part);
  // True when the object handled the command. Default: false.
  virtual bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine);
  virtual bool OnUpdatePopupCommand(CCmdUI& update, IVPar* record, IVEngine& engine);

  // --- Registry operations -------------------------------------------------------------------
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  static IVObjectMouse* From(MDynBase* object);
};
