#include <gtest/gtest.h>

#include <functional>

#include "foundation/MDynClass.h"
#include "foundation/MMemFile.h"
#include "imaging/MMaskTable.h"
#include "imaging/MUpdateMouseCavity.h"
#include "imaging/MUpdateMouseEdit.h"
#include "imaging/MUpdateMouseRegGrow.h"
#include "imaging/MUpdateMouseThreshold.h"

namespace {

// Registration, cast, copy and (empty) stream form of one tool hint class: `fill` sets the
// added fields, `same` compares them.
template <class Hint>
void CheckToolHint(const MDynClass& own, const char* name,
                   const std::function<void(Hint&)>& fill,
                   const std::function<bool(const Hint&, const Hint&)>& same) {
  SCOPED_TRACE(name);
  EXPECT_STREQ(own.GetName(), name);
  EXPECT_FALSE(own.HasTag());
  ASSERT_EQ(own.GetBaseCount(), 1u);
  EXPECT_EQ(own.GetBase(0), &MUpdateMouse::classMUpdateMouse);

  MDynBase* created = MDynClass::CreateByName(name);
  ASSERT_NE(created, nullptr);
  auto* fresh = static_cast<Hint*>(created->Cast(&own));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(same(*fresh, Hint()));
  EXPECT_EQ(fresh->modeId, 0u);
  EXPECT_EQ(fresh->temporaryFlag, 0);
  EXPECT_EQ(fresh->GetSender(), nullptr);
  delete created;

  int sender = 0;
  Hint hint(&sender, nullptr);
  fill(hint);
  EXPECT_FALSE(same(hint, Hint()));
  hint.modeId = 7;
  hint.temporaryFlag = 1;
  hint.senderFlag = 0;
  EXPECT_EQ(hint.GetDynClass(), &own);
  EXPECT_TRUE(hint.IsKindOf(&MUpdateMouse::classMUpdateMouse));
  EXPECT_EQ(hint.Cast(&own), &hint);
  EXPECT_EQ(hint.Cast(&MUpdateMouse::classMUpdateMouse), static_cast<MUpdateMouse*>(&hint));
  EXPECT_EQ(hint.Cast(&MUpdateBase::classMUpdateBase), static_cast<MUpdateBase*>(&hint));
  EXPECT_EQ(hint.Cast(MDynBase::GetRootClass()), static_cast<MDynBase*>(&hint));
  // No other class's record, a sibling tool hint's included.
  for (const MDynClass* other :
       {&MUpdateMouseThreshold::classMUpdateMouseThreshold,
        &MUpdateMouseRegGrow::classMUpdateMouseRegGrow,
        &MUpdateMouseCavity::classMUpdateMouseCavity, &MUpdateMouseEdit::classMUpdateMouseEdit}) {
    if (other != &own) EXPECT_EQ(hint.Cast(other), nullptr) << other->GetName();
  }

  MDynBase* made = hint.CreateNew();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRefCount(), 0);
  EXPECT_EQ(made->GetDynClass(), &own);
  auto* copy = static_cast<Hint*>(made->Cast(&own));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(same(*copy, hint));
  EXPECT_EQ(copy->modeId, 7u);
  EXPECT_EQ(copy->temporaryFlag, 1);
  EXPECT_EQ(copy->senderFlag, 0);
  EXPECT_TRUE(copy->IsSentBy(&sender));
  delete made;

  MMemFile stream;
  EXPECT_TRUE(hint.Write(stream));
  EXPECT_TRUE(hint.Read(stream));
  EXPECT_EQ(stream.Tell(), 0);
}

TEST(MUpdateMouseTools, ClassesCastsAndCopies) {
  MMask mask;
  CheckToolHint<MUpdateMouseThreshold>(
      MUpdateMouseThreshold::classMUpdateMouseThreshold, "MUpdateMouseThreshold",
      [&](MUpdateMouseThreshold& h) { h.mask = &mask; },
      [](const MUpdateMouseThreshold& a, const MUpdateMouseThreshold& b) {
        return a.mask == b.mask;
      });
  CheckToolHint<MUpdateMouseRegGrow>(
      MUpdateMouseRegGrow::classMUpdateMouseRegGrow, "MUpdateMouseRegGrow",
      [](MUpdateMouseRegGrow& h) {
        h.source = 3;
        h.target = MMaskTable::kNoMask;
      },
      [](const MUpdateMouseRegGrow& a, const MUpdateMouseRegGrow& b) {
        return a.source == b.source && a.target == b.target;
      });
  CheckToolHint<MUpdateMouseCavity>(
      MUpdateMouseCavity::classMUpdateMouseCavity, "MUpdateMouseCavity",
      [](MUpdateMouseCavity& h) {
        h.source = 2;
        h.target = 9;
      },
      [](const MUpdateMouseCavity& a, const MUpdateMouseCavity& b) {
        return a.source == b.source && a.target == b.target;
      });
  CheckToolHint<MUpdateMouseEdit>(
      MUpdateMouseEdit::classMUpdateMouseEdit, "MUpdateMouseEdit",
      [&](MUpdateMouseEdit& h) {
        h.mask = &mask;
        h.operation = MUpdateMouseEdit::kThreshold;
      },
      [](const MUpdateMouseEdit& a, const MUpdateMouseEdit& b) {
        return a.mask == b.mask && a.operation == b.operation;
      });
}

TEST(MUpdateMouseTools, SourceAndTargetBeforeRegionGrowingAndCavityFill) {
  struct Case {
    const char* name;
    uint16_t current, source, target;
    uint16_t used;  // the slots in use: bits
    uint32_t wantSource, wantTarget;
  };
  const Case cases[] = {
      // Source equals current: the stored target stays as far as the repair allows.
      {"kept", 2, 2, 5, (1 << 2) | (1 << 5), 2, 5},
      {"kept but unused", 2, 2, 5, (1 << 2), 2, 0},
      // Source differs: a new mask, i.e. the first free slot.
      {"new", 2, 4, 5, (1 << 2) | (1 << 4) | (1 << 5), 2, 0},
      {"new after the used ones", 0, 4, 5, 0x7, 0, 3},
      {"all in use", 3, 0, 1, 0xFFFF, 3, 15},
      {"source through the current one", 1, MMaskTable::kCurrentMask, MMaskTable::kNoMask, 0x3, 1,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MMaskTable table;
    for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) {
      if (c.used & (1u << i)) table.UseMask(i);
    }
    ASSERT_TRUE(table.SetCurrent(c.current));
    ASSERT_TRUE(table.SetSource(c.source));
    ASSERT_TRUE(table.SetTarget(c.target));
    MUpdateMouseRegGrow hint;
    PrepareToolMasks(table, hint.source, hint.target);
    EXPECT_EQ(hint.source, c.wantSource);
    EXPECT_EQ(hint.target, c.wantTarget);
    EXPECT_EQ(table.GetSource(), c.wantSource);
    EXPECT_EQ(table.GetTarget(), c.wantTarget);
  }
}

TEST(MUpdateMouseTools, EditTakesTheCurrentMaskOnlyWhenItIsInUse) {
  MMaskTable table;
  ASSERT_TRUE(table.SetCurrent(4));
  MUpdateMouseEdit hint;
  hint.mask = table.GetMask(0);
  EXPECT_FALSE(hint.TakeCurrentMask(table));
  EXPECT_EQ(hint.mask, nullptr);
  table.UseMask(4);
  EXPECT_TRUE(hint.TakeCurrentMask(table));
  EXPECT_EQ(hint.mask, table.GetMask(4));
}

}  // namespace
