#include "foundation/MGeometryRecord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/MHandle.h"

namespace {

TEST(MGeometryRecordTest, FirstGetCreatesTheDefaultRecord) {
  MHandle<MGeometryRecord> geometry;
  EXPECT_EQ(geometry.GetPtr(), nullptr);
  MGeometryRecord* record = geometry.Get();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->gantryTilt, 0.0f);
  EXPECT_EQ(record->pixelSize, 0.0f);
  EXPECT_EQ(record->tiltedSliceDistance, 0.0f);
  EXPECT_EQ(record->sliceSpacing, 0.0f);
  EXPECT_EQ(std::memcmp(record->orientation, "XXX", 4), 0);
  EXPECT_EQ(geometry.Get(), record);  // created once
  EXPECT_EQ(static_cast<void*>(record), static_cast<void*>(&record->gantryTilt));
}

TEST(MGeometryRecordTest, OwnersShareOneRecordAndCreateReplacesIt) {
  MHandle<MGeometryRecord> project;
  project.Get()->pixelSize = 0.5f;
  MHandle<MGeometryRecord> volume;
  volume = project;
  EXPECT_EQ(volume.Get(), project.Get());
  EXPECT_EQ(project.GetRefCount(), 2);

  ASSERT_TRUE(volume.Create());
  EXPECT_NE(volume.Get(), project.Get());
  EXPECT_EQ(volume.Get()->pixelSize, 0.0f);
  EXPECT_EQ(project.Get()->pixelSize, 0.5f);
  EXPECT_EQ(project.GetRefCount(), 1);

  volume.Release();
  EXPECT_EQ(volume.GetPtr(), nullptr);
}

}  // namespace
