#pragma once
// IVObject: the base of everything a slice view or the 3D view shows besides the image itself.
//
// Every object has a placement, an axis body (IVAxis: the identity; IVAxisOrient: image axes
// placed by code, scale and origin) held through a handle and shared, not copied, when the
// object is duplicated or assigned; SetAxis and CreateAxis give the object a body of its own.
// Every object has a draw-pass mask of four bits fixed by its most-derived class, which the
// render engine reads at every pass:
//   kPassBackground (8)  DrawExtra of the scene's current entry, when its mask has the bit
//   kPass3D (1)          Draw3D of every displayed object, whatever its mask; the bit marks
//                        the objects that draw in 3D
//   kPassOverlay (2)     Draw2D with pass 2, on the frame image's device context
//   kPassDirect (4)      Draw2D with pass 4, on the view's device context after the frame
// IVObject is a virtual base of every visualisation class: the most-derived class constructs it
// with its mask (there is no default constructor, so a class cannot forget it).
//
// A parameter record (IVPar) is not a member of the object: CreatePar makes one of the object's
// record class, and whoever shows the object keeps the pair and passes the record into every
// drawing and mouse call; a null record is possible and draws with the engine's state.
//
// Creating an object anywhere in the program: make it by class name or descriptor through the
// registry, make its record with CreatePar, fill both, give the object a copy of the document's
// image axis and announce the pair with hint code 13 (object created); the document files it.
//
// Registered as "IVObject", base "MDynBase", abstract. Write, Read and WriteClassPart of this
// level transfer nothing (classes with an identity write it in WriteClassPart).
#include <cstdint>

#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"

class CDC;
class IVAxis;
class IVAxisOrient;
class IVEngine;
class IVPar;
class IVViewPoint;
class MPalette;
class MTransform;
class MUpdateBase;

// The frame that the background pass paints: the engine's 8-bit palette image (pixel format 1)
// or its 32-bit true-colour frame (formats 2 and 8). Rows are stored bottom-up (row 0 is shown at
// the bottom of the picture), each `rowLength` pixels of `bytesPerPixel` bytes, `rows` of them.
struct IVFrameImage {
  uint8_t* pixels = nullptr;
  int32_t rowLength = 0;
  int32_t rows = 0;
  int32_t bytesPerPixel = 0;
  // The engine's pixel format (IVEngine::kPixel...).
  uint32_t pixelFormat = 0;
};

class IVObject : public virtual MDynBase {
 public:
  static MDynClass classIVObject;

  static constexpr uint8_t kPass3D = 1;
  static constexpr uint8_t kPassOverlay = 2;
  static constexpr uint8_t kPassDirect = 4;
  static constexpr uint8_t kPassBackground = 8;

  // A new plain IVAxis body (the identity placement) and the class's pass mask.
  explicit IVObject(uint8_t passMask);
  // Shares the other object's axis body and copies its mask.
  IVObject(const IVObject& other);
  IVObject& operator=(const IVObject& other);
  // Releases the axis handle.
  ~IVObject() override;

  // --- The IVObject interface, in slot order ---------------------------------------------------

  // The object-to-world transform. Default: the axis body's transform.
  virtual void GetTransform(MTransform& out) const;
  // Minimum and maximum of x, then y, then z. Default: the empty box, every minimum 3.4028235e38
  // (FLT_MAX) and every maximum -3.4028235e38, which any union absorbs.
  virtual void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                              float& maxZ) const;
  // Applies T, given in the coordinates of `frame` (an object, or an axis), to the object: with
  // C the map from the object's coordinates into the frame's (frame⁻¹ ∘ own transform), the
  // object applies C⁻¹ ∘ T ∘ C → ApplyTransform's result.
  virtual bool Reexpress(const MTransform& t, const IVObject& frame);
  virtual bool Reexpress(const MTransform& t, const IVAxis& frame);
  // A handle to a new record of the object's record class with the class's defaults. Default: a
  // record of class "IVPar", which is abstract, so the handle is empty.
  virtual MObjectRef CreatePar() const;
  // Gives the object a new axis body copied from `axis`: an IVAxisOrient with its code, scale
  // and origin, or a plain IVAxis → true. Anything else changes nothing → false.
  virtual bool SetAxis(MDynBase* axis);
  // Draws in the 3D pass through the engine's routines → true when done. Default: nothing, true.
  virtual bool Draw3D(IVEngine& engine, IVPar* record);
  // Draws on a device context: pass 2 on the frame image's (anisotropic mapping, window extent
  // the frame's size, y up from the bottom row), pass 4 on the view's → true when done. Default:
  // nothing, true.
  virtual bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass);
  // Paints the frame in the background pass, with the scene's view point → true when done.
  // Default: nothing, true.
  virtual bool DrawExtra(IVFrameImage& frame, IVEngine& engine, IVPar* record,
                         IVViewPoint& viewPoint);
  // Applies the transform to the object's own data → true when done.
  virtual bool ApplyTransform(const MTransform& t) = 0;

  // --- Placement -----------------------------------------------------------------------------

  // Releases the axis body and gives the object a new body of the given axis class → false
  // (the body unchanged) when the class is no axis or cannot be made.
  bool CreateAxis(const MDynClass* descriptor);
  // Gives the object a duplicate of the other object's axis body → false when it has none or
  // the duplicate cannot be made.
  bool CloneAxisFrom(const IVObject& other);
  // The axis body; GetAxisOrient is null for a plain IVAxis.
  IVAxis* GetAxis() const;
  IVAxisOrient* GetAxisOrient() const;
  const MObjectRef& GetAxisHandle() const { return axis_; }
  // out = frame⁻¹ ∘ own transform (GetTransform): the object's coordinates in the frame's.
  void GetRelativeTransform(MTransform& out, const IVObject& frame) const;
  void GetRelativeTransform(MTransform& out, const IVAxis& frame) const;
  // The same with the own transform taken from the axis body directly.
  void GetAxisRelativeTransform(const IVObject& frame, MTransform& out) const;

  uint8_t GetPassMask() const { return passMask_; }
  // For wrappers that are drawn like the object they wrap.
  void SetPassMask(uint8_t mask) { passMask_ = mask; }

  // --- Announcements -------------------------------------------------------------------------

  // Announces the object's deletion: hint code 18 with the object in slot 0 and the sub-code,
  // sent with the source of `source` (the hint or engine the deleting command came with). The
  // document releases the object while it handles the hint, so the object holds a handle on
  // itself until Send returns: the views and the frame after the document still see a live
  // object. The object may be gone when this returns; the caller touches it no more.
  void AnnounceDeletion(const MUpdateBase& source, int32_t subCode = 0);

  // --- Registry operations -------------------------------------------------------------------
  // A new object of the object's own class through the registry sharing this object's axis
  // body, count 0. Classes with parts of their own override it (CopyObject).
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  // The visualisation object of a registered object, null when it is none: an object file's
  // record whose class is no visualisation object (an update hint, a bare dependency) is refused
  // this way.
  static IVObject* From(MDynBase* object);
  static IVObject* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The duplicate of CreateNew: a new object of self's own class through the registry whose C
  // part (C's descriptor `part`) is assigned from self with C's member-wise assignment, count 0
  // → the new object; null when it cannot be made. C is the class that knows every field to
  // copy, normally the object's own class.
  template <class C>
  static MDynBase* CopyObject(const C& self, const MDynClass& part) {
    MDynBase* made = MDynClass::CreateByClass(self.GetDynClass());
    C* copy = made != nullptr ? static_cast<C*>(made->Cast(&part)) : nullptr;
    if (copy == nullptr) {
      delete made;
      return nullptr;
    }
    *copy = self;
    made->SetRefCount(0);
    return made;
  }

 private:
  MObjectRef axis_;
  uint8_t passMask_;
};
