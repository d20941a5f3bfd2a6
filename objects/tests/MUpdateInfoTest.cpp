/*
 * Checks the hint objects that carry a sender together with data: a general one with codes and
 * typed slots, one with fixed mouse fields, and one for surfaces. They belong to a class registry,
 * through which the tests create them by name, cast them and copy them. A copy carries the sender
 * and the stored addresses along as they are, while the record of a general hint holds none of its
 * contents and reads back as a cleared hint. An object from CreateNew starts with count 0, so the
 * tests hand it to an MObjectRef, which then owns it.
 */
#include "objects/MUpdateInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/MObjectRef.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVObject.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateSTLBased.h"

namespace {

// Addresses above 4 GiB: a slot that kept only 32 bits would change them.
void* const kHighAddress = reinterpret_cast<void*>(uintptr_t(0x00007F12345678A0ull));
// Differs from the first address in both 32-bit halves, so mixed-up slots are noticed too.
void* const kOtherHighAddress = reinterpret_cast<void*>(uintptr_t(0x0000654321FEDCB8ull));

TEST(MUpdateInfoTest, RegisteredWithTagBelowTheHintBase) {
  EXPECT_STREQ(MUpdateInfo::classMUpdateInfo.GetTag(), "MUINFO");
  EXPECT_EQ(MUpdateInfo::classMUpdateInfo.GetMajor(), 2);
  EXPECT_EQ(MUpdateInfo::classMUpdateInfo.GetMinor(), 0);
  // The base has no create function, which is why asking for it by name at the end of this test
  // gives an empty reference.
  EXPECT_EQ(MUpdateBase::classMUpdateBase.GetCreateFunction(), nullptr);
  MObjectRef hint("MUpdateInfo");
  ASSERT_NE(hint.GetObject(), nullptr);
  EXPECT_TRUE(hint.GetObject()->IsKindOf(&MUpdateBase::classMUpdateBase));
  EXPECT_NE(hint.GetObject()->Cast(&MUpdateBase::classMUpdateBase), nullptr);
  EXPECT_EQ(hint.GetObject()->Cast(&IVObject::classIVObject), nullptr);
  EXPECT_EQ(MObjectRef("MUpdateBase").GetObject(), nullptr);
}

TEST(MUpdateInfoTest, ConstructionLeavesEverySlotUnset) {
  int sender = 0;
  MUpdateInfo withSource(&sender, nullptr);
  EXPECT_EQ(withSource.GetSender(), &sender);
  EXPECT_EQ(withSource.GetCode(), 0);
  EXPECT_EQ(withSource.GetSubCode(), 0);
  for (int i = 0; i < MUpdateInfo::kSlots; ++i) {
    EXPECT_FALSE(withSource.IsSet(i));
    EXPECT_EQ(withSource.GetType(i), MUpdateInfo::kUnset);
    EXPECT_EQ(withSource.GetInt(i), 0);
  }
  // A hint made from another takes its source only.
  withSource.SetCode(16);
  // The cast selects the constructor that takes the base class. Without it the copy constructor
  // would be chosen and the code 16 would come along.
  MUpdateInfo answer(static_cast<const MUpdateBase&>(withSource));
  EXPECT_EQ(answer.GetSender(), &sender);
  EXPECT_EQ(answer.GetCode(), 0);
}

TEST(MUpdateInfoTest, SlotsKeepTheirTypeSizeAndWholeValue) {
  MUpdateInfo hint;
  hint.SetInt(0, -7);
  hint.SetFloat(1, 2.5f);
  hint.SetPointer(2, kHighAddress);
  const char buffer[144] = {};
  hint.SetBuffer(3, buffer, sizeof buffer);
  EXPECT_EQ(hint.GetInt(0), -7);
  EXPECT_EQ(hint.GetSize(0), 4u);
  EXPECT_EQ(hint.GetFloat(1), 2.5f);
  EXPECT_EQ(hint.GetType(1), MUpdateInfo::kNumber);
  // The getters do not test the type: the float's bits read as an integer.
  EXPECT_EQ(uint32_t(hint.GetInt(1)), 0x40200000u);
  EXPECT_EQ(hint.GetPointer(2), kHighAddress);
  EXPECT_EQ(hint.GetType(2), MUpdateInfo::kPointer);
  // A bare pointer has no known length and reports 0, unlike a number with 4 or a buffer with the
  // size given to it.
  EXPECT_EQ(hint.GetSize(2), 0u);
  uint32_t size = 0;
  EXPECT_EQ(hint.GetBuffer(3, size), buffer);
  EXPECT_EQ(size, 144u);
  EXPECT_EQ(hint.GetType(3), MUpdateInfo::kBuffer);
  // Slots that were not set and a negative index get the same answer, so a caller may ask without
  // checking the range first.
  for (int i : {-1, 4, 7, 8, 100}) EXPECT_FALSE(hint.IsSet(i)) << i;
}

TEST(MUpdateInfoTest, ReuseWithoutClearKeepsOldSlotsAndClearKeepsTheSource) {
  int sender = 0;
  MUpdateInfo hint(&sender, nullptr);
  hint.SetCode(31);
  hint.SetPointer(0, kHighAddress);
  hint.SetInt(2, 4095);
  // Changing the code leaves the slots alone. Slot 2 still holds 4095 from code 31, so a hint
  // reused for another code needs Clear first if old values must not show through.
  hint.SetCode(29);
  hint.SetInt(0, 100);
  hint.SetInt(1, 200);
  EXPECT_EQ(hint.GetInt(2), 4095);
  EXPECT_TRUE(hint.IsSet(2));
  hint.Clear();
  EXPECT_EQ(hint.GetCode(), 0);
  EXPECT_FALSE(hint.IsSet(0));
  EXPECT_FALSE(hint.IsSet(2));
  EXPECT_EQ(hint.GetSender(), &sender);
}

TEST(MUpdateInfoTest, RegistryCopySharesAddressesWithCountZero) {
  int sender = 0;
  MUpdateInfo hint(&sender, nullptr);
  hint.SetCode(13);
  hint.SetSubCode(5);
  hint.SetPointer(0, kHighAddress);
  hint.SetBuffer(1, kOtherHighAddress, 12);
  hint.SetFloat(7, -1.0f);
  MDynBase* made = hint.CreateNew();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRefCount(), 0);
  MObjectRef held;
  // Takes the first reference to the new object and thereby releases it at the end of the test.
  held.AssignObject(made);
  auto* copy = static_cast<MUpdateInfo*>(made->Cast(&MUpdateInfo::classMUpdateInfo));
  EXPECT_EQ(copy->GetSender(), &sender);
  EXPECT_EQ(copy->GetCode(), 13);
  EXPECT_EQ(copy->GetSubCode(), 5);
  // These addresses are made-up numbers with no object behind them, so copying may pass them on
  // but must not read through them.
  EXPECT_EQ(copy->GetPointer(0), kHighAddress);
  uint32_t size = 0;
  EXPECT_EQ(copy->GetBuffer(1, size), kOtherHighAddress);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(copy->GetFloat(7), -1.0f);
  EXPECT_FALSE(copy->IsSet(6));
}

// The record: "MUINFO" 2.1 holding an empty "DATA" 2.0.
Bytes HintRecord() { return Chunk("MUINFO", 2, 1, Chunk("DATA", 2, 0, {})); }

TEST(MUpdateInfoTest, RecordIsEmptyAndReadsBackAsAClearedHint) {
  MUpdateInfo hint;
  hint.SetCode(22);
  hint.SetFloat(0, 12.5f);
  MemStream stream;
  ASSERT_TRUE(hint.Write(stream.file));
  // The code 22 and the float in slot 0 leave no trace in the bytes.
  EXPECT_EQ(stream.Contents(), HintRecord());

  stream.file.Seek(0, 0);
  MObjectRef read;
  // The reference starts empty: the class to create is found from the record's tag.
  ASSERT_TRUE(read.ReadObject(stream.file));
  auto* back = static_cast<MUpdateInfo*>(read.GetObject()->Cast(&MUpdateInfo::classMUpdateInfo));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetCode(), 0);
  for (int i = 0; i < MUpdateInfo::kSlots; ++i) EXPECT_FALSE(back->IsSet(i));
  // A hint record in an object file is no visualisation object.
  EXPECT_EQ(IVObject::From(read), nullptr);

  // Reading into a used hint clears it.
  MemStream again(HintRecord());
  // Writing did not change the hint, so it still has its code and slot 0 at this point and the
  // read has something to clear.
  EXPECT_TRUE(hint.Read(again.file));
  EXPECT_EQ(hint.GetCode(), 0);
  EXPECT_FALSE(hint.IsSet(0));
}

TEST(MUpdateInfoTest, RecordForms) {
  // The 1.0 record carries its data directly. The 2.1 records must contain an inner chunk that is
  // complete, but its tag may be unknown: OTHER is accepted, while an empty body is not. Lengths
  // of 40 and 9 promise more bytes than follow and make the read fail, in the outer chunk as in
  // the inner one.
  const struct {
    const char* name;
    Bytes record;
    bool read;
  } cases[] = {
      {"nested", HintRecord(), true},
      {"flat form, the chunk is the data", Chunk("MUINFO", 1, 0, U32(77)), true},
      {"nested with another part only", Chunk("MUINFO", 2, 1, Chunk("OTHER", 1, 0, {})), true},
      {"nested without room for a part", Chunk("MUINFO", 2, 1, {}), false},
      {"another class's chunk", Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, {})), false},
      {"cut header", Bytes{'M', 'U', 'I', 'N', 'F', 'O', 2}, false},
      {"length past the end", ChunkWithLength("MUINFO", 2, 1, 40, Chunk("DATA", 2, 0, {})), false},
      {"damaged nested chunk", Chunk("MUINFO", 2, 1, ChunkWithLength("DATA", 2, 0, 9, {})), false},
  };
  for (const auto& c : cases) {
    MemStream stream(c.record);
    MUpdateInfo hint;
    EXPECT_EQ(hint.Read(stream.file), c.read) << c.name;
  }
}

TEST(MUpdateMouseTest, FieldsAndTheirStreamForm) {
  MUpdateMouse hint;
  EXPECT_EQ(hint.modeId, 0u);
  EXPECT_EQ(hint.senderFlag, 1);
  EXPECT_EQ(hint.temporaryFlag, 0);
  EXPECT_EQ(hint.reserved, 0);
  EXPECT_STREQ(MUpdateMouse::classMUpdateMouse.GetTag(), "MUMOUS");

  int view = 0;
  hint.SetSource(&view, nullptr);
  hint.modeId = 0x1D;
  hint.temporaryFlag = 1;
  MemStream stream;
  ASSERT_TRUE(hint.WriteFields(stream.file));
  // Four bytes of modeId and then three single bytes, seven in total. The sender is not part of
  // them.
  EXPECT_EQ(stream.Contents(), (U32(0x1D) + Bytes{1, 1, 0}));

  stream.file.Seek(0, 0);
  MUpdateMouse back;
  // Major version 1 is refused before anything is consumed: the next call succeeds from the same
  // position without another Seek.
  EXPECT_FALSE(back.ReadFields(stream.file, 1, 2));
  EXPECT_TRUE(back.ReadFields(stream.file, 2, 2));
  EXPECT_EQ(back.modeId, 0x1Du);
  EXPECT_EQ(back.temporaryFlag, 1);
  // Five of the seven bytes. The new modeId 5 could be read in full, but the failed call must
  // leave the old 0x1D.
  MemStream cut(U32(5) + Bytes{1});
  EXPECT_FALSE(back.ReadFields(cut.file, 2, 2));
  EXPECT_EQ(back.modeId, 0x1Du);

  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(MObjectRef().AssignObject(&hint)));
  auto* made = static_cast<MUpdateMouse*>(copy.GetObject()->Cast(&MUpdateMouse::classMUpdateMouse));
  EXPECT_EQ(made->modeId, 0x1Du);
  EXPECT_EQ(made->GetSender(), &view);
}

TEST(MUpdateSTLBasedTest, TheTransparencyButtonCycles) {
  // The default fourth byte 16 of a surface colour, then every press.
  const uint8_t cycle[] = {16, 248, 184, 120, 0, 248};
  // Neighbouring values are one press apart. The default 16 is not part of the loop 248, 184, 120,
  // 0 but leads into it, and the final 248 closes it.
  for (size_t i = 0; i + 1 < sizeof cycle; ++i)
    EXPECT_EQ(MUpdateSTLBased::NextTransparency(cycle[i]), cycle[i + 1]) << int(cycle[i]);
  // Both functions share the limits 120, 184 and 248, tested here on either side. A level need not
  // be one of the cycle's own values: 183 is in the band from 120 to 183, so it goes to 0 and
  // shows image 2.
  const struct {
    uint8_t level;
    uint8_t next;
    int image;
  } edges[] = {{119, 248, 1}, {120, 0, 2},   {183, 0, 2},  {184, 120, 3},
               {247, 120, 3}, {248, 184, 4}, {255, 184, 4}};
  for (const auto& e : edges) {
    EXPECT_EQ(MUpdateSTLBased::NextTransparency(e.level), e.next) << int(e.level);
    EXPECT_EQ(MUpdateSTLBased::TransparencyImage(e.level), e.image) << int(e.level);
  }
}

TEST(MUpdateSTLBasedTest, ClassesAndCopies) {
  int bar = 0;
  MUpdateSurface surface(&bar, nullptr);
  EXPECT_EQ(surface.load, 1);
  EXPECT_EQ(surface.requestKind, MUpdateSTLBased::kNone);
  // IsKindOf and Cast must agree: a surface hint counts as its base class but not as a link hint.
  EXPECT_TRUE(surface.IsKindOf(&MUpdateSTLBased::classMUpdateSTLBased));
  EXPECT_FALSE(surface.IsKindOf(&MUpdateSTLLink::classMUpdateSTLLink));
  EXPECT_NE(surface.Cast(&MUpdateSTLBased::classMUpdateSTLBased), nullptr);
  EXPECT_EQ(surface.Cast(&MUpdateSTLLink::classMUpdateSTLLink), nullptr);

  // Moves the fields off their defaults, so the copy cannot pass by merely being newly
  // constructed.
  surface.requestKind = MUpdateSTLBased::kShowHide;
  surface.load = 0;
  surface.object.CreateByName("MUpdateInfo");
  MDynBase* made = surface.CreateNew();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRefCount(), 0);
  MObjectRef held;
  held.AssignObject(made);
  // CreateNew returns a base pointer, yet the object must be of the full surface class and not of
  // the base that declares the fields.
  EXPECT_EQ(made->GetDynClass(), &MUpdateSurface::classMUpdateSurface);
  auto* copy = static_cast<MUpdateSTLBased*>(made->Cast(&MUpdateSTLBased::classMUpdateSTLBased));
  EXPECT_EQ(copy->load, 0);
  EXPECT_EQ(copy->requestKind, MUpdateSTLBased::kShowHide);
  EXPECT_EQ(copy->object.GetObject(), surface.object.GetObject());
  // The hint's object is held by a counted reference, so the copy shares it and raises its count
  // from 1 to 2 instead of duplicating it.
  EXPECT_EQ(surface.object.GetRefCount(), 2);
  EXPECT_TRUE(copy->IsSentBy(&bar));
}

}  // namespace
