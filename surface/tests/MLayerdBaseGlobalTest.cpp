/*
 * Exercises a database of polyline sets through its calls and through the binary records it reads
 * and writes. Small helpers build records byte by byte: values and texts are encoded, laid out as
 * slices and sets, and wrapped in chunk headers, then passed through a little-endian memory file.
 * The tests go from the reset state over index handling and stored geometry to the record format,
 * older versions and malformed input. Within a test the statements build on each other, so their
 * order matters.
 */
#include "surface/polylines/MLayerdBaseGlobal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "surface/polylines/IVLayerdBaseGlobalPar.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kLittleEndian = 7;

// Shifting the value as unsigned keeps negative numbers well defined and puts the low byte first:
// 16 gives 16, 0, 0, 0 and -1 gives four bytes of 0xFF.
Bytes I32(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Text(const std::string& text) {
  Bytes out{uint8_t(text.size()), uint8_t(text.size() >> 8)};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// The header takes 12 bytes: the id padded with zeros to six, two version bytes and a 32-bit size.
// The size counts the data alone, so a nested chunk adds its own 12 bytes to the outer size.
Bytes Chunk(const char* id, uint8_t major, uint8_t minor, const Bytes& data) {
  Bytes out(6, 0);
  for (int i = 0; i < 6 && id[i] != '\0'; ++i) out[size_t(i)] = uint8_t(id[i]);
  out.push_back(major);
  out.push_back(minor);
  return out + I32({int32_t(data.size())}) + data;
}

// Get() makes the handle's body on first access, and Attach then takes over the block, which is
// why it comes from malloc and is not freed here.
MPointBlockList Polyline(std::initializer_list<Point2i> points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  size_t i = 0;
  for (const Point2i& p : points) block[i++] = p;
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

// A memory file in little-endian order over bytes.
struct MemStream {
  // The vector is moved into the member before OpenRead gets its address. Declared ahead of the
  // file, it is also destroyed after it, so the storage outlasts the reading.
  explicit MemStream(Bytes data) : bytes(std::move(data)) {
    file.OpenRead(int32_t(bytes.size()), bytes.data());
    file.GetByteOrder().SetFileOrder(kLittleEndian);
  }
  Bytes bytes;
  MMemFile file;
};

// Returns a copy of the buffer because the file goes away on return. A failed write is reported
// with EXPECT_TRUE, as the ASSERT macros do not compile in a function that returns a value.
Bytes Written(MLayerdBaseGlobal& base) {
  MMemFile file;
  file.OpenWrite(0, nullptr);
  file.GetByteOrder().SetFileOrder(kLittleEndian);
  EXPECT_TRUE(base.Write(file));
  const uint8_t* data = static_cast<const uint8_t*>(file.GetBuffer());
  return Bytes(data, data + file.GetLength());
}

bool Read(MLayerdBaseGlobal& base, const Bytes& bytes) {
  MemStream stream(bytes);
  return base.Read(stream.file);
}

// A slice record with one open stroke of two points at height z.
Bytes Slice(int32_t z) {
  // The slice's polyline count, height and box come first, 24 bytes; then the stroke's height,
  // closed byte, box, point count and points, 41 bytes. Boxes are stored as minimum and maximum
  // per axis.
  return I32({1, z, 0, 10, 0, 10}) + I32({z}) + Bytes{0} + I32({0, 10, 0, 10}) + I32({2}) +
         I32({0, 0, 10, 10});
}
Bytes EmptySlice() {
  return I32(
      {0, int32_t(0x80000000), 0x7FFFFFFF, int32_t(0x80000000), 0x7FFFFFFF, int32_t(0x80000000)});
}

// Two sets: "Skull" (visible, used, red) with two slices, "B" (hidden, unused) with none.
Bytes TwoSetData() {
  // A set is its slice count, two flag bytes, the name, four colour bytes and then the slices, so
  // the slices of "Skull" start 17 bytes into its set.
  return I32({2}) + I32({2}) + Bytes{1, 1} + Text("Skull") + Bytes{255, 0, 0, 0} + Slice(0) +
         EmptySlice() + I32({0}) + Bytes{0, 0} + Text("B") + Bytes{1, 2, 3, 0};
}

MLayerdBaseGlobal& Base(MObjectRef& ref) { return *MLayerdBaseGlobal::From(ref.GetObject()); }

TEST(MLayerdBaseGlobalTest, AResetDatabaseHasTheSixteenMaskSets) {
  MObjectRef ref("MLayerdBaseGlobal");
  ASSERT_NE(ref.GetObject(), nullptr);
  MLayerdBaseGlobal& base = Base(ref);
  EXPECT_EQ(base.GetPassMask(), 5);
  EXPECT_NE(IVObjectMouse::classIVObjectMouse.GetName(), nullptr);
  ASSERT_EQ(base.GetSetCount(), 16u);
  MString name;
  for (uint32_t i = 0; i < 16; ++i) {
    ASSERT_TRUE(base.GetSetName(i, name));
    EXPECT_TRUE(name == ("Set " + std::to_string(i + 1)).c_str()) << i;
    EXPECT_EQ(base.IsSetUsed(i), 0);
    EXPECT_EQ(base.GetSetFlags(i), 1);
  }
  EXPECT_FALSE(base.GetSetName(16, name));
  EXPECT_EQ(base.GetSetFlags(16), 0);
  EXPECT_EQ(base.GetCurrentSet(), MLayerdBaseGlobal::kNone);
  EXPECT_EQ(base.ResolveCurrent(), 0u);
  EXPECT_EQ(base.GetGrowthDistance(), 9.0f);
  EXPECT_EQ(base.GetCorrelation(), 97.0f) << "the reset distance shows as 97 %";
  EXPECT_EQ(base.GetAutoMultiSelect(), 1);
  // The reset maximum is INT32_MIN + 1, one above the INT32_MIN that the box of an empty slice
  // record holds.
  EXPECT_EQ(base.box[1], int32_t(0x80000001));
  // Neighbouring sets have neighbouring palette colours.
  const int second = (MPolylineSet::NextPaletteEntry() + 15) % 16;
  // Adding 15 modulo 16 steps one palette entry back, with 0 wrapping to 15, so the last of the
  // sixteen sets must have the colour just before the entry that comes next.
  EXPECT_EQ(base.GetSetColour(15), MPolylineSet::PaletteColour(second).GetColorRef());
  EXPECT_EQ(base.GetSetColour(99), base.GetSetColour(0));
  MObjectRef record = base.CreatePar();
  ASSERT_NE(IVLayerdBaseGlobalPar::From(record.GetObject()), nullptr);
  EXPECT_EQ(IVLayerdBaseGlobalPar::From(record.GetObject())->closing, 1);
}

TEST(MLayerdBaseGlobalTest, SetsGrowOnDemandAndIndicesResolve) {
  MLayerdBaseGlobal base;
  // Asking for index 20 fills the gap as well: sets 16 to 20 are added, 21 in all. Their names
  // count from "Selection 1" at index 16, so the number is the index minus 15.
  ASSERT_NE(base.GetSet(20), nullptr);
  EXPECT_EQ(base.GetSetCount(), 21u);
  MString name;
  ASSERT_TRUE(base.GetSetName(16, name));
  EXPECT_TRUE(name == "Selection 1");
  ASSERT_TRUE(base.GetSetName(20, name));
  EXPECT_TRUE(name == "Selection 5");
  EXPECT_EQ(base.GetSetFlags(20), 1);
  EXPECT_EQ(base.IsSetUsed(20), 0);

  MLayerdBaseGlobal full;
  // A single point is enough for a set to count as taken. With 5 to 15 filled, the search from 5
  // finds nothing and appends index 16, while the search from 0 finds set 0 still empty.
  for (uint32_t i = 5; i < 16; ++i) {
    ASSERT_TRUE(full.GetSet(i)->SetSliceCount(1));
    ASSERT_TRUE(full.GetSet(i)->GetSlice(0).AddPolyline(Polyline({{0, 0}}, 0)));
  }
  EXPECT_EQ(full.FindFreeSet(5), 16u);
  EXPECT_EQ(full.GetSetCount(), 17u);
  EXPECT_EQ(full.FindFreeSet(0), 0u);
  EXPECT_EQ(full.FindFreeSet(30), 30u);
  EXPECT_EQ(full.GetSetCount(), 31u);

  MLayerdBaseGlobal indices;
  EXPECT_EQ(indices.SetCurrentSet(3), 3u);
  EXPECT_EQ(indices.SelectSet(MLayerdBaseGlobal::kCurrent), 3u);
  EXPECT_EQ(indices.SelectSet(7), 7u);
  // kNone asks for a set behind the sixteen mask sets, although those are free too. An index past
  // the end, 40 below, also gives 16 and not 40.
  EXPECT_EQ(indices.SelectSet(MLayerdBaseGlobal::kNone), 16u);
  EXPECT_EQ(indices.GetSetCount(), 17u);
  EXPECT_EQ(indices.SelectSet(40), 16u);
  // For a source, kNone means the current set, still 3 after the selections above, and an index
  // past the end falls back to 0 instead of 16.
  EXPECT_EQ(indices.SelectSource(MLayerdBaseGlobal::kNone), 3u);
  EXPECT_EQ(indices.SelectSource(5), 5u);
  EXPECT_EQ(indices.SelectSource(99), 0u);
  EXPECT_EQ(indices.SetCurrentSet(MLayerdBaseGlobal::kNone), 0u);

  // Deleting keeps the entry, its name and colour.
  ASSERT_TRUE(indices.GetSet(2)->SetSliceCount(3));
  indices.SetSetFlag(2, 0);
  // DeleteSet empties the slices and puts the flag back to 1, whereas ClearSet below leaves the
  // flag at 0.
  indices.DeleteSet(2);
  EXPECT_EQ(indices.GetSet(2)->GetSliceCount(), 0u);
  EXPECT_EQ(indices.GetSetFlags(2), 1);
  EXPECT_TRUE(indices.ClearSet(2));
  EXPECT_EQ(indices.GetSetFlags(2), 0);
  EXPECT_FALSE(indices.ClearSet(500));
  indices.SetSetName(2, "Jaw");
  ASSERT_TRUE(indices.GetSetName(2, name));
  EXPECT_TRUE(name == "Jaw");
  indices.SetSetColour(MColor(1, 2, 3), 2);
  EXPECT_EQ(indices.GetSetColour(2), MColor(1, 2, 3).GetColorRef());
  indices.Clear();
  EXPECT_EQ(indices.GetSetCount(), 0u);
  EXPECT_EQ(indices.GetSetColour(0), 0u);
  EXPECT_FALSE(indices.GetSetName(0, name));
}

TEST(MLayerdBaseGlobalTest, StoringExtractedPolylinesAndTheBox) {
  MLayerdBaseGlobal base;
  MPolylineSet extracted;
  ASSERT_TRUE(extracted.SetSliceCount(3));
  ASSERT_TRUE(extracted.GetSlice(1).AddPolyline(Polyline({{-100, 5}, {300, 60}}, 2000)));
  extracted.RecomputeBoxes();
  // StoreSet takes no index: it fills the set picked by SelectSet, so the selection has to come
  // first.
  base.SelectSet(4);
  ASSERT_TRUE(base.StoreSet(extracted));
  EXPECT_EQ(base.IsSetUsed(4), 1);
  EXPECT_EQ(base.GetSet(4)->GetSlice(1).GetCount(), 1u);
  EXPECT_FALSE(base.GetSet(4)->GetSlice(1).ContainsPolyline(extracted.GetSlice(1).GetPolyline(0)));
  EXPECT_EQ(base.box[0], -100);
  EXPECT_EQ(base.box[5], 2000);
  EXPECT_EQ(base.GetCurrentSet(), 0u);

  float box[6];
  base.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_EQ(box[0], -100.0f);
  EXPECT_EQ(box[3], 60.0f);
  // A used set that is hidden does not count.
  base.SetSetFlag(4, 0);
  base.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_EQ(box[0], FLT_MAX);
  EXPECT_EQ(box[1], -FLT_MAX);

  // The box of set 4 along the x axis from the origin: its nearest and farthest corners.
  const float origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
  float nearest[3], farthest[3];
  // Set 4 is still hidden here, and its box is projected all the same. The result is in
  // millimetres, 10000 stored units each: -100 becomes -0.01 and 300 becomes 0.03.
  ASSERT_TRUE(base.ProjectSetBoxOnLine(nearest, farthest, origin, direction, 4));
  EXPECT_FLOAT_EQ(nearest[0], -0.01f);
  EXPECT_FLOAT_EQ(farthest[0], 0.03f);
  EXPECT_FALSE(base.ProjectSetBoxOnLine(nearest, farthest, origin, direction, 5));
  EXPECT_FALSE(base.ProjectSetBoxOnLine(nearest, farthest, origin, direction, 99));

  // The current set's points go to the fits.
  base.SetCurrentSet(4);
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  // The buffer holds three values per point, so entry 3 is the x of the second point: 300 / 10000
  // = 0.03.
  ASSERT_TRUE(base.CollectSetPoints(xyz, counts));
  EXPECT_EQ(counts.GetCount(), 1u);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(3), 0.03);
  EXPECT_EQ(base.FirstSliceWithSeveral(), -1);
}

TEST(MLayerdBaseGlobalTest, TheRecordByteForByte) {
  const Bytes record = Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, TwoSetData()));
  MLayerdBaseGlobal base;
  ASSERT_TRUE(Read(base, record));
  // The file's two sets take the places of the first two; the other mask sets stay.
  ASSERT_EQ(base.GetSetCount(), 16u);
  MString name;
  ASSERT_TRUE(base.GetSetName(0, name));
  EXPECT_TRUE(name == "Skull");
  ASSERT_TRUE(base.GetSetName(1, name));
  EXPECT_TRUE(name == "B");
  EXPECT_EQ(base.GetSetColour(0), MColor(255, 0, 0).GetColorRef());
  EXPECT_EQ(base.IsSetUsed(0), 1);
  EXPECT_EQ(base.GetSetFlags(1), 0);
  ASSERT_EQ(base.GetSet(0)->GetSliceCount(), 2u);
  EXPECT_EQ(base.GetSet(0)->GetSlice(0).GetCount(), 1u);
  EXPECT_EQ(base.GetSet(0)->maxX, 10);
  EXPECT_EQ(base.box[1], 10);

  // Written again: the sixteen sets, the first two as read.
  const Bytes written = Written(base);
  MLayerdBaseGlobal again;
  ASSERT_TRUE(Read(again, written));
  EXPECT_EQ(Written(again), written);
  // The outer header ends at byte 12 and the nested one at 24, so the set count sits at 24 and the
  // first set starts at 28. The size fields at 8 and 20 are left out of the comparison.
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 8),
            (Bytes{'P', 'O', 'L', 'Y', 'D', 'B', 2, 0}));
  EXPECT_EQ(Bytes(written.begin() + 12, written.begin() + 20),
            (Bytes{'D', 'A', 'T', 'A', 0, 0, 2, 0}));
  EXPECT_EQ(Bytes(written.begin() + 24, written.begin() + 28), I32({16}));
  const Bytes firstSet = I32({2}) + Bytes{1, 1} + Text("Skull") + Bytes{255, 0, 0, 0} + Slice(0);
  EXPECT_EQ(Bytes(written.begin() + 28, written.begin() + 28 + long(firstSet.size())), firstSet);

  // A copy through the registry holds the same sets.
  MObjectRef ref("MLayerdBaseGlobal");
  ASSERT_TRUE(Read(Base(ref), record));
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(ref));
  // Whole records are compared, so the names and colours of the fourteen sets that the record did
  // not supply have to agree too.
  EXPECT_EQ(Written(Base(copy)), written);
}

TEST(MLayerdBaseGlobalTest, OlderAndSparseRecords) {
  // Version 2.1 outer chunks read like 2.0.
  MLayerdBaseGlobal base;
  ASSERT_TRUE(Read(base, Chunk("POLYDB", 2, 1, Chunk("DATA", 2, 0, TwoSetData()))));
  EXPECT_EQ(base.IsSetUsed(0), 1);
  // Without "DATA" the sets stay.
  base.SetSetName(0, "Kept");
  ASSERT_TRUE(Read(base, Chunk("POLYDB", 2, 0, Chunk("NOTES", 2, 0, I32({7})))));
  MString name;
  ASSERT_TRUE(base.GetSetName(0, name));
  EXPECT_TRUE(name == "Kept");
  // A set count of 0: no sets at all.
  ASSERT_TRUE(Read(base, Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, I32({0})))));
  // A count of 2 left the other mask sets in place; a count of 0 removes those as well.
  EXPECT_EQ(base.GetSetCount(), 0u);
  // Version 1: a set count, one slice count, then the slices, into the free sets.
  MLayerdBaseGlobal old;
  // Version 1 data follows the outer header directly, with no names, flags or colours. The 1 is
  // the slice count shared by both sets, so the slices at 100 and 200 go to sets 0 and 1.
  ASSERT_TRUE(Read(old, Chunk("POLYDB", 1, 0, I32({2, 1}) + Slice(100) + Slice(200))));
  EXPECT_EQ(old.IsSetUsed(0), 1);
  EXPECT_EQ(old.IsSetUsed(1), 1);
  EXPECT_EQ(old.IsSetUsed(2), 0);
  EXPECT_EQ(old.GetSet(1)->GetSlice(0).z, 200);
  EXPECT_EQ(old.GetSet(1)->maxZ, 200);
  // Version 1 with many sets and no slices (a fuzz finding: the lists grew 16 sets at a time,
  // quadratically, 21 s for this record): the sets are made at once.
  MLayerdBaseGlobal many;
  ASSERT_TRUE(Read(many, Chunk("POLYDB", 1, 2, I32({50432, 0}) + Bytes{0x24, 0, 0, 0x40})));
  // The last four bytes of the record belong to no set and do not make the read fail. A set read
  // this way counts as used even without slices.
  EXPECT_GE(many.GetSetCount(), 50432u);
  EXPECT_EQ(many.IsSetUsed(50431), 1);
  // Version 0: the current data, flat.
  MLayerdBaseGlobal flat;
  ASSERT_TRUE(Read(flat, Chunk("POLYDB", 0, 0, TwoSetData())));
  ASSERT_TRUE(flat.GetSetName(0, name));
  EXPECT_TRUE(name == "Skull");
}

TEST(MLayerdBaseGlobalTest, MalformedRecordsFailAndChangeNothing) {
  const Bytes set = I32({0}) + Bytes{1, 1} + Text("S") + Bytes{0, 0, 0, 0};
  const struct {
    const char* name;
    Bytes record;
  } cases[] = {
      {"another tag", Chunk("POLYDX", 2, 0, Chunk("DATA", 2, 0, TwoSetData()))},
      {"set count cut short", Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, Bytes{1, 0}))},
      {"negative set count", Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, I32({-1})))},
      {"set count 0x7FFFFFFF", Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, I32({0x7FFFFFFF}) + set))},
      {"more sets than bytes", Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, I32({2}) + set))},
      {"negative slice count",
       Chunk("POLYDB", 2, 0,
             Chunk("DATA", 2, 0, I32({1, -1}) + Bytes{1, 1} + Text("S") + Bytes(4)))},
      {"slices beyond the data",
       Chunk("POLYDB", 2, 0,
             Chunk("DATA", 2, 0, I32({1, 1000}) + Bytes{1, 1} + Text("S") + Bytes(4) + Slice(0)))},
      {"name longer than the data",
       Chunk("POLYDB", 2, 0, Chunk("DATA", 2, 0, I32({1, 0}) + Bytes{1, 1} + Bytes{200, 0, 'x'}))},
      {"a slice cut short",
       Chunk("POLYDB", 2, 0,
             Chunk("DATA", 2, 0, I32({1, 1}) + Bytes{1, 1} + Text("S") + Bytes(4) + I32({1, 0})))},
      {"version 1 counts beyond the data", Chunk("POLYDB", 1, 0, I32({100000, 100000}) + Slice(0))},
      {"version 1 negative count", Chunk("POLYDB", 1, 0, I32({-1, 1}))},
      {"version 1 set count 0xFFFE", Chunk("POLYDB", 1, 0, I32({0xFFFE, 0}))},
  };
  for (const auto& c : cases) {
    MLayerdBaseGlobal base;
    // The changed name is the witness: a read that replaced sets before it failed would lose
    // "Before", and one that added or dropped sets would change the count.
    base.SetSetName(0, "Before");
    EXPECT_FALSE(Read(base, c.record)) << c.name;
    MString name;
    ASSERT_TRUE(base.GetSetName(0, name)) << c.name;
    EXPECT_TRUE(name == "Before") << c.name;
    EXPECT_EQ(base.GetSetCount(), 16u) << c.name;
  }
}

}  // namespace
