// The implant and the free reslice drawn in a slice view: what a drawn pair of points makes,
// and the press, drag and release of the two creation modes.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "implant/IVCylImplant.h"
#include "implant/IVReslice.h"
#include "objects/IVAxis.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/objects/IVParSTLData.h"

namespace {

// The document side of hint 13: keeps a handle on every object and record announced.
class CreatedLog : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr || info->GetCode() != MUpdateInfo::kObjectCreated) return;
    MObjectRef object, record;
    object.AssignObject(info->GetObject(0));
    record.AssignObject(info->GetObject(1));
    objects.push_back(object);
    records.push_back(record);
  }
  std::vector<MObjectRef> objects, records;
};

constexpr float kNan = NAN;

struct PointsCase {
  const char* caption;
  float first[3], second[3];
  bool made;
};
const PointsCase kPointsCases[] = {
    {"a line", {10, 20, 5}, {10, 40, 5}, true},
    {"a line across slices", {10, 20, 5}, {10, 20, 9}, true},
    {"equal points", {10, 20, 5}, {10, 20, 5}, false},
    {"a point not finite", {10, 20, 5}, {kNan, 20, 5}, false},
    {"an infinite point", {INFINITY, 20, 5}, {10, 20, 5}, false},
};

TEST(DrawnObjectsTest, AnImplantStartsAtTheFirstPointWithTheCatalogueDefaults) {
  for (const PointsCase& c : kPointsCases) {
    SCOPED_TRACE(c.caption);
    CreatedLog log;
    MUpdateInfo source(&log);
    MObjectRef axis("IVAxisOrient");
    IVAxisOrient::From(axis.GetObject())->SetOrigin(1, 2, 3);
    EXPECT_EQ(IVCylImplant::CreateDrawn(source, axis.GetObject(), c.first, c.second), c.made);
    ASSERT_EQ(log.objects.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const IVCylImplant* implant = IVCylImplant::From(log.objects[0]);
    ASSERT_NE(implant, nullptr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(implant->p1[k], c.first[k]);
      EXPECT_EQ(implant->p2[k], c.second[k]);
    }
    EXPECT_EQ(implant->diameter, 3.75f);
    EXPECT_EQ(implant->radius, 1.875f);
    EXPECT_EQ(implant->length, 13.0f);
    EXPECT_EQ(implant->extra, 200.0f);
    EXPECT_EQ(implant->system, 0u);
    EXPECT_EQ(implant->type, 0);
    EXPECT_TRUE(implant->active && implant->visible);
    EXPECT_EQ(implant->shading, IVCylImplant::kShaded);
    // The mesh runs 13 mm from the first point whatever the distance of the second.
    float minX, maxX, minY, maxY, minZ, maxZ;
    implant->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
    EXPECT_GT(std::max({maxX - minX, maxY - minY, maxZ - minZ}), 12.9f);
    ASSERT_NE(implant->GetAxisOrient(), nullptr);
    float ox, oy, oz;
    implant->GetAxisOrient()->GetOrigin(ox, oy, oz);
    EXPECT_EQ(ox + oy + oz, 6.0f);
    const IVParSTLData* record = IVParSTLData::From(log.records[0].GetObject());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->displayMode, IVParSTLData::kModeSurface);
    const MColor& colour = record->IVParBaseLine::color;
    EXPECT_EQ(colour.red + 0, 255);
    EXPECT_EQ(colour.green + 0, 64);
    EXPECT_EQ(colour.blue + 0, 64);
  }
}

TEST(DrawnObjectsTest, AFreeResliceTakesTheNextFreeNameOnlyWhenMade) {
  MObjectRef probe("IVReslice");
  IVReslice::From(probe)->SetKind(IVReslice::kFree);
  int next = std::stoi(IVReslice::From(probe)->GetName().c_str() + 1) + 1;
  for (const PointsCase& c : kPointsCases) {
    SCOPED_TRACE(c.caption);
    CreatedLog log;
    MUpdateInfo source(&log);
    EXPECT_EQ(IVReslice::CreateDrawn(source, nullptr, c.first, c.second), c.made);
    ASSERT_EQ(log.objects.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const IVReslice* reslice = IVReslice::From(log.objects[0]);
    ASSERT_NE(reslice, nullptr);
    EXPECT_NE(log.records[0].GetObject()->Cast(&IVParReslice::classIVParReslice), nullptr);
    EXPECT_EQ(reslice->GetKind(), IVReslice::kFree);
    EXPECT_EQ(std::string(reslice->GetName().c_str()), "F" + std::to_string(next++));
    EXPECT_TRUE(reslice->active && reslice->visible);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(reslice->p1[k], c.first[k]);
      EXPECT_EQ(reslice->p2[k], c.second[k]);
    }
  }
}

}  // namespace
