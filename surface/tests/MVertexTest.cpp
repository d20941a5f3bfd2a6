#include "surface/mesh/MVertex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "surface/mesh/MTriangle.h"

namespace {

std::vector<const MTriangle*> Entries(const MVertex& v) {
  return std::vector<const MTriangle*>(v.incident, v.incident + v.count);
}

TEST(MVertex, ReserveTrianglesAllocatesOnceForTheTrianglesToCome) {
  std::vector<MTriangle> triangles(6);
  const struct {
    uint16_t reserved;
    uint16_t capacityAfterSix;  // with 6 triangles added after the reservation
  } cases[] = {{0, 12}, {1, 13}, {5, 17}, {6, 6}, {7, 7}, {40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reserved);
    MVertex v;
    ASSERT_TRUE(v.ReserveTriangles(c.reserved));
    EXPECT_EQ(v.capacity, c.reserved);
    EXPECT_EQ(v.incident == nullptr, c.reserved == 0);
    MTriangle** array = v.incident;
    for (MTriangle& t : triangles) {
      ASSERT_TRUE(v.AddTriangle(&t));
      if (v.count <= c.reserved) {
        EXPECT_EQ(v.incident, array) << "no reallocation within the reservation";
      }
    }
    EXPECT_EQ(v.capacity, c.capacityAfterSix);
    EXPECT_EQ(v.count, 6);
    // A smaller reservation keeps the array as it is.
    array = v.incident;
    ASSERT_TRUE(v.ReserveTriangles(3));
    EXPECT_EQ(v.capacity, c.capacityAfterSix);
    EXPECT_EQ(v.incident, array);
  }
}

TEST(MVertex, EntriesSurviveEveryChangeOfTheArraysStorage) {
  // Growing past 24 entries moves the array from the shared blocks to the heap and shrinking
  // moves it back; removals at random places and trims in between.
  std::vector<MTriangle> triangles(80);
  std::mt19937 random(17);
  MVertex v;
  std::vector<const MTriangle*> model;
  uint16_t capacity = 0;
  for (MTriangle& t : triangles) {
    ASSERT_TRUE(v.AddTriangle(&t));
    model.push_back(&t);
    if (model.size() > capacity) {
      capacity = static_cast<uint16_t>(capacity + MVertex::kIncidentStep);
    }
    ASSERT_EQ(v.capacity, capacity);
    ASSERT_EQ(Entries(v), model);
  }
  while (!model.empty()) {
    const size_t i = random() % model.size();
    ASSERT_TRUE(v.RemoveTriangle(model[i]));
    model.erase(model.begin() + long(i));
    if (capacity - model.size() >= MVertex::kIncidentStep) {
      capacity = static_cast<uint16_t>(model.size());
    }
    ASSERT_EQ(v.capacity, capacity);
    ASSERT_EQ(Entries(v), model);
    if (model.size() % 9 == 4) {
      v.TrimTriangles();
      capacity = static_cast<uint16_t>(model.size());
      ASSERT_EQ(v.capacity, capacity);
      ASSERT_EQ(Entries(v), model);
      // Room again after the trim: the next triangle grows it by one step.
      ASSERT_TRUE(v.AddTriangle(&triangles[0]));
      EXPECT_EQ(v.capacity, capacity + MVertex::kIncidentStep);
      v.RemoveTriangleAt(static_cast<uint16_t>(v.count - 1));
      capacity = v.capacity;
      ASSERT_EQ(Entries(v), model);
    }
  }
  EXPECT_EQ(v.count, 0);
  v.TrimTriangles();
  EXPECT_EQ(v.capacity, 0);
  EXPECT_EQ(v.incident, nullptr);
}

}  // namespace
