// The implant cylinder: its mesh, the angles in its reslice and back, its record with a table of
// malformed ones, the picking and dragging of its end points, its popup commands and its lines
// of the implant text file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "implant/IVCylImplant.h"
#include "implant/tests/ExportText.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/tests/DibTestSupport.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/objects/IVParSTLData.h"

namespace {

namespace fs = std::filesystem;

// Tests IVCylImplant from its stored bytes to its drawing. F32, Fields, Geometry and Nested build
// records byte by byte, which are compared with what Write gives and fed to Read. The ImplantTest
// fixture holds a new implant for each test, whose public fields are set directly; RebuildMesh has
// to follow such a change before the mesh is looked at. Picking, dragging and slice drawing go
// through a RecordingEngine with a scale of 2 pixels per millimetre, and HintLog collects the
// update codes that dragging and popup commands send.
Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// Floats come first and words after them, as in the record: nine floats take 36 bytes, and the
// system and type bring it to 44.
Bytes Fields(std::vector<float> values, std::vector<uint32_t> words = {}) {
  Bytes out;
  for (float v : values) out = out + F32(v);
  for (uint32_t w : words) out = out + U32(w);
  return out;
}

// p1 (1, 2, 3), p2 (4, 5, 6), radius 2, length 10, extra 200.
std::vector<float> Geometry() { return {1, 2, 3, 4, 5, 6, 2, 10, 200}; }

// A nested record: the class chunk holding "DATA" of the given version and bytes.
Bytes Nested(uint8_t major, uint8_t minor, const Bytes& data) {
  // The outer version stays at 2.1, so a case varies the version of "DATA" alone. Flat records are
  // built with Chunk directly.
  return Chunk("IVCYL", 2, 1, Chunk("DATA", major, minor, data));
}

class HintLog : public MHintDocument {
 public:
  // Hints of another class are skipped, so codes holds the MUpdateInfo codes in the order they
  // were sent.
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info != nullptr) codes.push_back(info->GetCode());
  }
  std::vector<int32_t> codes;
};

class ImplantTest : public ::testing::Test {
 protected:
  IVCylImplant& Implant() { return *IVCylImplant::From(object_); }
  MObjectRef object_{"IVCylImplant"};
};

TEST_F(ImplantTest, NamesCountEveryImplant) {
  const std::string first = Implant().GetName().c_str();
  ASSERT_EQ(first.rfind('I', 0), 0u);
  // The counter is shared by the implants of the whole process, so the first number depends on the
  // tests run before. The test relies on the step of one and not on a fixed name.
  const int n = std::stoi(first.substr(1));
  MObjectRef second("IVCylImplant");
  EXPECT_EQ(std::string(IVCylImplant::From(second)->GetName().c_str()),
            "I" + std::to_string(n + 1));
}

TEST_F(ImplantTest, TheMeshRunsFromTheStartForItsLength) {
  IVCylImplant& implant = Implant();
  const float p1[3] = {10, 20, 30};
  std::memcpy(implant.p1, p1, sizeof p1);
  struct Case {
    const char* caption;
    float p2[3];
    float end[3];  // where the far cap's centre lies
  };
  // The distance to p2 plays no part: only its direction does.
  const std::vector<Case> cases = {
      {"along x", {40, 20, 30}, {23, 20, 30}},
      {"down z", {10, 20, 0}, {10, 20, 17}},
      {"coinciding points keep z", {10, 20, 30}, {10, 20, 43}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::memcpy(implant.p2, c.p2, sizeof c.p2);
    // Writing p2 directly does not touch the mesh, so it is rebuilt for each case before its box
    // is read.
    implant.RebuildMesh();
    float box[6];
    implant.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int k = 0; k < 3; ++k) {
      // The far end can lie below the start, as in the case down z, so the two are ordered first.
      const float low = std::fmin(p1[k], c.end[k]), high = std::fmax(p1[k], c.end[k]);
      // Across the axis the box spans the radius 1.875 either side.
      const float reach = low == high ? 1.875f : 0.0f;
      // The box holds a low and a high value per axis. For the case along x this expects 10 to 23
      // in x and 20 - 1.875 to 20 + 1.875 in y.
      EXPECT_NEAR(box[2 * k], low - reach, 2e-3) << k;
      EXPECT_NEAR(box[2 * k + 1], high + reach, 2e-3) << k;
    }
  }
  // A radius the mesh cannot hold leaves it empty.
  implant.radius = 0.0005f;
  implant.RebuildMesh();
  EXPECT_EQ(implant.GetMesh().GetMesh().TriangleCount(), 0u);
  // The radius is made valid again so that the far position alone accounts for the second empty
  // mesh.
  implant.radius = 2;
  implant.p1[0] = 3e5f;
  implant.RebuildMesh();
  EXPECT_EQ(implant.GetMesh().GetMesh().TriangleCount(), 0u);
}

TEST_F(ImplantTest, TheAnglesInTheResliceRoundTripForImplantsUpAndDown) {
  IVCylImplant& implant = Implant();
  implant.inReslice = true;
  for (float a : {0.0f, 30.0f, 90.0f}) {
    for (float b : {0.0f, 10.0f, -80.0f}) {
      for (float down : {1.0f, -1.0f}) {
        SCOPED_TRACE(testing::Message() << "A " << a << " B " << b << " z " << down);
        // SetOrientation takes the side, up or down, from where p2 lies now, so p2 is put 1 mm
        // above or below p1 beforehand.
        implant.p2[2] = implant.p1[2] + down;
        // GetAnglesInReslice measures against this stored angle, while SetOrientation gets its
        // angle as an argument. The two must agree for the round trip to give b and 5 back.
        implant.resliceAngle = a;
        ASSERT_TRUE(implant.SetOrientation(a, b, 5.0f));
        float axis[3];
        ASSERT_TRUE(implant.GetAxisDirection(axis));
        EXPECT_EQ(axis[2] < 0, down < 0) << "the implant keeps its side";
        float bRead = 0, cRead = 0;
        ASSERT_TRUE(implant.GetAnglesInReslice(bRead, cRead));
        EXPECT_NEAR(bRead, b, 1e-3);
        EXPECT_NEAR(cRead, 5.0f, 1e-3);
        float d[3] = {implant.p2[0] - implant.p1[0], implant.p2[1] - implant.p1[1],
                      implant.p2[2] - implant.p1[2]};
        // SetOrientation moves p2 to the implant's length from p1, although the two were 1 mm
        // apart before the call.
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), implant.length, 1e-4);
      }
    }
  }
  // Without a reslice, or with coinciding points, there are no angles.
  float b, c;
  // The points still give a valid axis here, so the flag alone makes the call fail.
  implant.inReslice = false;
  EXPECT_FALSE(implant.GetAnglesInReslice(b, c));
  implant.inReslice = true;
  std::memcpy(implant.p2, implant.p1, sizeof implant.p1);
  EXPECT_FALSE(implant.GetAnglesInReslice(b, c));
  EXPECT_FALSE(implant.SetOrientation(NAN, 0, 0));
}

TEST_F(ImplantTest, TheRecordRoundTripsAndOlderVersionsRead) {
  IVCylImplant& implant = Implant();
  const float p1[3] = {1, 2, 3}, p2[3] = {4, 5, 6};
  std::memcpy(implant.p1, p1, sizeof p1);
  std::memcpy(implant.p2, p2, sizeof p2);
  implant.radius = 2;
  implant.length = 10;
  implant.system = 3;
  // A negative type is stored as the word 0xFFFFFFFF and must come back as -1.
  implant.type = -1;
  MemStream out;
  ASSERT_TRUE(implant.Write(out.file));
  // No identity: the class chunk holds its "DATA" alone.
  EXPECT_EQ(out.Contents(), Nested(1, 2, Fields(Geometry(), {3, uint32_t(-1)})));

  MObjectRef read("IVCylImplant");
  MemStream in(out.Contents());
  ASSERT_TRUE(IVCylImplant::From(read)->Read(in.file));
  EXPECT_EQ(IVCylImplant::From(read)->system, 3u);
  EXPECT_EQ(IVCylImplant::From(read)->type, -1);
  EXPECT_FLOAT_EQ(IVCylImplant::From(read)->p2[2], 6.0f);

  // Version 1.0 has no system and type; a flat record holds the fields directly.
  struct Older {
    const char* caption;
    Bytes bytes;
  };
  const std::vector<Older> older = {
      {"DATA 1.0", Nested(1, 0, Fields(Geometry()))},
      {"flat 1.1", Chunk("IVCYL", 1, 1, Fields(Geometry(), {0, 0}))},
      {"flat 1.0", Chunk("IVCYL", 1, 0, Fields(Geometry()))},
  };
  for (const Older& o : older) {
    SCOPED_TRACE(o.caption);
    MObjectRef target("IVCylImplant");
    // Set to a value no record in the table holds, so the 0 expected below proves that Read resets
    // the system when the record has none.
    IVCylImplant::From(target)->system = 5;
    MemStream stream(o.bytes);
    ASSERT_TRUE(IVCylImplant::From(target)->Read(stream.file));
    EXPECT_FLOAT_EQ(IVCylImplant::From(target)->radius, 2.0f);
    EXPECT_EQ(IVCylImplant::From(target)->system, 0u);
  }
}

TEST_F(ImplantTest, AMalformedRecordIsRefusedAndChangesNothing) {
  // Replaces one value of an otherwise valid record. The index follows the field order: 1 is the y
  // of p1, 6 the radius and 7 the length.
  const auto with = [](size_t index, float value) {
    std::vector<float> v = Geometry();
    v[index] = value;
    return v;
  };
  struct Case {
    const char* caption;
    Bytes bytes;
  };
  // Each record breaks one rule. Version 1.1 of "DATA" needs 44 bytes but gets 36, and the chunk
  // that claims 44 bytes is followed by just 36. Systems run up to 7, so 8 is the first value
  // refused.
  const std::vector<Case> cases = {
      {"a DATA chunk of major version 2", Nested(2, 0, Fields(Geometry(), {0, 0}))},
      {"DATA shorter than its fields", Nested(1, 1, Fields(Geometry()))},
      {"the chunk claims more than the stream holds",
       Chunk("IVCYL", 2, 1, ChunkWithLength("DATA", 1, 2, 44, Fields(Geometry())))},
      {"a flat record of major version 3", Chunk("IVCYL", 3, 0, Fields(Geometry()))},
      {"a system above 7", Nested(1, 2, Fields(Geometry(), {8, 0}))},
      {"a point that is not finite", Nested(1, 2, Fields(with(1, NAN), {0, 0}))},
      {"an infinite length", Nested(1, 2, Fields(with(7, INFINITY), {0, 0}))},
      {"a radius of 0", Nested(1, 2, Fields(with(6, 0), {0, 0}))},
      {"a negative length", Nested(1, 2, Fields(with(7, -1), {0, 0}))},
      {"another tag", Chunk("IVCYLX", 2, 1, Chunk("DATA", 1, 2, Fields(Geometry(), {0, 0})))},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MObjectRef target("IVCylImplant");
    IVCylImplant& implant = *IVCylImplant::From(target);
    MemStream stream(c.bytes);
    EXPECT_FALSE(implant.Read(stream.file));
    // The constructor's values differ from those in the records, 1.875 against 2 and 13 against
    // 10. A Read that stored fields before checking the whole record would fail here.
    EXPECT_FLOAT_EQ(implant.radius, 1.875f);
    EXPECT_FLOAT_EQ(implant.length, 13.0f);
    EXPECT_EQ(implant.p1[1], 0.0f);
    EXPECT_EQ(implant.system, 0u);
  }
  // Without "DATA" the fields keep their values and the read succeeds.
  MemStream other(Chunk("IVCYL", 2, 1, Chunk("NOTES", 1, 0, U32(7))));
  // A chunk with an unknown tag is passed over and is no error.
  EXPECT_TRUE(Implant().Read(other.file));
  EXPECT_FLOAT_EQ(Implant().length, 13.0f);
}

// 2 device pixels per millimetre, the depth the implant's z.
MTransform Device() {
  MTransform t;
  // The point (10, 10, 5) in millimetres becomes (20, 20, 5) on the device.
  t.SetScaling(2, 2, 1, 0, 0, 0);
  return t;
}

TEST_F(ImplantTest, PicksEndPointsBeforeTheAxisAndDragsCopies) {
  IVCylImplant& implant = Implant();
  const float p1[3] = {10, 10, 5}, p2[3] = {13, 10, 5};
  std::memcpy(implant.p1, p1, sizeof p1);
  std::memcpy(implant.p2, p2, sizeof p2);
  implant.RebuildMesh();
  RecordingEngine engine;
  engine.sliceState = true;
  engine.chain[IVEngine::kObjectToDevice] = Device();
  HintLog log;
  engine.SetDocument(&log);
  struct Case {
    const char* caption;
    float x, y, z;
    uint32_t part;
  };
  // Distances are Manhattan and in millimetres, not pixels: (15, 11) is 2 + 1 = 3 from the end at
  // (13, 10) and hits, while (10, 14) is exactly 4 from the start and misses. A depth of -FLT_MAX
  // means nothing lies under the cursor, so even a point 1 mm from the start gives 0.
  const std::vector<Case> cases = {
      {"within 4 of both ends: the start wins", 11.5f, 10, 5, IVCylImplant::kPartStart},
      {"near the end only", 15, 11, 5, IVCylImplant::kPartEnd},
      {"Manhattan 4 is outside", 10, 14, 5, 0},
      {"nothing under the cursor", 11, 10, -FLT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const float z = c.z == -FLT_MAX ? c.z : c.z;
    EXPECT_EQ(implant.HitTest(nullptr, engine, 2 * c.x, 2 * c.y, z, 0), c.part);
  }
  // A long implant is hit on its axis away from its ends.
  implant.p2[0] = 40;
  EXPECT_EQ(implant.HitTest(nullptr, engine, 2 * 25.0f, 2 * 10.05f, 5, 0), IVCylImplant::kPartAxis);
  EXPECT_EQ(implant.HitTest(nullptr, engine, 2 * 25.0f, 2 * 10.2f, 5, 0), 0u);
  // Device (20, 20) is exactly the start point, so the miss comes from the flag.
  implant.active = false;
  EXPECT_EQ(implant.HitTest(nullptr, engine, 20, 20, 5, 0), 0u);
  implant.active = true;

  // The axis takes no drag; an end point drags copies until the button comes up, with an
  // inverted line from the grabbed copy to the other point.
  Target target(120, 120, RGB(0, 0, 0));
  // Counts the pixels that are not black, which on this black target are the ones left by the drag
  // line.
  const auto lit = [&] {
    int n = 0;
    for (uint32_t p : target.Pixels()) n += p != 0;
    return n;
  };
  engine.dc = target.dc();
  EXPECT_FALSE(implant.LButtonDown(nullptr, engine, 0, 50, 20, 5, IVCylImplant::kPartAxis));
  ASSERT_TRUE(implant.LButtonDown(nullptr, engine, 0, 80, 20, 5, IVCylImplant::kPartEnd));
  implant.LDragMove(nullptr, engine, 0, 80, 40, 5, IVCylImplant::kPartEnd);
  // The cursor is now at y 20 mm, but the implant's own point must not move before the button
  // comes up.
  EXPECT_EQ(implant.p2[1], 10.0f);
  EXPECT_EQ(target.At(80, 40), 0xFFFFFFu);
  // The line runs from the start at device (20, 20) to the cursor at (80, 40), so its middle is
  // (50, 30). Inverting black gives white.
  EXPECT_EQ(target.At(50, 30), 0xFFFFFFu);
  const int line = lit();
  // Inverting the same line twice clears it. If the move drew without erasing first, the count
  // would drop to 0 instead of staying equal.
  implant.LDragMove(nullptr, engine, 0, 80, 40, 5, IVCylImplant::kPartEnd);
  EXPECT_EQ(lit(), line) << "the previous line is erased";
  implant.LButtonUp(nullptr, engine, 0, 80, 40, 5, IVCylImplant::kPartEnd);
  // Device y 40 divided by the scale of 2.
  EXPECT_FLOAT_EQ(implant.p2[1], 20.0f);
  EXPECT_FLOAT_EQ(implant.p2[2], 5.0f) << "the point keeps its depth";
  // One code in all: the refused press on the axis, the accepted press and the moves send nothing.
  EXPECT_EQ(log.codes, std::vector<int32_t>{MUpdateInfo::kObjectChanged});

  // A lost capture leaves the implant as it was.
  ASSERT_TRUE(implant.LButtonDown(nullptr, engine, 0, 20, 20, 5, IVCylImplant::kPartStart));
  implant.LDragMove(nullptr, engine, 0, 0, 0, 5, IVCylImplant::kPartStart);
  implant.CancelDrag(engine);
  // Covers both ways out of a drag, since neither the released line nor the cancelled one may
  // leave pixels behind.
  EXPECT_EQ(lit(), 0);
  EXPECT_FALSE(implant.IsDragging());
  EXPECT_FLOAT_EQ(implant.p1[0], 10.0f);
}

TEST_F(ImplantTest, OnASliceTheAxisRunsBeyondBothEndsInTheColourOfTheActiveFlag) {
  IVCylImplant& implant = Implant();
  const float p1[3] = {10, 10, 5}, p2[3] = {20, 10, 5};
  std::memcpy(implant.p1, p1, sizeof p1);
  std::memcpy(implant.p2, p2, sizeof p2);
  implant.RebuildMesh();
  RecordingEngine engine;
  engine.sliceState = true;
  engine.chain[IVEngine::kObjectToDevice] = Device();
  // Draw2D takes the display settings from this record, and the same one serves both passes.
  MObjectRef record = implant.CreatePar();
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    implant.active = active;
    Target target(100, 60, RGB(0, 0, 0));
    ASSERT_TRUE(implant.Draw2D(engine, IVParSTLData::From(record.GetObject()), *target.dc(), 0));
    // The colour follows the active flag although the record stays the same.
    const uint32_t pen = active ? 0x00E600u : 0xC83232u;
    // The axis from 2·p1 − p2 = (0, 10) to 2·p2 − p1 = (30, 10) mm, device y 20.
    EXPECT_EQ(target.At(5, 20), pen);
    // The axis ends at device x 60, so 55 is drawn and 65 is not.
    EXPECT_EQ(target.At(55, 20), pen);
    EXPECT_EQ(target.At(65, 20), 0u);
    // The circles of 2 pixels around the end points.
    EXPECT_EQ(target.At(19, 19), pen);
    EXPECT_EQ(target.At(39, 19), pen);
    EXPECT_EQ(target.At(30, 19), 0u);
    if (active) vx::platform::testing::SavePicture(target.dc()->m_hDC, "implant_on_slice.png");
  }
  implant.visible = false;
  Target target(10, 10, RGB(0, 0, 0));
  EXPECT_FALSE(implant.Draw2D(engine, IVParSTLData::From(record.GetObject()), *target.dc(), 0));
}

TEST_F(ImplantTest, PopupCommandsFollowTheActiveFlag) {
  IVCylImplant& implant = Implant();
  RecordingEngine engine;
  HintLog log;
  engine.SetDocument(&log);
  MObjectRef record = implant.CreatePar();
  IVParSTLData* par = IVParSTLData::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->IVParBaseLine::color.red, 255);

  // Shade toggles the record's mode and the shading.
  EXPECT_TRUE(implant.IsPopupChecked(IVCylImplant::kShadeCommand, par));
  EXPECT_TRUE(implant.OnPopupCommand(IVCylImplant::kShadeCommand, par, engine));
  EXPECT_EQ(implant.shading, IVCylImplant::kUnshaded);
  EXPECT_FALSE(implant.IsPopupChecked(IVCylImplant::kShadeCommand, par));

  // An inactive implant keeps its visibility and cannot be deleted; Active always works.
  implant.active = false;
  // The refused commands come first, while the flag is off; visible is checked afterwards to show
  // that they changed nothing.
  EXPECT_FALSE(implant.OnPopupCommand(IVCylImplant::kVisibleCommand, par, engine));
  EXPECT_FALSE(implant.OnPopupCommand(IVCylImplant::kDeleteCommand, par, engine));
  EXPECT_TRUE(implant.visible);
  EXPECT_TRUE(implant.OnPopupCommand(IVCylImplant::kActiveCommand, par, engine));
  EXPECT_TRUE(implant.active);
  EXPECT_TRUE(implant.OnPopupCommand(IVCylImplant::kVisibleCommand, par, engine));
  EXPECT_FALSE(implant.visible);
  // Deletion depends on the active flag and not on visibility: the implant is hidden at this
  // point.
  EXPECT_TRUE(implant.OnPopupCommand(IVCylImplant::kDeleteCommand, par, engine));
  // Just the last code is compared, so this holds whatever the commands before it announced.
  EXPECT_EQ(log.codes.back(), MUpdateInfo::kObjectDeleted);
  // The dialogs are the window layer's.
  EXPECT_FALSE(implant.OnPopupCommand(IVCylImplant::kPropertiesCommand, par, engine));
}

TEST_F(ImplantTest, ExportLinesMirrorYAndShiftZInTheCLocale) {
  IVCylImplant& implant = Implant();
  implant.radius = 1.65f;
  implant.length = 13;
  implant.system = 1;
  implant.type = -1;
  const float p1[3] = {10, 12.5f, 0}, p2[3] = {10, 12.5f, -13};
  std::memcpy(implant.p1, p1, sizeof p1);
  std::memcpy(implant.p2, p2, sizeof p2);
  // The diameter is written, twice 1.65. Y 12.5 becomes 243.5, the two adding up to 256, and z
  // moves by -20, so -13 becomes -33. The type -1 after the separating hyphen gives "1--1".
  ExpectTextInAnyLocale(
      [&](FILE* stream) { return implant.WriteExportLine(stream, -20, 0.5f); },
      "Cylinder 3.300000,13.000000, 10.000000 243.500000 -20.000000, "
      "10.000000 243.500000 -33.000000, 1--1\n");

  // The popup's export negates y and keeps z, and replaces an older file.
  const fs::path path = fs::temp_directory_path() / ("implant-" + std::to_string(::getpid()));
  { std::ofstream(path) << "old"; }
  // The file already exists with other text, so the comparison below would fail if the export
  // appended to it.
  ASSERT_TRUE(implant.ExportToFile(path.c_str()));
  std::ifstream in(path);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written,
            "# Cylinder : float diameter, float length, float[3] p1, float[3] p2, Implant "
            "system-type\nCylinder 3.300000,13.000000, 10.000000 -12.500000 0.000000, 10.000000 "
            "-12.500000 -13.000000, 1--1\n");
  implant.active = false;
  EXPECT_FALSE(implant.ExportToFile(path.c_str()));
  MString error;
  // Active again, so that the failure comes from the path and not from the flag.
  implant.active = true;
  EXPECT_FALSE(implant.ExportToFile("/nonexistent-dir/cyl1.txt", &error));
  EXPECT_STREQ(error.c_str(), "Saving of file /nonexistent-dir/cyl1.txt failed !");
  fs::remove(path);
}

}  // namespace
