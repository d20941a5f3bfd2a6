// The records of dependency links ("MDEPD") and dependent objects ("IVDEPD"), byte for byte, and
// how reading them links the objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVDependency.h"
#include "objects/IVObject.h"
#include "objects/MDependency.h"
#include "objects/tests/DependencyTestClasses.h"

namespace {

using Identity = MUID::Identity;

MObjectRef Point(const Identity& identity) {
  return MUID::FindOrCreate(identity, &TestPoint::classTestPoint);
}

MObjectRef Read(const Bytes& record) {
  MemStream stream(record);
  MObjectRef object;
  object.ReadObject(stream.file);
  return object;
}

Bytes Written(MDynBase& object) {
  MemStream stream;
  EXPECT_TRUE(object.Write(stream.file));
  return stream.Contents();
}

MDynBase* Live(const Identity& identity) {
  return MUID::FindLive(identity, &TestPoint::classTestPoint);
}

TEST(DependencyRecordTest, RegisteredAsTheTablesSay) {
  EXPECT_STREQ(MDependency::classMDependency.GetTag(), "MDEPD");
  EXPECT_EQ(MDependency::classMDependency.GetMajor(), 2);
  EXPECT_STREQ(IVDependency::classIVDependency.GetTag(), "IVDEPD");
  ASSERT_EQ(IVDependency::classIVDependency.GetBaseCount(), 2u);
  EXPECT_STREQ(IVDependency::classIVDependency.GetBase(0)->GetName(), "IVObjectMouse");
  EXPECT_STREQ(IVDependency::classIVDependency.GetBase(1)->GetName(), "MDependency");
  MObjectRef object("IVDependency");
  auto* dependent = IVDependency::From(object);
  ASSERT_NE(dependent, nullptr);
  EXPECT_EQ(dependent->GetPassMask(), 0);
  EXPECT_EQ(dependent->GetDisplayFlag(), 1);
  EXPECT_TRUE(dependent->GetName() == "");
  // One part of each shared base, whichever way it is reached.
  EXPECT_EQ(object.GetObject()->Cast(&MUID::classMUID),
            static_cast<MUID*>(static_cast<MDependency*>(dependent)));
  EXPECT_EQ(IVObject::From(object), static_cast<IVObject*>(dependent));
}

TEST(DependencyRecordTest, AStandaloneLinkRecordByteForByte) {
  MObjectRef source = MUID::FindOrCreate({3, 4}, &MDependency::classMDependency);
  MObjectRef links = MUID::FindOrCreate({1, 2}, &MDependency::classMDependency);
  ASSERT_TRUE(Part(links)->AddDependency(source));
  const Bytes expected = Chunk("MDEPD", 2, 1,
                               Chunk("MUID", 2, 0, U32(1) + U32(2)) +
                                   Chunk("DATA", 2, 0, LinkData(0, 0, {Link("MDEPD", 3, 4)}, {})));
  EXPECT_EQ(Written(*links.GetObject()), expected);
  // The source lists its dependent.
  EXPECT_EQ(Written(*source.GetObject()),
            Chunk("MDEPD", 2, 1,
                  Chunk("MUID", 2, 0, U32(3) + U32(4)) +
                      Chunk("DATA", 2, 0, LinkData(0, 0, {}, {Link("MDEPD", 1, 2)}))));
  // A bare dependency record is no visualisation object.
  EXPECT_EQ(IVObject::From(links), nullptr);
}

TEST(DependencyRecordTest, ADerivedRecordHoldsItsIdentityOutsideTheDependentPart) {
  MObjectRef source = Point({0x30, 0x40});
  MObjectRef point = Point({0x10, 0x20});
  auto* p = TestPoint::From(point.GetObject());
  p->SetName("P");
  p->xyz[0] = 1.0f;
  p->xyz[1] = 2.0f;
  p->xyz[2] = 3.0f;
  ASSERT_TRUE(p->AddDependency(source));
  Part(point)->SetChanged(0x80);
  const Bytes expected = TestPointRecord(
      0x10, 0x20, "P", LinkData(0x80, 0, {Link("TSTPNT", 0x30, 0x40)}, {}), 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Written(*point.GetObject()), expected);
  // An empty name is a "DATA" holding only the length 0.
  p->SetName("");
  const Bytes unnamed = Written(*point.GetObject());
  const Bytes emptyName = Chunk("DATA", 2, 0, {0, 0});
  EXPECT_NE(std::search(unnamed.begin(), unnamed.end(), emptyName.begin(), emptyName.end()),
            unnamed.end());
}

TEST(DependencyRecordTest, WrittenObjectsReadBackIntoTheSameGraph) {
  const Identity a{0x1A, 1}, b{0x1B, 1}, c{0x1C, 1};
  Bytes records[3];
  {
    MObjectRef pa = Point(a), pb = Point(b), pc = Point(c);
    TestPoint::From(pc.GetObject())->SetName("C");
    TestPoint::From(pc.GetObject())->xyz[2] = -4.5f;
    ASSERT_TRUE(Part(pc)->AddDependency(pa));
    ASSERT_TRUE(Part(pc)->AddDependency(pb));
    Part(pc)->SetDetachWord(2);
    records[0] = Written(*pc.GetObject());
    records[1] = Written(*pa.GetObject());
    records[2] = Written(*pb.GetObject());
  }
  ASSERT_EQ(Live(a), nullptr);
  // The dependent first: its sources are stand-bys that their records fill.
  MObjectRef rc = Read(records[0]);
  ASSERT_NE(rc.GetObject(), nullptr);
  MDynBase* standBy = Live(a);
  ASSERT_NE(standBy, nullptr);
  MObjectRef ra = Read(records[1]);
  MObjectRef rb = Read(records[2]);
  EXPECT_EQ(ra.GetObject(), standBy);
  auto* pc = TestPoint::From(rc.GetObject());
  EXPECT_TRUE(pc->GetName() == "C");
  EXPECT_EQ(pc->xyz[2], -4.5f);
  EXPECT_EQ(pc->GetDetachWord(), 2u);
  ASSERT_EQ(pc->GetDependencyCount(), 2u);
  EXPECT_EQ(pc->GetDependency(0).GetObject(), ra.GetObject());
  EXPECT_EQ(pc->GetDependency(1).GetObject(), rb.GetObject());
  // The sources' dependents lists named the dependent, which already stood: no second link.
  EXPECT_EQ(Part(ra)->GetDependentCount(), 1u);
  EXPECT_EQ(Part(rb)->GetDependentCount(), 1u);
  // Written again, the graph gives the same bytes.
  EXPECT_EQ(Written(*rc.GetObject()), records[0]);
  EXPECT_EQ(Written(*ra.GetObject()), records[1]);
}

TEST(DependencyRecordTest, SourcesReadFirstAreLinkedByTheirDependentOnce) {
  const Identity a{0x2A, 1}, c{0x2C, 1};
  const Bytes sourceRecord = TestPointRecord(
      a.first, a.second, "A", LinkData(0, 0, {}, {Link("TSTPNT", 0x2C, 1)}), 0, 0, 0);
  const Bytes dependentRecord = TestPointRecord(
      c.first, c.second, "C", LinkData(0, 0, {Link("TSTPNT", 0x2A, 1)}, {}), 0, 0, 0);
  MObjectRef ra = Read(sourceRecord);
  ASSERT_NE(ra.GetObject(), nullptr);
  // A dependent that is not live yet is not made by its source's record.
  EXPECT_EQ(Live(c), nullptr);
  EXPECT_EQ(Part(ra)->GetDependentCount(), 0u);
  MObjectRef rc = Read(dependentRecord);
  ASSERT_NE(rc.GetObject(), nullptr);
  EXPECT_EQ(Part(rc)->GetDependency(0).GetObject(), ra.GetObject());
  EXPECT_EQ(Part(ra)->GetDependentCount(), 1u);
  // Reading the source's record again relinks nothing twice.
  EXPECT_EQ(Read(sourceRecord).GetObject(), ra.GetObject());
  EXPECT_EQ(Part(ra)->GetDependentCount(), 1u);
  EXPECT_EQ(Part(rc)->GetDependencyCount(), 1u);
}

// A dependents entry naming a live object that does not list the holder links it.
TEST(DependencyRecordTest, ADependentsEntryLinksALiveObjectThatMissesTheLink) {
  MObjectRef rc = Point({0x3C, 1});
  MObjectRef ra =
      Read(TestPointRecord(0x3A, 1, "A", LinkData(0, 0, {}, {Link("TSTPNT", 0x3C, 1)}), 0, 0, 0));
  ASSERT_NE(ra.GetObject(), nullptr);
  ASSERT_EQ(Part(rc)->GetDependencyCount(), 1u);
  EXPECT_EQ(Part(rc)->GetDependency(0).GetObject(), ra.GetObject());
  EXPECT_FALSE(Part(ra)->IsRoot());
}

TEST(DependencyRecordTest, APartWithoutLinksLeavesTheHolderAsItWas) {
  MObjectRef source = Point({0x4A, 1});
  MObjectRef point = Point({0x4B, 1});
  ASSERT_TRUE(Part(point)->AddDependency(source));
  Part(point)->SetDetachWord(5);
  const Bytes withoutLinks =
      Chunk("TSTPNT", 2, 1,
            Chunk("MUID", 2, 0, U32(0x4B) + U32(1)) +
                Chunk("IVDEPD", 2, 1, Chunk("DATA", 2, 0, NameData("renamed"))));
  EXPECT_EQ(Read(withoutLinks).GetObject(), point.GetObject());
  EXPECT_TRUE(IVDependency::From(point.GetObject())->GetName() == "renamed");
  EXPECT_EQ(Part(point)->GetDependencyCount(), 1u);
  EXPECT_EQ(Part(point)->GetDetachWord(), 5u);
}

TEST(DependencyRecordTest, ReadingReplacesTheSourcesOfALiveObject) {
  MObjectRef oldSource = Point({0x5A, 1});
  MObjectRef point = Point({0x5B, 1});
  ASSERT_TRUE(Part(point)->AddDependency(oldSource));
  MObjectRef read =
      Read(TestPointRecord(0x5B, 1, "", LinkData(7, 0, {Link("TSTPNT", 0x5C, 1)}, {}), 0, 0, 0));
  ASSERT_EQ(read.GetObject(), point.GetObject());
  ASSERT_EQ(Part(point)->GetDependencyCount(), 1u);
  EXPECT_EQ(Part(point)->GetDependency(0).GetObject(), Live({0x5C, 1}));
  EXPECT_EQ(Part(point)->GetChangedBits(), 7u);
  EXPECT_TRUE(Part(oldSource)->IsRoot());
  EXPECT_EQ(Part(oldSource)->GetDependentCount(), 0u);
}

// A record may name as a dependent an object that so far was a source of the holder and lived
// only through the holder's handle on it: replacing the sources must not free it before it is
// linked. Nobody else holds it, so it goes when the read is done.
TEST(DependencyRecordTest, AFormerSourceNamedAsDependentOutlivesTheReplacedSources) {
  MObjectRef point = Point({0x5D, 1});
  {
    MObjectRef source = Point({0x5E, 1});
    ASSERT_TRUE(Part(point)->AddDependency(source));
  }
  ASSERT_NE(Live({0x5E, 1}), nullptr) << "held by the point alone";
  MObjectRef read =
      Read(TestPointRecord(0x5D, 1, "", LinkData(0, 0, {}, {Link("TSTPNT", 0x5E, 1)}), 0, 0, 0));
  ASSERT_EQ(read.GetObject(), point.GetObject());
  EXPECT_EQ(Part(point)->GetDependencyCount(), 0u);
  EXPECT_EQ(Live({0x5E, 1}), nullptr);
  EXPECT_EQ(Part(point)->GetDependentCount(), 0u);
  EXPECT_TRUE(Part(point)->IsRoot());
}

// Records that must not be read; none may leave a stand-by or change a live object.
TEST(DependencyRecordTest, MalformedLinkRecordsFail) {
  const Bytes good = LinkData(0, 0, {Link("TSTPNT", 0x6A, 1)}, {});
  auto record = [](const Bytes& linkData) {
    return TestPointRecord(0x60, 1, "N", linkData, 0, 0, 0);
  };
  const Bytes shortCount = U32(0) + U32(0) + U32(0xFFFFFFFF) + Link("TSTPNT", 0x6A, 1) + U32(0);
  const Bytes tooMany = U32(0) + U32(0) + U32(2) + Link("TSTPNT", 0x6A, 1) + U32(0);
  const Bytes link = Link("TSTPNT", 0x6A, 1);
  const Bytes wrongMarker =
      U32(0) + U32(0) + U32(1) + Text("DM") + Bytes(link.begin() + 2, link.end()) + U32(0);
  const struct {
    const char* name;
    Bytes record;
  } cases[] = {
      {"source count 0xFFFFFFFF", record(shortCount)},
      {"more sources than bytes", record(tooMany)},
      {"dependents count missing", record(U32(0) + U32(0) + U32(1) + Link("TSTPNT", 0x6A, 1))},
      {"words cut short", record(U32(0))},
      {"wrong marker", record(wrongMarker)},
      {"unregistered tag", record(LinkData(0, 0, {Link("ILABEL", 0x6A, 1)}, {}))},
      {"tag of a class without links", record(LinkData(0, 0, {Link("MUINFO", 0x6A, 1)}, {}))},
      {"empty tag", record(LinkData(0, 0, {Link("", 0x6A, 1)}, {}))},
      {"null identity", record(LinkData(0, 0, {Link("TSTPNT", 0, 0)}, {}))},
      {"null dependent", record(LinkData(0, 0, {}, {Link("TSTPNT", 0, 0)}))},
      {"its own source", record(LinkData(0, 0, {Link("TSTPNT", 0x60, 1)}, {}))},
      {"its own dependent", record(LinkData(0, 0, {}, {Link("TSTPNT", 0x60, 1)}))},
      {"name longer than its chunk",
       Chunk("TSTPNT", 2, 1,
             Chunk("MUID", 2, 0, U32(0x60) + U32(1)) +
                 Chunk("IVDEPD", 2, 1, Chunk("DATA", 2, 0, Bytes{5, 0, 'a'})))},
      // The record is damaged after its links: they must not have made a stand-by.
      {"own fields cut short",
       Chunk("TSTPNT", 2, 1,
             Chunk("MUID", 2, 0, U32(0x60) + U32(1)) +
                 Chunk("IVDEPD", 2, 1, Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, good))) +
                 Chunk("DATA", 1, 0, F32(1.0f)))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.record).GetObject(), nullptr) << c.name;
    EXPECT_EQ(Live({0x60, 1}), nullptr) << c.name;
    EXPECT_EQ(Live({0x6A, 1}), nullptr) << c.name;
  }
  // The same record with good links reads.
  EXPECT_NE(Read(record(good)).GetObject(), nullptr);

  // The two parts have no flat form. (Inside a record, a part of another major version is
  // passed over like an absent one.)
  MemStream flatLinks(Chunk("MDEPD", 1, 0, good));
  MObjectRef links("MDependency");
  EXPECT_FALSE(Part(links)->ReadPart(flatLinks.file));
  MemStream flatDependent(Chunk("IVDEPD", 1, 0, NameData("N")));
  MObjectRef dependent("IVDependency");
  EXPECT_FALSE(IVDependency::From(dependent)->ReadData(flatDependent.file));
}

// Two records naming each other as source: the second closes a loop and is refused.
TEST(DependencyRecordTest, ALoopThroughTwoRecordsIsRefused) {
  MObjectRef first =
      Read(TestPointRecord(0x7A, 1, "A", LinkData(0, 0, {Link("TSTPNT", 0x7B, 1)}, {}), 0, 0, 0));
  ASSERT_NE(first.GetObject(), nullptr);
  MDynBase* standBy = Live({0x7B, 1});
  ASSERT_NE(standBy, nullptr);
  EXPECT_EQ(
      Read(TestPointRecord(0x7B, 1, "B", LinkData(0, 0, {Link("TSTPNT", 0x7A, 1)}, {}), 0, 0, 0))
          .GetObject(),
      nullptr);
  EXPECT_EQ(MDependency::From(standBy)->GetDependencyCount(), 0u);
  EXPECT_TRUE(IVDependency::From(standBy)->GetName() == "");
  // A dependent entry that would close the loop the other way is refused as well.
  EXPECT_EQ(Read(TestPointRecord(
                     0x7B, 1, "B",
                     LinkData(0, 0, {Link("TSTPNT", 0x7C, 1)}, {Link("TSTPNT", 0x7C, 1)}), 0, 0, 0))
                .GetObject(),
            nullptr);
  EXPECT_EQ(Live({0x7C, 1}), nullptr);
  Part(first)->SetChanged(1);
  Part(first)->Update();
}

// Reading many records of one file in any order gives one object per identity.
TEST(DependencyRecordTest, RecordsOfOneFileMeetTheirObjectsInAnyOrder) {
  const int n = 40;
  std::vector<Bytes> records;
  for (int i = 0; i < n; ++i) {
    std::vector<Bytes> sources;
    if (i > 0) sources.push_back(Link("TSTPNT", 0x800 + uint32_t(i - 1), 1));
    if (i > 1) sources.push_back(Link("TSTPNT", 0x800 + uint32_t(i / 2), 1));
    records.push_back(
        TestPointRecord(0x800 + uint32_t(i), 1, "", LinkData(0, 0, sources, {}), float(i), 0, 0));
  }
  for (bool reversed : {false, true}) {
    std::vector<MObjectRef> read;
    for (int k = 0; k < n; ++k) {
      const int i = reversed ? n - 1 - k : k;
      read.push_back(Read(records[size_t(i)]));
      ASSERT_NE(read.back().GetObject(), nullptr) << i;
    }
    for (int i = 0; i < n; ++i) {
      MDynBase* object = Live({0x800 + uint32_t(i), 1});
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(TestPoint::From(object)->xyz[0], float(i));
      EXPECT_EQ(MDependency::From(object)->GetDependencyCount(), i == 0 ? 0u : i == 1 ? 1u : 2u);
    }
  }
}

}  // namespace
