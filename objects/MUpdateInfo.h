#pragma once
// MUpdateInfo: the generic update hint: a hint code, a sub-code and eight typed parameter slots.
//
// Each slot holds a 64-bit cell in memory, so that an address stored in it keeps all its bits,
// and a type: unset (kUnset), an inline 32-bit integer or float (kNumber, size 4), a buffer
// (kBuffer, the sender's memory and its byte count) or a pointer (kPointer, an object owned
// elsewhere, size 0). The hint owns nothing its slots point to: buffers and objects belong to
// the sender or the project and outlive the Send; a receiver that keeps a counted object takes
// its own handle on it. A slot holding a visualisation object or a parameter record holds the
// object's MDynBase part (SetObject / GetObject), from which receivers reach the class they
// want through the registry's cast, whatever the shape of the object's inheritance.
//
// The getters read the cell as the type asked for without testing the slot's type (an integer
// read from a float slot gives the float's bits). Slot indices are 0 to 7; a call with any other
// index is a fault of the caller, stopped by an assertion in debug builds and ignored in release
// builds (a setter changes nothing, a getter gives 0, null or size 0).
//
// Re-use: Send changes no slot, so a hint re-used for another code without Clear keeps every
// slot that was not set again.
//
// Registered as "MUpdateInfo", tag "MUINFO", version 2.0, base "MUpdateBase", with a create
// function. Its record has no content: chunk "MUINFO" 2.1 holding an empty "DATA" 2.0. Code,
// sub-code and slots never travel through a file; a record read back gives code 0, sub-code 0
// and no slot set. (The flat packed form of the hint is not built: nothing in the program uses
// it.)
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/MUpdateBase.h"

class MBinaryFile;

class MUpdateInfo : public MUpdateBase {
 public:
  static MDynClass classMUpdateInfo;
  static MDynBase* Create();

  static constexpr int kSlots = 8;
  enum SlotType : uint8_t {
    kNumber = 0,
    kBuffer = 1,
    kPointer = 2,
    kUnset = 0xFF,
  };

  // The hint codes of the program, by number. Object slots hold MDynBase parts (SetObject).
  // kObjectCreated (13): slot 0 the new object, slot 1 its record; the document takes handles on
  // both and files the object, first giving an object whose identity words are another's (a
  // duplicate: MUID::IsLive false with an identity) its own (MUID::Renew), since two records of
  // one class and identity would be read back as one object. kObjectDeleted (18): slot 0 the
  // object; the document drops it, and an object announcing itself holds a handle on itself until
  // Send returns (IVObject::AnnounceDeletion).
  enum Code : int32_t {
    kSliceMoved = 2,
    kContrast = 3,
    kThreshold = 4,
    kMask = 7,
    kDocumentClosing = 8,
    kRegionGrowingSettings = 9,
    kRegionGrowing = 10,
    kEditSettings = 11,
    kModified = 12,
    kObjectCreated = 13,
    kImageProfile = 14,
    kToolToggle = 15,
    kObjectChanged = 16,
    kSlicePosition = 17,
    kObjectDeleted = 18,
    kSlicePair = 19,
    kIndicators = 20,
    kDisplayChoices2D = 21,
    kGantryTilt = 22,
    kCreationFeedback = 23,
    kImageOrientation = 24,
    kCavityFillSettings = 25,
    kCavityFill = 26,
    kViewKind = 27,
    kGreyWindow = 29,
    kViewDirection = 30,
    kProjectOpened = 31,
    kObjectDisplay = 32,
  };
  // Sub-codes of kMask.
  enum MaskChange : int32_t {
    kMaskCreate = 1,
    kMaskContents = 2,
    kMaskEntryEdited = 4,
    kMaskDisplaySet = 8,
    kMaskActive = 16,
    kMaskDelete = 128,
  };

  // Code and sub-code 0, every slot unset; sender and document null.
  MUpdateInfo() { Clear(); }
  // The same with the document; sender null.
  explicit MUpdateInfo(MHintDocument* document);
  // The same with sender and document: the common form of bars, dialogs, views and pages.
  MUpdateInfo(const void* sender, MHintDocument* document);
  // The same with the sender and document of another hint of any class (an object announcing a
  // change caused by a mouse or menu hint, or the engine's hint source).
  explicit MUpdateInfo(const MUpdateBase& source);
  // A copy would be taken for the source form above: copies go through CreateNew.
  MUpdateInfo(const MUpdateInfo&) = delete;
  MUpdateInfo& operator=(const MUpdateInfo&) = delete;

  int32_t GetCode() const { return code_; }
  void SetCode(int32_t code) { code_ = code; }
  int32_t GetSubCode() const { return subCode_; }
  void SetSubCode(int32_t subCode) { subCode_ = subCode; }

  // value = the number, size 4, type kNumber.
  void SetInt(int i, int32_t value);
  void SetFloat(int i, float value);
  // value = the address, size 0, type kPointer.
  void SetPointer(int i, const void* address);
  // The object's MDynBase part as a pointer slot.
  void SetObject(int i, MDynBase* object) { SetPointer(i, object); }
  // value = the address, size = the byte count, type kBuffer; the bytes are not copied.
  void SetBuffer(int i, const void* address, uint32_t size);

  // True when i is 0 to 7 and the slot is set; false for any other index.
  bool IsSet(int i) const;
  SlotType GetType(int i) const;
  uint32_t GetSize(int i) const;
  int32_t GetInt(int i) const;
  float GetFloat(int i) const;
  void* GetPointer(int i) const;
  // A slot filled by SetObject.
  MDynBase* GetObject(int i) const { return static_cast<MDynBase*>(GetPointer(i)); }
  // The buffer's address, its byte count in `size`.
  void* GetBuffer(int i, uint32_t& size) const;

  // Code, sub-code, values and sizes 0, every slot unset; sender and document stay.
  void Clear();

  // --- Registry operations -------------------------------------------------------------------
  // A copy (source, code, sub-code, every slot: buffer and pointer slots share the addresses),
  // count 0.
  MDynBase* CreateNew() const override;
  // The empty record → false when a write fails.
  bool Write(MBinaryFile& stream) override;
  // Reads a record at the stream's position, flat (major below 2) or nested, taking nothing from
  // it: the hint is cleared → false when no "MUINFO" chunk lies there.
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

 private:
  static bool IsSlot(int i);
  void SetCell(int i, uint64_t cell, uint32_t size, SlotType type);

  int32_t code_;
  int32_t subCode_;
  uint64_t value_[kSlots];
  uint32_t size_[kSlots];
  SlotType type_[kSlots];
};
