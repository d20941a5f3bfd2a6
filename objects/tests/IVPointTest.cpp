// The point object: names, the intersection of a plane and a line, hits, the slice views'
// cross, and its record byte for byte and in malformed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVLineSource.h"
#include "objects/IVParPoint.h"
#include "objects/IVPlaneSource.h"
#include "objects/IVPoint.h"
#include "objects/MDependency.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

using vx::platform::testing::Canvas;

// A plane through the origin facing +z unless a test changes the fields. MDependency supplies the
// validity flag, and the source interface supplies the geometry the point reads.
class FakePlane : public MDependency, public IVPlaneSource {
 public:
  float point[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  void GetPoint(float p[3]) const override { std::copy(point, point + 3, p); }
  void GetNormal(float n[3]) const override { std::copy(normal, normal + 3, n); }
  // The interface is a second base at its own address, so the static_cast must come before the
  // conversion to void*. Returning plain "this" would hand out the wrong address.
  void* Cast(const MDynClass* d) override {
    return d == &IVPlaneSource::classIVPlaneSource ? static_cast<IVPlaneSource*>(this)
                                                   : MDependency::Cast(d);
  }
};

// A line from the origin to (0, 0, 1) by default, described by two end points and not by a
// direction. Equal end points would leave it without one.
class FakeLine : public MDependency, public IVLineSource {
 public:
  float start[3] = {0, 0, 0};
  float end[3] = {0, 0, 1};
  void GetStart(float p[3]) const override { std::copy(start, start + 3, p); }
  void GetEnd(float p[3]) const override { std::copy(end, end + 3, p); }
  void* Cast(const MDynClass* d) override {
    return d == &IVLineSource::classIVLineSource ? static_cast<IVLineSource*>(this)
                                                 : MDependency::Cast(d);
  }
};

// Creates a source, returns a handle that owns it and leaves a raw pointer in "out" for changing
// its fields. The pointer is valid only while some handle still holds the object.
template <class T>
MObjectRef Hold(T*& out) {
  out = new T;
  MObjectRef handle;
  handle.AssignObject(out);
  // Gives up the creator's reference once the handle has its own. In the opposite order the object
  // could be destroyed before the handle held it.
  out->Release();
  return handle;
}

// A slice view's engine: the slice plane z = sliceZ in its clip part, the point colours noted.
class SliceEngine : public RecordingEngine {
 public:
  // A record without a clip part passes through with no plane set. The normal has length 2 on
  // purpose: at sliceZ 0.1 an unscaled dot product with a point at z = 0 has size 0.2, while the
  // true distance is 0.1.
  void GetDrawParameters(IVPar& record) override {
    if (IVParClip* clip = IVParClip::From(&record)) {
      clip->normal[0] = clip->normal[1] = 0, clip->normal[2] = 2;
      clip->point[0] = clip->point[1] = 0, clip->point[2] = sliceZ;
    }
    RecordingEngine::GetDrawParameters(record);
  }
  // Notes the colour at the moment it is sent, because the caller may reuse the same record
  // afterwards.
  bool SetDrawParameters(IVPar& record, uint8_t force) override {
    if (IVParBasePoint* p = IVParBasePoint::From(&record)) pointColours.push_back(p->color);
    return RecordingEngine::SetDrawParameters(record, force);
  }
  float sliceZ = 0;
  std::vector<MColor> pointColours;
};

TEST(IVPointTest, NamesFromTheCounter) {
  MObjectRef first("IVPoint");
  const std::string name = IVPoint::From(first)->GetName().c_str();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(name.rfind("Point ", 0), 0u);
  // The counter may already have run on in other tests, so its value is read from the first name,
  // past the six characters of "Point ", and later names are checked relative to it.
  const unsigned long n = std::stoul(name.substr(6));
  MObjectRef second("IVPoint");
  EXPECT_EQ(std::string(IVPoint::From(second)->GetName().c_str()),
            "Point " + std::to_string(n + 1));
  EXPECT_EQ(IVPoint::From(first)->color, MColor(255, 255, 255));
  IVPoint::From(first)->SetPosition(1, 2, 3);
  MObjectRef copy;
  copy.AssignObject(IVPoint::From(first)->CreateNew());
  EXPECT_EQ(std::string(IVPoint::From(copy)->GetName().c_str()),
            "Point " + std::to_string(n + 2));
  // The copy takes over the position but not the name: it draws the next number from the counter.
  EXPECT_EQ(IVPoint::From(copy)->Position()[2], 3.0f);
  IVPoint placed(4, 5, 6);
  // A point built directly from coordinates gets an empty name and the default colour, while one
  // made by the registry is numbered and white.
  EXPECT_TRUE(placed.GetName() == "");
  EXPECT_EQ(placed.color, MColor());
  EXPECT_EQ(IVPoint::From(first)->GetPassMask(), 7);
  MObjectRef record = IVPoint::From(first)->CreatePar();
  IVParPoint* par = IVParPoint::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->markerSize, 3);
  EXPECT_EQ(par->drawPass, 4);
  EXPECT_EQ(par->mixMode, 13);
}

TEST(IVPointTest, TheIntersectionOfAPlaneAndALine) {
  FakePlane* plane = nullptr;
  FakeLine* line = nullptr;
  MObjectRef planeRef = Hold(plane), lineRef = Hold(line);
  // The plane is z = 5 and the line runs from (1, 2, 0) to (1, 2, 10), so they meet halfway along
  // it, at (1, 2, 5).
  plane->point[2] = 5;
  line->start[0] = 1, line->start[1] = 2, line->start[2] = 0;
  line->end[0] = 1, line->end[1] = 2, line->end[2] = 10;
  MObjectRef object("IVPoint");
  IVPoint* point = IVPoint::From(object);
  point->SetPosition(9, 9, 9);
  // Fewer than two sources: invalid, the position kept.
  point->UpdateFromDependencies();
  EXPECT_EQ(point->GetValidity(), 0);
  EXPECT_EQ(point->Position()[0], 9.0f);
  ASSERT_TRUE(point->SetPlaneAndLine(planeRef, lineRef));
  // Setting the sources evaluates them at once; no separate update call is needed.
  EXPECT_EQ(point->GetValidity(), 1);
  EXPECT_EQ(point->Position()[0], 1.0f);
  EXPECT_EQ(point->Position()[1], 2.0f);
  EXPECT_EQ(point->Position()[2], 5.0f);
  // A dependent point does not move with a transform.
  MTransform scale;
  scale.SetScaling(2, 2, 2, 0, 0, 0);
  // Leaving a dependent point alone is reported as success. Its place comes from its sources, and
  // scaling it would have put z at 10.
  EXPECT_TRUE(point->ApplyTransform(scale));
  EXPECT_EQ(point->Position()[2], 5.0f);

  // Parallel: invalid, the position kept; an invalid source makes the point invalid.
  line->end[2] = 0;
  // The line now runs from (1, 2, 0) to (7, 2, 0). Its direction (6, 0, 0) is at right angles to
  // the normal (0, 0, 1), so there is no single intersection.
  line->end[0] = 7;
  point->UpdateFromDependencies();
  EXPECT_EQ(point->GetValidity(), 0);
  EXPECT_EQ(point->Position()[2], 5.0f);
  line->end[0] = 1, line->end[2] = 10;
  point->UpdateFromDependencies();
  EXPECT_EQ(point->GetValidity(), 1);
  plane->SetValidity(0);
  point->UpdateFromDependencies();
  EXPECT_EQ(point->GetValidity(), 0);
  // Detached: nothing happens, and no new sources are taken.
  plane->SetValidity(1);
  point->SetDetachWord(1);
  point->UpdateFromDependencies();
  // Both sources are valid again, but the detached point skips the update, so the 0 from the
  // previous step remains.
  EXPECT_EQ(point->GetValidity(), 0);
  EXPECT_FALSE(point->SetPlaneAndLine(planeRef, lineRef));

  // Sources that are not a plane and a line.
  MObjectRef other("IVPoint");
  // The swapped sources are accepted as dependencies, hence true, but the first is no plane and
  // the second no line, so the point is left invalid.
  ASSERT_TRUE(IVPoint::From(other)->SetPlaneAndLine(lineRef, planeRef));
  EXPECT_EQ(IVPoint::From(other)->GetValidity(), 0);

  // An independent point moves.
  IVPoint free(1, 1, 1);
  // Without sources the point holds its own data, and scaling by 2 about the origin takes 1 to 2.
  EXPECT_TRUE(free.ApplyTransform(scale));
  EXPECT_EQ(free.Position()[0], 2.0f);
}

TEST(IVPointTest, SafeDotLimits) {
  // The first product is about 1e-8 and is raised to the float epsilon. The second, 7e18, would
  // still fit in a float but is already answered with the largest float, so the upper limit takes
  // effect well before real overflow. Ordinary values pass unchanged.
  const float tiny[3] = {1e-4f, 0, 0}, one[3] = {1, 0, 0}, huge[3] = {7e18f, 0, 0};
  EXPECT_EQ(SafeDot(tiny, tiny), 1.1920928955078125e-07);
  EXPECT_EQ(SafeDot(huge, one), 3.4028234663852886e38);
  EXPECT_EQ(SafeDot(one, one), 1.0);
}

TEST(IVPointTest, HitsCloserThanOne) {
  IVPoint point(0, 0, 0);
  RecordingEngine engine;
  EXPECT_EQ(point.HitTest(nullptr, engine, 0.99f, 0, 0, 0), 1u);
  // The limit is exclusive: a distance of exactly 1 misses.
  EXPECT_EQ(point.HitTest(nullptr, engine, 1.0f, 0, 0, 0), 0u);
  EXPECT_EQ(point.HitTest(nullptr, engine, 0, 0, -3.4028235e38f, 0), 0u);
  EXPECT_FALSE(point.OnPopupCommand(IVPoint::kPropertiesCommand, nullptr, engine));
  EXPECT_FALSE(point.OnPopupCommand(0x4003, nullptr, engine));
}

TEST(IVPointTest, DrawsADotIn3DAndACrossOnNearSlices) {
  IVPoint point(20, 20, 0);
  point.color = MColor(255, 0, 0);
  IVParPoint record;
  SliceEngine engine;
  ASSERT_TRUE(point.Draw3D(engine, &record));
  ASSERT_EQ(engine.pointColours.size(), 1u);
  // The point is red while the record still has its default colour, so the colour sent to the
  // engine must come from the point.
  EXPECT_EQ(engine.pointColours[0], MColor(255, 0, 0));
  EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "DrawPoint"), 1);

  engine.sliceState = true;
  SliceEngine quiet;
  quiet.sliceState = true;
  // In the slice state the 3D drawing still succeeds but makes no engine calls, leaving the
  // display to Draw2D.
  EXPECT_TRUE(point.Draw3D(quiet, &record));
  EXPECT_TRUE(quiet.calls.empty());

  const uint32_t red = 0xFF0000, white = 0xFFFFFF;
  // The point lies at z = 0. A slice 0.1 away on either side still shows it and 0.11 does not. The
  // last case has the slice exactly on the point, so only the pass number keeps it from being
  // drawn.
  struct Case {
    float sliceZ;
    int pass;
    bool drawn;
  } cases[] = {{0.1f, 4, true}, {-0.1f, 4, true}, {0.11f, 4, false}, {0, 2, false}};
  for (const Case& c : cases) {
    engine.sliceZ = c.sliceZ;
    // Each case gets a fresh canvas, so pixels from an earlier case cannot pass for a hit.
    Canvas canvas(40, 40);
    ASSERT_TRUE(point.Draw2D(engine, &record, canvas.dc(), c.pass));
    EXPECT_EQ(canvas.At(20, 20) == red, c.drawn) << c.sliceZ << " " << c.pass;
    if (!c.drawn) continue;
    // The cross is the centre pixel and its four direct neighbours. The pixels two steps away and
    // the diagonal one are checked to be still white.
    for (int d : {-1, 1}) {
      EXPECT_EQ(canvas.At(20 + d, 20), red);
      EXPECT_EQ(canvas.At(20, 20 + d), red);
    }
    EXPECT_EQ(canvas.At(22, 20), white);
    EXPECT_EQ(canvas.At(18, 20), white);
    EXPECT_EQ(canvas.At(20, 22), white);
    EXPECT_EQ(canvas.At(21, 21), white);
    if (c.sliceZ == 0.1f) vx::platform::testing::SavePicture(canvas.hdc(), "point_cross.png");
  }
  // Outside the slice state nothing is drawn on the device context.
  engine.sliceState = false;
  engine.sliceZ = 0;
  Canvas none(40, 40);
  // Slice 0 and pass 4 would draw the cross in the slice state, so the state alone makes the
  // difference.
  ASSERT_TRUE(point.Draw2D(engine, &record, none.dc(), 4));
  EXPECT_EQ(none.At(20, 20), white);
}

// Copies the bit pattern instead of converting the value, so fractions, NaN and infinity reach the
// record unchanged.
Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// Builds the nested chunk that holds an object's dependency data and name. The name is stored as a
// 16-bit length, low byte first, followed by its characters without a terminator: "tip" becomes 3,
// 0, 't', 'i', 'p'.
Bytes Dependent(const std::string& name) {
  Bytes nameData{uint8_t(name.size()), uint8_t(name.size() >> 8)};
  nameData.insert(nameData.end(), name.begin(), name.end());
  return Chunk("IVDEPD", 2, 1,
               Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, U32(0) + U32(0) + U32(0) + U32(0))) +
                   Chunk("DATA", 2, 0, nameData));
}

TEST(IVPointTest, TheRecordByteForByteAndMalformed) {
  // A fixed identifier makes the written bytes predictable, so the whole record can be compared
  // with one built by hand.
  MObjectRef object = MUID::FindOrCreate({41, 42}, &IVPoint::classIVPoint);
  IVPoint* point = IVPoint::From(object);
  point->SetName("tip");
  point->SetPosition(1.5f, -2, 3);
  const Bytes xyz = F32(1.5f) + F32(-2) + F32(3);
  const Bytes expected = Chunk("POINT", 2, 1,
                               Chunk("MUID", 2, 0, U32(41) + U32(42)) + Dependent("tip") +
                                   Chunk("DATA", 1, 0, xyz));
  MemStream written;
  ASSERT_TRUE(point->Write(written.file));
  EXPECT_EQ(written.Contents(), expected);
  // Lets go of the original before reading, so the values checked below come from the bytes and
  // not from an object still held here under the same identifier. The raw pointer "point" must not
  // be used after this.
  object = MObjectRef();
  MemStream in(expected);
  MObjectRef read;
  ASSERT_TRUE(read.ReadObject(in.file));
  ASSERT_NE(IVPoint::From(read), nullptr);
  EXPECT_EQ(IVPoint::From(read)->Position()[0], 1.5f);
  EXPECT_TRUE(IVPoint::From(read)->GetName() == "tip");

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Eleven of the twelve coordinate bytes, enough for x and y but not for z.
  const Bytes short_(xyz.begin(), xyz.end() - 1);
  // The two numbers after a chunk's name are its version. POINT 1.0 holds the coordinates
  // directly, and POINT 2.1 holds nested chunks. A DATA chunk of version 2.0, or none at all, is
  // no error and leaves the position alone, whereas short, non-finite or damaged data makes the
  // read fail.
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    float x;  // afterwards; the point starts at 9
  } cases[] = {
      {"flat 1.0", Chunk("POINT", 1, 0, xyz), true, 1.5f},
      {"flat 0.0", Chunk("POINT", 0, 0, xyz), false, 9},
      {"flat short", Chunk("POINT", 1, 0, short_), false, 9},
      {"DATA short", Chunk("POINT", 2, 1, Chunk("DATA", 1, 0, short_)), false, 9},
      {"DATA 2.0", Chunk("POINT", 2, 1, Chunk("DATA", 2, 0, xyz)), true, 9},
      {"no DATA", Chunk("POINT", 2, 1, Dependent("p")), true, 9},
      {"NaN", Chunk("POINT", 2, 1, Chunk("DATA", 1, 0, F32(nan) + F32(0) + F32(0))), false, 9},
      {"infinite", Chunk("POINT", 1, 0, F32(0) + F32(inf) + F32(0)), false, 9},
      {"damaged IVDEPD", Chunk("POINT", 2, 1, Chunk("IVDEPD", 2, 1, Bytes{1}) + Chunk("DATA", 1, 0, xyz)),
       false, 9},
  };
  for (const Case& c : cases) {
    IVPoint fresh(9, 9, 9);
    MemStream stream(c.record);
    EXPECT_EQ(fresh.Read(stream.file), c.result) << c.name;
    // A failed read must not leave a half-changed point. In the "infinite" case x is a valid 0 and
    // only y is bad, yet x stays 9, so nothing may be stored before all three values have been
    // checked.
    EXPECT_EQ(fresh.Position()[0], c.x) << c.name;
  }
}

}  // namespace
