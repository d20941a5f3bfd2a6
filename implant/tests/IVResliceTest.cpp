// The reslice: its kinds' names, its angle folded into [−90, 90], turning it about its centre,
// the reslice through a point, its record with malformed ones, picking and dragging its ends,
// its popup commands, its drawing on an axial slice and its line file.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "implant/IVReslice.h"
#include "implant/tests/ExportText.h"
#include "objects/HintRouting.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/tests/DibTestSupport.h"

namespace {

// Exercises a reslice, a line between the ends p1 and p2 that also carries a kind, a name and an
// angle. The fixture makes a fresh IVReslice for each test and keeps it in object_, and the tests
// reach it through Slice(). They place the ends with InitAtPoint or by copying coordinates, then
// look at the angle, the record, the hits, the pixels or the exported text. Small byte builders
// assemble records by hand, while AxialEngine supplies a slice normal and HintLog collects the
// update codes that a drag sends.
class ResliceTest : public ::testing::Test {
 protected:
  IVReslice& Slice() { return *IVReslice::From(object_); }
  MObjectRef object_{"IVReslice"};
};

// Parses the digits from the first one in the name onwards, so a prefix of any length is skipped.
// The name must contain a digit: on an empty name, such as a side reslice has, substr throws.
int NameNumber(const IVReslice& r) {
  const std::string name = r.GetName().c_str();
  return std::stoi(name.substr(name.find_first_of("0123456789")));
}

TEST_F(ResliceTest, EachKindCountsItsOwnNames) {
  IVReslice& r = Slice();
  r.SetKind(IVReslice::kPlaced);
  // The first number is read rather than assumed, so the check holds wherever the count stands
  // when this test starts.
  const int placed = NameNumber(r);
  EXPECT_EQ(r.GetName().c_str()[0], 'P');
  r.SetKind(IVReslice::kThrough);
  EXPECT_EQ(r.GetName().c_str()[0], 'T');
  r.SetKind(IVReslice::kSide);
  EXPECT_STREQ(r.GetName().c_str(), "");
  r.SetKind(IVReslice::kPlaced);
  // The through and side kinds in between used up no number of the placed kind, and coming back to
  // it takes a new number instead of the old one.
  EXPECT_EQ(NameNumber(r), placed + 1);
}

TEST_F(ResliceTest, AnglesFoldIntoTheLinesHalfTurn) {
  IVReslice& r = Slice();
  r.InitAtPoint(10, 20, 0);
  // The ends lie 50 units either side of the point, and angle 0 runs along y: 20 + 50 = 70 for p1
  // and 20 − 50 = −30 for p2.
  EXPECT_EQ(std::vector<float>(r.p1, r.p1 + 3), (std::vector<float>{10, 70, 0}));
  EXPECT_EQ(std::vector<float>(r.p2, r.p2 + 3), (std::vector<float>{10, -30, 0}));
  EXPECT_NEAR(r.GetAngle(), 0.0f, 1e-6);
  EXPECT_EQ(r.GetKind(), IVReslice::kThrough);
  for (float angle : {30.0f, -45.0f, 89.0f}) {
    r.InitAtPoint(10, 20, angle);
    EXPECT_NEAR(r.GetAngle(), angle, 1e-3) << angle;
  }
  // 120 lies outside the half turn and describes the same line as 120 − 180 = −60, which is what
  // GetAngle reports.
  r.InitAtPoint(10, 20, 120);
  EXPECT_NEAR(r.GetAngle(), -60.0f, 1e-3);

  const float a[3] = {0, 10, 3}, b[3] = {0, -10, 3};
  std::memcpy(r.p1, a, sizeof a);
  std::memcpy(r.p2, b, sizeof b);
  // The turn is about the midpoint of the ends, here (0, 0), not about the point (10, 20) given to
  // InitAtPoint before. A positive angle moves p1 from +y towards +x: 10·sin 45° = 10·cos 45° =
  // 7.0711. The z of 3 stays.
  r.SetAngleAboutCentre(45);
  EXPECT_NEAR(r.p1[0], 7.0711f, 1e-3);
  EXPECT_NEAR(r.p1[1], 7.0711f, 1e-3);
  EXPECT_NEAR(r.p2[0], -7.0711f, 1e-3);
  EXPECT_EQ(r.p2[2], 3.0f);
  // A line without length in x-y has the angle 0, also when it rises in z.
  std::memcpy(r.p2, r.p1, sizeof r.p1);
  r.p2[2] = 9;
  EXPECT_EQ(r.GetAngle(), 0.0f);
}

// Copies the bit pattern through memcpy, as reading a float through an integer pointer would break
// the aliasing rules; U32 then lays out the bytes.
Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// Six values make a full pair of ends, p1 x, y, z and then p2 x, y, z; fewer give a record that is
// cut short.
Bytes Ends(std::vector<float> v) {
  Bytes out;
  for (float x : v) out = out + F32(x);
  return out;
}

TEST_F(ResliceTest, TheRecordKeepsTheEndsOnly) {
  IVReslice& r = Slice();
  r.InitAtPoint(10, 20, 30);
  MemStream out;
  ASSERT_TRUE(r.Write(out.file));
  MObjectRef copy("IVReslice");
  MemStream in(out.Contents());
  ASSERT_TRUE(IVReslice::From(copy)->Read(in.file));
  EXPECT_EQ(IVReslice::From(copy)->p1[0], r.p1[0]);
  // The source was kThrough after InitAtPoint; the kind is not in the record, so the copy reads
  // back as kFree.
  EXPECT_EQ(IVReslice::From(copy)->GetKind(), IVReslice::kFree);
  // The name travels in the base part every named object writes.
  EXPECT_STREQ(IVReslice::From(copy)->GetName().c_str(), r.GetName().c_str());

  struct Case {
    const char* caption;
    Bytes bytes;
    bool read;
  };
  const std::vector<Case> cases = {
      {"flat 1.0", Chunk("IVRESL", 1, 0, Ends({1, 2, 3, 4, 5, 6})), true},
      {"flat of major version 0", Chunk("IVRESL", 0, 0, Ends({1, 2, 3, 4, 5, 6})), false},
      {"DATA of major version 2", Chunk("IVRESL", 2, 1, Chunk("DATA", 2, 0, Ends({1, 2, 3, 4, 5, 6}))),
       false},
      {"ends cut short", Chunk("IVRESL", 2, 1, Chunk("DATA", 1, 2, Ends({1, 2, 3, 4, 5}))), false},
      {"an end not finite", Chunk("IVRESL", 2, 1, Chunk("DATA", 1, 2, Ends({1, 2, 3, 4, INFINITY, 6}))),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MObjectRef target("IVReslice");
    MemStream stream(c.bytes);
    EXPECT_EQ(IVReslice::From(target)->Read(stream.file), c.read);
    // The sixth value lands in p2[2]. A refused record must leave it at 0, even where only the
    // fifth value is infinite and the sixth is a good 6, so no part of a bad record may reach this
    // coordinate.
    EXPECT_EQ(IVReslice::From(target)->p2[2], c.read ? 6.0f : 0.0f);
  }
}

// An engine showing an axial slice.
class AxialEngine : public RecordingEngine {
 public:
  AxialEngine() { sliceState = true; }
  void GetDrawParameters(IVPar& record) override {
    // From gives null for records of other kinds, which go on to the base class unchanged. The
    // normal (0, 0, 1) makes the slice axial.
    if (IVParClip* clip = IVParClip::From(&record)) {
      clip->normal[0] = clip->normal[1] = 0;
      clip->normal[2] = 1;
    }
    RecordingEngine::GetDrawParameters(record);
  }
};

class HintLog : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    // The hint is cast by its class record, and one that is no MUpdateInfo is left out of the log.
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info != nullptr) codes.push_back(info->GetCode());
  }
  std::vector<int32_t> codes;
};

TEST_F(ResliceTest, EndsArePickedAndDraggedTheLineStartsNothing) {
  IVReslice& r = Slice();
  const float a[3] = {10, 10, 0}, b[3] = {30, 10, 0};
  std::memcpy(r.p1, a, sizeof a);
  std::memcpy(r.p2, b, sizeof b);
  RecordingEngine engine;
  engine.sliceState = true;
  MTransform device;
  // Object coordinates double on the way to the device, so the ends (10, 10) and (30, 10) appear
  // at (20, 20) and (60, 20).
  device.SetScaling(2, 2, 1, 0, 0, 0);
  engine.chain[IVEngine::kObjectToDevice] = device;
  HintLog log;
  engine.SetDocument(&log);
  // An end is caught from a few pixels away, here 2 in x and in y. The line between is much
  // narrower: 0.1 off still hits it, 1 off misses.
  EXPECT_EQ(r.HitTest(nullptr, engine, 22, 22, 0, 0), IVReslice::kPartStart);
  EXPECT_EQ(r.HitTest(nullptr, engine, 59, 20, 0, 0), IVReslice::kPartEnd);
  EXPECT_EQ(r.HitTest(nullptr, engine, 40, 20.1f, 0, 0), IVReslice::kPartLine);
  EXPECT_EQ(r.HitTest(nullptr, engine, 40, 21, 0, 0), 0u);
  EXPECT_FALSE(r.LButtonDown(nullptr, engine, 0, 40, 20, 0, IVReslice::kPartLine));

  Target target(80, 40, RGB(0, 0, 0));
  engine.dc = target.dc();
  ASSERT_TRUE(r.LButtonDown(nullptr, engine, 0, 60, 20, 0, IVReslice::kPartEnd));
  r.LDragMove(nullptr, engine, 0, 60, 30, 0, IVReslice::kPartEnd);
  // Moving only draws feedback; the end itself changes on release, when device y 30 becomes 30 / 2
  // = 15.
  EXPECT_EQ(r.p2[1], 10.0f);
  r.LButtonUp(nullptr, engine, 0, 60, 30, 0, IVReslice::kPartEnd);
  EXPECT_EQ(r.p2[1], 15.0f);
  EXPECT_EQ(log.codes, std::vector<int32_t>{MUpdateInfo::kObjectChanged});
  // The feedback drawn during the drag must be gone after the release, so every pixel is back to
  // the black of the target.
  int lit = 0;
  for (uint32_t p : target.Pixels()) lit += p != 0;
  EXPECT_EQ(lit, 0);

  // A side reslice cannot be made active; an inactive one is never hit.
  r.SetKind(IVReslice::kSide);
  EXPECT_FALSE(r.OnPopupCommand(IVReslice::kActiveCommand, nullptr, engine));
  r.active = false;
  EXPECT_EQ(r.HitTest(nullptr, engine, 22, 22, 0, 0), 0u);
  EXPECT_FALSE(r.OnPopupCommand(IVReslice::kDeleteCommand, nullptr, engine));
  EXPECT_FALSE(r.OnPopupCommand(IVReslice::kPropertiesCommand, nullptr, engine));
}

TEST_F(ResliceTest, EveryFifthReformatResliceIsDrawnLongerInYellow) {
  IVReslice& r = Slice();
  AxialEngine engine;
  MTransform device;
  device.SetScaling(2, 2, 1, 0, 0, 0);
  engine.chain[IVEngine::kObjectToDevice] = device;
  const float a[3] = {10, 20, 0}, b[3] = {30, 20, 0};
  std::memcpy(r.p1, a, sizeof a);
  std::memcpy(r.p2, b, sizeof b);
  // Draw2D needs the centre as well as the ends, and copying into p1 and p2 does not set it; (20,
  // 20) is their midpoint.
  r.centre[0] = 20;
  r.centre[1] = 20;
  // Reformat names count on until one is a multiple of 5.
  bool fifth = false, other = false;
  // Each SetKind takes the next number, so five turns in a row are sure to meet a multiple of 5
  // and ten leave room to spare.
  for (int k = 0; k < 10 && !(fifth && other); ++k) {
    r.SetKind(IVReslice::kReformat);
    const bool isFifth = NameNumber(r) % 5 == 0;
    // One picture of each sort is enough; a number of a sort already drawn is passed over.
    if ((isFifth && fifth) || (!isFifth && other)) continue;
    Target target(100, 60, RGB(0, 0, 0));
    ASSERT_TRUE(r.Draw2D(engine, nullptr, *target.dc(), 0));
    // The line runs 20 % longer at both ends, x 16 … 64 in device pixels, for every fifth.
    EXPECT_EQ(target.At(17, 40), isFifth ? 0xE6C800u : 0u);
    EXPECT_EQ(target.At(30, 40), 0xE6C800u);
    if (isFifth) vx::platform::testing::SavePicture(target.dc()->m_hDC, "reslice_fifth.png");
    (isFifth ? fifth : other) = true;
  }
  EXPECT_TRUE(fifth && other);
  r.visible = false;
  Target target(10, 10, RGB(0, 0, 0));
  EXPECT_FALSE(r.Draw2D(engine, nullptr, *target.dc(), 0));
}

TEST_F(ResliceTest, TheLineFileIsWrittenInTheCLocale) {
  IVReslice& r = Slice();
  r.InitAtPoint(10, 20, 0);
  // In a locale with a decimal comma, plain printf output would read 10,000000 and run into the
  // commas that separate the points.
  ExpectTextInAnyLocale(
      [&](FILE* stream) { return IVReslice::WriteExportHeader(stream) && r.WriteExportLine(stream); },
      "# Reslice :  float float[3] p1, float[3] p2\n"
      "Reslice  10.000000 70.000000 0.000000, 10.000000 -30.000000 0.000000\n");
}

}  // namespace
