// The scene interface as the scene folder implements it: one object that is a view point and an
// oriented axis at once, answering the registry for both.
#include "objects/IVScene.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "foundation/MTransform.h"
#include "objects/IVObject.h"
#include "objects/IVPar.h"

namespace {

// Keeps its entries in two parallel vectors, so one index names an object together with its
// parameter record. Lookups outside the range answer null or false, which lets callers pass a "not
// found" index on without testing it first.
class TestScene : public IVScene {
 public:
  static MDynClass classTestScene;
  static MDynBase* Create() { return new (std::nothrow) TestScene; }

  // Both vectors grow together; the index arithmetic elsewhere relies on their equal length. The
  // handles keep the object and the record alive, and repeated pairs are not filtered out.
  void AddObject(const MObjectRef& object, const MObjectRef& record) override {
    objects.push_back(object);
    records.push_back(record);
  }
  uint32_t GetObjectCount() const override { return uint32_t(objects.size()); }
  // Object and record must both match, since one object may be entered with several records. The
  // first match wins, and a miss returns the entry count, one past the last valid index.
  uint32_t FindObjectByPar(const IVObject* object, const IVPar* record) const override {
    for (size_t i = 0; i < objects.size(); ++i)
      if (IVObject::From(objects[i]) == object && IVPar::From(records[i].GetObject()) == record)
        return uint32_t(i);
    return GetObjectCount();
  }
  // The index is stored unchecked. The getters compare it with the size on each call, so it may be
  // set before the entry exists.
  void SetCurrentEntry(uint32_t index) override { current = index; }
  IVObject* GetEntryObject(uint32_t index) const override {
    return index < objects.size() ? IVObject::From(objects[index]) : nullptr;
  }
  IVPar* GetEntryPar(uint32_t index) const override {
    return index < records.size() ? IVPar::From(records[index].GetObject()) : nullptr;
  }
  bool IsEntryVisible(uint32_t index) const override { return index < objects.size(); }
  IVObject* GetCurrentObject() const override {
    return current < objects.size() ? IVObject::From(objects[current]) : nullptr;
  }
  IVPar* GetCurrentPar() const override {
    return current < records.size() ? IVPar::From(records[current].GetObject()) : nullptr;
  }
  // The single placement serves whichever entry is current. The pointer leads into the scene
  // itself and must not outlive it.
  const MTransform* GetCurrentPlacement() const override {
    return current < objects.size() ? &placement : nullptr;
  }
  // A null result means that the test scene offers no copy of itself.
  MDynBase* CreateNew() const override { return nullptr; }
  const MDynClass* GetDynClass() const override { return &classTestScene; }
  // The view point is asked before the axis, so a descriptor that both know, such as the root, is
  // answered by the view point's part. Swapping the two lines would change the address returned
  // for the root.
  void* Cast(const MDynClass* d) override {
    if (d == &classTestScene) return static_cast<TestScene*>(this);
    if (void* part = IVViewPoint::Cast(d)) return part;
    return IVAxisOrient::Cast(d);
  }

  std::vector<MObjectRef> objects;
  std::vector<MObjectRef> records;
  // Larger than any index in use, so a new scene has no current entry until one is chosen.
  uint32_t current = 0xFFFFFFFF;
  MTransform placement;
};

// Both base names are registered because the kind-of checks below expect the scene to count as a
// view point and as an axis.
MDynClass TestScene::classTestScene =
    MDynClass::Register("TestScene", &TestScene::Create, "IVViewPoint", "IVAxisOrient");

TEST(IVSceneTest, ASceneIsAViewPointAndAnAxis) {
  MObjectRef made("TestScene");
  MDynBase* scene = made.GetObject();
  ASSERT_NE(scene, nullptr);
  IVViewPoint* view = IVViewPoint::From(scene);
  IVAxisOrient* axis = IVAxisOrient::From(scene);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(IVAxis::From(scene), static_cast<IVAxis*>(axis));
  EXPECT_TRUE(scene->IsKindOf(&IVViewPoint::classIVViewPoint));
  EXPECT_TRUE(scene->IsKindOf(&IVAxis::classIVAxis));
  EXPECT_EQ(scene->Cast(MDynClass::GetRoot()), static_cast<MDynBase*>(view));
  // An object placed by the scene's axis takes a copy of it.
  axis->Set("LPB", 1, 1, 2, 0, 0, 0);
  MObjectRef object("IVObjectTrans");
  // The scene is passed as a plain object, and its axis part supplies the values. The code "LPB"
  // read back below shows that the part was found through the cast.
  ASSERT_TRUE(IVObject::From(object)->SetAxis(scene));
  EXPECT_STREQ(IVObject::From(object)->GetAxisOrient()->GetCode(), "LPB");

  auto* entries = static_cast<TestScene*>(scene->Cast(&TestScene::classTestScene));
  MObjectRef record("IVParClip");
  entries->AddObject(object, record);
  EXPECT_EQ(entries->FindObjectByPar(IVObject::From(object), IVPar::From(record.GetObject())), 0u);
  // Adding an entry does not select it: the current object stays null until SetCurrentEntry is
  // called.
  EXPECT_EQ(entries->GetCurrentObject(), nullptr);
  entries->SetCurrentEntry(0);
  EXPECT_EQ(entries->GetCurrentObject(), IVObject::From(object));
}

}  // namespace
