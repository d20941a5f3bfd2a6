#pragma once
// MUpdateMouse: the hint that switches the interaction mode (the tool) of every view. The mode
// manager of a view builds it (or takes one its caller gives), fills source, mode id and flags
// and sends it; every view makes that mode active and, unless the temporary flag is set, the
// main frame shows the mode's tool bar.
//
// Registered as "MUpdateMouse", tag "MUMOUS", version 2.0, base "MUpdateBase", with a create
// function. The registry's Write and Read transfer nothing and succeed; WriteFields and
// ReadFields are the four fields' stream form for callers that store them. The tool variants of
// the segmentation tools derive from it where those tools are built.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/MUpdateBase.h"

class MBinaryFile;

class MUpdateMouse : public MUpdateBase {
 public:
  static MDynClass classMUpdateMouse;
  static MDynBase* Create();

  // Mode id 0, sender flag 1, temporary flag 0, reserved 0; no source.
  MUpdateMouse() = default;
  MUpdateMouse(const void* sender, MHintDocument* document) : MUpdateBase(sender, document) {}
  // Copies the hint base and the four fields.
  MUpdateMouse(const MUpdateMouse& other);
  MUpdateMouse& operator=(const MUpdateMouse& other);

  // The id of the mode to make active (the ids of the view's mode table).
  uint32_t modeId = 0;
  // The flag argument of the mode switch; no receiver reads it.
  uint8_t senderFlag = 1;
  // 1 when the mode carries a non-zero extra word: the main frame keeps the tool bar it shows
  // and an edit-mode view keeps its drawing state.
  uint8_t temporaryFlag = 0;
  uint8_t reserved = 0;

  // Mode id (u32), then the three bytes, in the stream's byte order → false on a short write.
  bool WriteFields(MBinaryFile& stream) const;
  // The same back, only when chunkMajor equals expectedMajor → false otherwise or on a short
  // read (the fields then keep what they held).
  bool ReadFields(MBinaryFile& stream, uint8_t chunkMajor, uint8_t expectedMajor);

  // --- Registry operations -------------------------------------------------------------------
  // A new hint of the object's own class with the hint base and the four fields, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
