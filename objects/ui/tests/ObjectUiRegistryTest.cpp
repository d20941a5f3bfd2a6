// The registry of the objects' window sides: lookup through the base classes, unknown classes,
// double registration, and the views' calls with and without an entry. No window is opened.
#include <gtest/gtest.h>

#include "foundation/MDynClass.h"
#include "objects/IVParPoint.h"
#include "objects/IVPoint.h"
#include "objects/HintRouting.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/ui/IVObjectUi.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "objects/ui/PointUi.h"
#include "platform/ui/CMenu.h"

namespace {

// A small tree of its own: Base ← Middle ← Leaf, Mixed with bases Other and Middle, and Other.
MDynClass gBase = MDynClass::Register("UiRegistryTestBase", nullptr, "MDynBase");
MDynClass gMiddle = MDynClass::Register("UiRegistryTestMiddle", nullptr, "UiRegistryTestBase");
MDynClass gLeaf = MDynClass::Register("UiRegistryTestLeaf", nullptr, "UiRegistryTestMiddle");
MDynClass gOther = MDynClass::Register("UiRegistryTestOther", nullptr, "MDynBase");
MDynClass gMixed = MDynClass::Register("UiRegistryTestMixed", nullptr, "UiRegistryTestOther",
                                       "UiRegistryTestMiddle");

// Counts the hints sent to the document.
class HintCount : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase&) override { ++count; }
  int count = 0;
};

// An entry that answers a fixed value and counts its calls, appending nothing.
class FakeUi : public IVObjectUi {
 public:
  explicit FakeUi(bool answer) : answer_(answer) {}
  bool AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu&, uint32_t) const override {
    ++menus;
    return answer_;
  }
  bool EditProperties(IVObjectMouse&, const MUpdateBase&, CWnd*) const override {
    ++dialogs;
    return answer_;
  }
  mutable int menus = 0;
  mutable int dialogs = 0;

 private:
  bool answer_;
};

// An entry that answers the object's Delete itself (refusing it) and counts the runs.
class DeletingUi : public FakeUi {
 public:
  DeletingUi() : FakeUi(false) {}
  bool HandlesCommand(uint32_t command) const override {
    return command == IVPoint::kDeleteCommand;
  }
  bool RunCommand(IVObjectMouse&, uint32_t, IVPar*, IVEngine&, CWnd*) const override {
    ++runs;
    return false;
  }
  mutable int runs = 0;
};

TEST(ObjectUiRegistryTest, FindsTheClassOrItsNearestRegisteredBase) {
  ObjectUiRegistry registry;
  FakeUi base(true);
  FakeUi other(true);
  ASSERT_TRUE(registry.Register(gBase, base));
  EXPECT_EQ(registry.Find(&gBase), &base);
  EXPECT_EQ(registry.Find(&gMiddle), &base);
  EXPECT_EQ(registry.Find(&gLeaf), &base);
  EXPECT_EQ(registry.Find(&gMixed), &base);

  // A nearer entry hides the farther one for its class and those below it only.
  FakeUi middle(true);
  ASSERT_TRUE(registry.Register(gMiddle, middle));
  EXPECT_EQ(registry.Find(&gBase), &base);
  EXPECT_EQ(registry.Find(&gMiddle), &middle);
  EXPECT_EQ(registry.Find(&gLeaf), &middle);

  // Bases are walked in declaration order: the first base's branch answers first.
  ASSERT_TRUE(registry.Register(gOther, other));
  EXPECT_EQ(registry.Find(&gMixed), &other);
}

TEST(ObjectUiRegistryTest, UnknownClassesHaveNoEntry) {
  ObjectUiRegistry registry;
  FakeUi base(true);
  EXPECT_EQ(registry.Find(&gLeaf), nullptr);  // empty registry
  ASSERT_TRUE(registry.Register(gBase, base));
  EXPECT_EQ(registry.Find(&gOther), nullptr);
  EXPECT_EQ(registry.Find(MDynClass::GetRoot()), nullptr);  // a base is not found from above
  EXPECT_EQ(registry.Find(nullptr), nullptr);
}

TEST(ObjectUiRegistryTest, ASecondRegistrationIsRefusedAndTheFirstStays) {
  ObjectUiRegistry registry;
  FakeUi first(true);
  FakeUi second(false);
  ASSERT_TRUE(registry.Register(gMiddle, first));
  EXPECT_FALSE(registry.Register(gMiddle, second));
  EXPECT_FALSE(registry.Register(gMiddle, first));
  EXPECT_EQ(registry.Find(&gMiddle), &first);
  EXPECT_EQ(registry.Find(&gLeaf), &first);
  // The program's registry holds the point's entry and refuses a replacement as well.
  FakeUi intruder(false);
  EXPECT_FALSE(ObjectUiRegistry::Global().Register(IVPoint::classIVPoint, intruder));
  EXPECT_NE(dynamic_cast<const PointUi*>(ObjectUiRegistry::Global().Find(&IVPoint::classIVPoint)),
            nullptr);
}

TEST(ObjectUiRegistryTest, TheViewsCallsGoToTheEntryElseToTheObjectsDefault) {
  IVPoint point(1, 2, 3);
  IVParPoint record;
  RecordingEngine engine;
  CMenu menu;  // not created: neither the fake entry nor the default touches it

  ObjectUiRegistry empty;
  EXPECT_TRUE(empty.AppendPopupMenu(point, &record, menu, 1));  // IVObjectMouse's default
  EXPECT_FALSE(empty.EditProperties(point, engine, nullptr));

  // An entry on a base of IVPoint answers for the point.
  ObjectUiRegistry registry;
  FakeUi refusing(false);
  ASSERT_TRUE(registry.Register(IVObjectMouse::classIVObjectMouse, refusing));
  EXPECT_FALSE(registry.AppendPopupMenu(point, &record, menu, 1));
  EXPECT_FALSE(registry.EditProperties(point, engine, nullptr));
  EXPECT_EQ(refusing.menus, 1);
  EXPECT_EQ(refusing.dialogs, 1);

  // The program's own entry for the point opens "Point info" (PointUiTest).
}

TEST(ObjectUiRegistryTest, PropertiesOfThePopupOpenTheEntrysDialogOtherCommandsGoToTheObject) {
  IVPoint point(1, 2, 3);
  IVParPoint record;
  RecordingEngine engine;
  ObjectUiRegistry registry;
  FakeUi cancelled(false);  // the user cancels the dialog: the command is handled all the same
  ASSERT_TRUE(registry.Register(IVPoint::classIVPoint, cancelled));
  ObjectUiRegistry empty;
  struct Case {
    const ObjectUiRegistry* registry;
    uint32_t command;
    bool handled;
    int dialogs;  // of the entry, counted over the cases
  };
  const Case cases[] = {
      {&registry, IVPoint::kPropertiesCommand, true, 1},
      {&registry, IVPoint::kDeleteCommand, true, 1},  // the point announces its deletion
      {&registry, 0x4003, false, 1},
      {&empty, IVPoint::kPropertiesCommand, false, 1},  // no entry: the point's own answer
      {&empty, IVPoint::kDeleteCommand, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.registry->RunPopupCommand(point, c.command, &record, engine, nullptr), c.handled)
        << std::hex << c.command;
    EXPECT_EQ(cancelled.dialogs, c.dialogs) << std::hex << c.command;
  }
  EXPECT_EQ(cancelled.menus, 0);
}

TEST(ObjectUiRegistryTest, ACommandTheEntryAnswersNeverReachesTheObject) {
  IVPoint point(1, 2, 3);
  IVParPoint record;
  RecordingEngine engine;
  HintCount hints;
  engine.SetDocument(&hints);
  ObjectUiRegistry registry;
  DeletingUi entry;
  ASSERT_TRUE(registry.Register(IVPoint::classIVPoint, entry));
  // The entry's answer is the result, and the point sends no deletion of its own.
  EXPECT_FALSE(registry.RunPopupCommand(point, IVPoint::kDeleteCommand, &record, engine, nullptr));
  EXPECT_EQ(entry.runs, 1);
  EXPECT_EQ(hints.count, 0);
  // The commands it does not answer keep their way: Properties to its dialog.
  EXPECT_TRUE(registry.RunPopupCommand(point, IVPoint::kPropertiesCommand, &record, engine,
                                       nullptr));
  EXPECT_EQ(entry.runs, 1);
  EXPECT_EQ(entry.dialogs, 1);
}

}  // namespace
