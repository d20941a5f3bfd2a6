/*
 * Copies the mode-switch hint and moves its four fields to and from a stream. CreateNew relies on
 * the assignment operator, so a field added to the class must be added there and in the copy
 * constructor. WriteFields and ReadFields must keep the same order and widths.
 */
#include "objects/MUpdateMouse.h"

#include <new>

#include "foundation/MBinaryFile.h"

MDynClass MUpdateMouse::classMUpdateMouse =
    MDynClass::RegisterTagged("MUpdateMouse", "MUMOUS", 2, 0, &MUpdateMouse::Create, "MUpdateBase");

MDynBase* MUpdateMouse::Create() { return new (std::nothrow) MUpdateMouse; }

MUpdateMouse::MUpdateMouse(const MUpdateMouse& other)
    : MDynBase(other),
      MUpdateBase(other.GetSender(), other.GetDocument()),
      modeId(other.modeId),
      senderFlag(other.senderFlag),
      temporaryFlag(other.temporaryFlag),
      reserved(other.reserved) {}

MUpdateMouse& MUpdateMouse::operator=(const MUpdateMouse& other) {
  // Only the source and the fields are assigned; the MDynBase part of the target is left alone.
  SetSourceFrom(other);
  modeId = other.modeId;
  senderFlag = other.senderFlag;
  temporaryFlag = other.temporaryFlag;
  reserved = other.reserved;
  return *this;
}

bool MUpdateMouse::WriteFields(MBinaryFile& stream) const {
  uint32_t mode = modeId;
  const uint8_t flags[3] = {senderFlag, temporaryFlag, reserved};
  return stream.Write32(&mode, 1) == 1 && stream.Write8(flags, 3) == 3;
}

bool MUpdateMouse::ReadFields(MBinaryFile& stream, uint8_t chunkMajor, uint8_t expectedMajor) {
  // A version mismatch returns before any byte is consumed.
  if (chunkMajor != expectedMajor) return false;
  uint32_t mode = 0;
  uint8_t flags[3] = {0, 0, 0};
  // Reading into locals first means a short read changes no field, though the stream may already
  // have advanced.
  if (stream.Read32(&mode, 1) != 1 || stream.Read8(flags, 3) != 3) return false;
  modeId = mode;
  senderFlag = flags[0];
  temporaryFlag = flags[1];
  reserved = flags[2];
  return true;
}

MDynBase* MUpdateMouse::CreateNew() const {
  return CreateFilledCopy<MUpdateMouse>(&classMUpdateMouse,
                                        [this](MUpdateMouse& copy) { copy = *this; });
}

const MDynClass* MUpdateMouse::GetDynClass() const { return &classMUpdateMouse; }

void* MUpdateMouse::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateMouse ? static_cast<MUpdateMouse*>(this)
                                          : MUpdateBase::Cast(descriptor);
}
