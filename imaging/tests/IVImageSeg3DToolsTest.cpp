// The segmentation tools of the image slice driven through its mouse slots on a view made of
// the render engine, a scene and a memory device context, as the mode manager drives them: the
// object transform set for the slice, mouse points in device coordinates with the slice's
// depth. A recording document takes the hints the tools send.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "foundation/MObjectRef.h"
#include "imaging/MaskSliceEdit.h"
#include "imaging/objects/IVImageProfile.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVImageSeg3DTools.h"
#include "objects/ObjectCursor.h"
#include "imaging/tests/ImageSliceFixture.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateInfo.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/tests/DibTestSupport.h"

using namespace slicefixture;

namespace {

// An axial slice of the default volume has 64 × 48 pixels, so this size gives four device pixels
// per slice pixel both ways: 256 / 64 = 4 and 192 / 48 = 4. The cursor test's outline checks count
// on that scale.
constexpr int32_t kWidth = 256, kHeight = 192;


// One hint as the document saw it.
struct Seen {
  int32_t code, subCode;
  std::vector<MUpdateInfo::SlotType> types;  // slots 0 .. 7
  const MUpdateInfo* hint;                   // valid only inside the delivery
};

class Recorder : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    // Hints of another class are dropped here, so the counts the tests compare cover MUpdateInfo
    // hints only.
    if (info == nullptr) return;
    Seen seen{info->GetCode(), info->GetSubCode(), {}, info};
    for (int i = 0; i < MUpdateInfo::kSlots; ++i) seen.types.push_back(info->GetType(i));
    // The callback runs while the hint is still alive and before it is stored, so a test that
    // needs the hint's pointers must read them here; within the callback, hints does not yet hold
    // the current one.
    if (onHint) onHint(*info);
    seen.hint = nullptr;
    hints.push_back(seen);
  }
  // The pairs come in order of arrival, so comparing the whole list also catches an extra, missing
  // or reordered hint.
  std::vector<std::pair<int32_t, int32_t>> Codes() const {
    std::vector<std::pair<int32_t, int32_t>> codes;
    for (const Seen& s : hints) codes.emplace_back(s.code, s.subCode);
    return codes;
  }
  std::vector<Seen> hints;
  std::function<void(MUpdateInfo&)> onHint;
};

using Slots = std::vector<MUpdateInfo::SlotType>;
// One letter per slot keeps the expected layouts readable: {P, N, N, N, N, U, U, U} is a pointer,
// four numbers and three slots left unset.
constexpr MUpdateInfo::SlotType N = MUpdateInfo::kNumber, P = MUpdateInfo::kPointer,
                                B = MUpdateInfo::kBuffer, U = MUpdateInfo::kUnset;

// Members are initialised in declaration order, so object must stand before slice, whose
// initialiser reads it. The document stands before the engine that is given its address, and so is
// destroyed after it.
struct View {
  explicit View(const Shape& shape = TwoMaskShape()) {
    FillProject(*slice, shape);
    engine.SetSettings(IVParEngine(IVParEngine::kKeepAspect, IVEngine::kPixelTrueColour, 15));
    engine.SetScene(&scene);
    engine.SetSliceState(true);
    // The corners are inclusive, hence the minus one: columns 0 to 255 and rows 0 to 191.
    engine.SetViewport(0, 0, kWidth - 1, kHeight - 1, 1.0f);
    engine.SetSource(&viewTag, &document);
    // Indexed by slice type, with entry 0 unused. For the default 64 × 48 × 32 volume the axial
    // slice lies at z = 16, the sagittal at x = 32 and the coronal at y = 24; the tests' literal
    // coordinates rest on these positions.
    const float middle[4] = {0, float(shape.z / 2), float(shape.x / 2), float(shape.y / 2)};
    for (uint32_t type : {1u, 3u, 2u}) {
      records[type] = Record(type, middle[type]);
      Par(records[type]).UpdatePalette(*slice->GetSegmentation(), *slice->GetGreyTable());
      scene.AddObject(object, records[type]);
    }
    engine.SetDC(target.dc());
  }
  // Shows the record and sets the engine up as the mode manager does before routing events.
  void Show(uint32_t type) {
    // A failed ASSERT leaves only this function, not the calling test, which then goes on with the
    // slice not shown and the transform not set.
    ASSERT_TRUE(slice->ShowInView(Par(records[type]), engine));
    Route();
    // Hints sent while the slice was being shown are dropped, so a test counts from zero after
    // Show.
    document.hints.clear();
  }
  // Device() reads the transform set here. It has to be set for the slice before a volume point is
  // turned into a mouse point, and again once a drag may have changed the view.
  void Route() { engine.SetTransformForObject(*slice, IVEngine::kModeDevice); }
  // The device point (with its depth) of a volume point.
  void Device(float x, float y, float z, float out[3]) {
    out[0] = x, out[1] = y, out[2] = z;
    // Apply works in place, which is why the volume point is copied into out first.
    engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(out[0], out[1], out[2]);
  }
  // The type picks the record that is asked, not the slice on screen; that one was chosen by the
  // last Show. Passing a different type tests how a hidden slice's record answers in this view.
  uint32_t Hit(uint32_t type, float x, float y, float z, uint32_t mode) {
    float d[3];
    Device(x, y, z, d);
    return slice->HitTest(&Par(records[type]), engine, d[0], d[1], d[2], mode);
  }
  // Returns the slot's own answer, true when the tool took the press. Keys go in here only: Move
  // and Up send 0, so a Ctrl drag has to be recognised at the press.
  bool Down(uint32_t type, float x, float y, float z, uint32_t part, uint32_t keys = 0) {
    float d[3];
    Device(x, y, z, d);
    return slice->LButtonDown(&Par(records[type]), engine, keys, d[0], d[1], d[2], part);
  }
  void Move(uint32_t type, float x, float y, float z, uint32_t part) {
    float d[3];
    Device(x, y, z, d);
    slice->LDragMove(&Par(records[type]), engine, 0, d[0], d[1], d[2], part);
  }
  void Up(uint32_t type, float x, float y, float z, uint32_t part) {
    float d[3];
    Device(x, y, z, d);
    slice->LButtonUp(&Par(records[type]), engine, 0, d[0], d[1], d[2], part);
  }
  // The mask bit's pixels of axial slice z, row by row.
  std::vector<uint8_t> AxialMask(uint32_t z, uint32_t bit) {
    // This function returns a value, so it can use only the EXPECT forms; the ASSERT macros need a
    // void function. Pixel (x, y) ends up at index y * width + x, the index the tests use.
    MNdArray<uint8_t> image;
    EXPECT_TRUE(image.SetSize(slice->GetAxisSize(0), slice->GetAxisSize(1), 0));
    EXPECT_TRUE(DrawSlice(*slice->GetSegmentation(), image, kPlaneSlice, z, bit));
    return std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetElementCount());
  }

  // Only its address is used, as the identity of the view that the engine passes on as the source.
  int viewTag = 0;
  Recorder document;
  MObjectRef object{"IVImageSeg3D"};
  IVImageSeg3D* slice = IVImageSeg3D::From(object);
  // Indexed by slice type 1 to 3; entry 0 is never filled.
  MObjectRef records[4];
  MRenderEngine engine;
  MScene scene;
  Target target{kWidth, kHeight, RGB(0, 0, 0)};
};

// The pixels of a 5 × 5 circle brush around (cx, cy): the square without its corners.
std::set<std::pair<int, int>> Disc5(int cx, int cy) {
  // A corner is where both offsets are 2 in size, so 25 - 4 = 21 pixels remain. Being a set, it
  // can be merged with overlapping circles without counting a pixel twice.
  std::set<std::pair<int, int>> pixels;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (!(std::abs(dx) == 2 && std::abs(dy) == 2)) pixels.insert({cx + dx, cy + dy});
  return pixels;
}

// The same point on the shown slice gives a different part for each mode, and an unknown mode such
// as 7 gives 0, meaning no tool. Points past either end of the 64 columns give 0 as well.
TEST(ImageSliceTools, HitTestAnswersByModeTypeAndPlace) {
  View view;
  view.Show(1);
  struct Case {
    uint32_t type;
    float x, y, z;
    uint32_t mode, part;
  };
  const Case cases[] = {
      {1, 10, 10, 16, kSliceModeEdit, IVImageSeg3D::kPartEdit},
      {1, 10, 10, 16, kSliceModeRegionGrowing, IVImageSeg3D::kPartGrowSeed},
      {1, 10, 10, 16, kSliceModeCavityFill, IVImageSeg3D::kPartCavitySeed},
      {1, 10, 10, 16, kSliceModeReslice, IVImageSeg3D::kPartReslice},
      {1, 10, 10, 16, kSliceModeProfile, IVImageSeg3D::kPartProfile},
      {1, 10, 10, 16, 7, 0},
      // Beyond the volume: nothing.
      {1, 64.5f, 10, 16, kSliceModeEdit, 0},
      {1, -0.5f, 10, 16, kSliceModeEdit, 0},
      // Selection on the shown slice away from the markers.
      {1, 20, 20, 16, kSliceModeSelection, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view.Hit(c.type, c.x, c.y, c.z, c.mode), c.part)
        << c.x << "," << c.y << " mode " << c.mode;
  }
  // A record that is not the shown one takes no tool event on the shown slice, only its
  // section line (the coronal slice at y = 24).
  EXPECT_EQ(view.Hit(3, 10, 10, 16, kSliceModeEdit), 0u);
  // The section line answers even in edit mode, so a slice can be grabbed while a drawing tool is
  // active.
  EXPECT_EQ(view.Hit(3, 10, 24, 16, kSliceModeEdit), IVImageSeg3D::kPartSectionLine);
}

// Off the axial plane the two seed tools are offered only while the multiple layer switch is on.
// The points have x = 32 because that is where the shown sagittal slice lies.
TEST(ImageSliceTools, RegionGrowingOnASagittalSliceFollowsTheMultipleLayerSwitch) {
  View view;
  view.Show(2);
  MSegmentation& masks = *view.slice->GetSegmentation();
  for (uint8_t flag : {uint8_t(1), uint8_t(0)}) {
    masks.SetGrowMultiLayer(flag);
    masks.SetCavityMultiLayer(flag);
    const uint32_t want = flag ? IVImageSeg3D::kPartGrowSeed : 0;
    EXPECT_EQ(view.Hit(2, 32, 10, 10, kSliceModeRegionGrowing), want) << int(flag);
    EXPECT_EQ(view.Hit(2, 32, 10, 10, kSliceModeCavityFill),
              flag ? IVImageSeg3D::kPartCavitySeed : 0)
        << int(flag);
  }
}

// Two identically built views are compared: one grows through the click, its hint and the
// recorder's callback, the other by a direct call. Equal masks in every slice show that the hint
// carries the right seed.
TEST(ImageSliceTools, ARegionGrowingClickMatchesRegionGrowFromTheSameSeed) {
  View view;
  view.Show(1);
  View reference;
  MSegmentation& masks = *view.slice->GetSegmentation();
  // The document's part: grow from the hint's seed out of mask 0 into mask 2.
  view.document.onHint = [&](MUpdateInfo& hint) {
    if (hint.GetCode() != MUpdateInfo::kRegionGrowing) return;
    // Slot 0 carries the segmentation's body and slots 1 to 3 the seed in volume coordinates. An
    // ASSERT in here ends only the callback, not the test.
    ASSERT_EQ(hint.GetPointer(0), view.slice->GetSegmentationHandle().GetBody());
    EXPECT_EQ(hint.GetInt(4), 1);
    const float x = hint.GetFloat(1), y = hint.GetFloat(2), z = hint.GetFloat(3);
    // The casts cut off the fraction: the click at (12.25, 9.5, 16) becomes voxel (12, 9, 16), the
    // seed given to the reference below. The masks are passed as bits, 1 for mask 0 and 4 for mask
    // 2, and the ranges span the whole volume.
    EXPECT_TRUE(masks.RegionGrow(uint16_t(x), uint16_t(y), uint16_t(z), 1u,
                                                      4u, 0, 63, 0, 47, 0, 31));
  };
  ASSERT_EQ(view.Hit(1, 12.25f, 9.5f, 16, kSliceModeRegionGrowing), IVImageSeg3D::kPartGrowSeed);
  // The press alone sends the hint; no move or release is needed.
  EXPECT_TRUE(view.Down(1, 12.25f, 9.5f, 16, IVImageSeg3D::kPartGrowSeed));
  ASSERT_EQ(view.document.hints.size(), 1u);
  const Seen& seen = view.document.hints[0];
  EXPECT_EQ(seen.code, MUpdateInfo::kRegionGrowing);
  EXPECT_EQ(seen.subCode, 0);
  EXPECT_EQ(seen.types, (Slots{P, N, N, N, N, U, U, U}));

  ASSERT_TRUE(reference.slice->GetSegmentation()->RegionGrow(12, 9, 16, 1u, 4u, 0, 63, 0, 47, 0,
                                                             31));
  for (uint32_t z = 0; z < 32; ++z) {
    // Bit 2 belongs to a mask that takes no part in the growing, so a stray write into it would
    // show up here too.
    for (uint32_t bit : {1u, 2u, 4u}) {
      ASSERT_EQ(view.AxialMask(z, bit), reference.AxialMask(z, bit)) << "z " << z << " bit " << bit;
    }
  }
  // Confirms that mask 0 really has bit 1, the source bit passed to RegionGrow above.
  EXPECT_EQ(masks.GetMaskBit(0), 1u);
}

// The coronal slice is shown, so the point needs y = 24 to lie on it. No callback is set and
// nothing is filled; only the message is checked, which has the same slot layout as the region
// growing hint.
TEST(ImageSliceTools, ACavityFillClickSendsItsSeed) {
  View view;
  view.Show(3);
  ASSERT_TRUE(view.Down(3, 40.0f, 24.0f, 12.0f, IVImageSeg3D::kPartCavitySeed));
  ASSERT_EQ(view.document.hints.size(), 1u);
  const Seen& seen = view.document.hints[0];
  EXPECT_EQ(seen.code, MUpdateInfo::kCavityFill);
  EXPECT_EQ(seen.types, (Slots{P, N, N, N, N, U, U, U}));
}

TEST(ImageSliceTools, ABrushStrokeChangesExactlyTheStampedCircles) {
  for (uint32_t operation : {IVParImageSeg3D::kEditDraw, IVParImageSeg3D::kEditErase}) {
    SCOPED_TRACE(operation);
    View view;
    view.Show(1);
    IVParImageSeg3D& axial = Par(view.records[1]);
    axial.editOperation = operation;
    // The row stride of 64 is the axial raster's width, so the brush already fits the slice and
    // the stroke has no reason to rebuild it.
    ASSERT_TRUE(axial.editBrush.Rebuild(5, 5, 64, MEditBrush::kCircle));
    const std::vector<uint8_t> before = view.AxialMask(16, 1);
    // The slice below and the second mask serve as controls: the stroke must change neither.
    const std::vector<uint8_t> below = view.AxialMask(15, 1);
    const std::vector<uint8_t> other = view.AxialMask(16, 2);

    // Along the top edge of mask 0 and out over the volume's border at (0, 0).
    const std::vector<std::pair<int, int>> stroke = {{20, 6}, {24, 6}, {27, 8}, {1, 1}};
    ASSERT_EQ(view.Hit(1, 20, 6, 16, kSliceModeEdit), IVImageSeg3D::kPartEdit);
    // The press stamps the first point and each move one more; the release at the last point adds
    // nothing new. The long jump from (27, 8) to (1, 1) would show a trail if the tool filled in
    // between.
    ASSERT_TRUE(view.Down(1, 20, 6, 16, IVImageSeg3D::kPartEdit));
    for (size_t i = 1; i < stroke.size(); ++i)
      view.Move(1, float(stroke[i].first), float(stroke[i].second), 16, IVImageSeg3D::kPartEdit);
    view.Up(1, 1, 1, 16, IVImageSeg3D::kPartEdit);

    std::set<std::pair<int, int>> stamped;
    for (auto [x, y] : stroke) {
      // The stamp keeps the brush inside: (1, 1) becomes (2, 2).
      const auto disc = Disc5(std::max(x, 2), std::max(y, 2));
      // The circles at (20, 6) and (24, 6) share column 22, as they span columns 18 to 22 and 22
      // to 26; the set keeps each shared pixel once.
      stamped.insert(disc.begin(), disc.end());
    }
    const std::vector<uint8_t> after = view.AxialMask(16, 1);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const size_t i = size_t(y) * 64 + x;
        // A stamped pixel has a fixed result whatever it was before, 1 for drawing and 0 for
        // erasing. Every other pixel must keep its old value.
        const uint8_t want =
            stamped.count({x, y}) ? (operation == IVParImageSeg3D::kEditDraw ? 1 : 0) : before[i];
        ASSERT_EQ(after[i], want) << x << "," << y;
      }
    }
    EXPECT_EQ(view.AxialMask(15, 1), below);
    EXPECT_EQ(view.AxialMask(16, 2), other);
    // The stroke's end is announced; the brush kept its size, so no geometry hint.
    EXPECT_EQ(view.document.Codes(),
              (std::vector<std::pair<int32_t, int32_t>>{{MUpdateInfo::kModified, 0}}));
    EXPECT_EQ(view.document.hints[0].types, (Slots{U, U, U, U, U, U, U, U}));
    EXPECT_TRUE(axial.editBrush.IsOutlineShown());
  }
}

// A new record's brush is built for rows of 512; the sagittal raster is 48 pixels wide and its
// pixels twice as high as wide: the brush is fitted to the slice (and says so), rebuilt for the
// raster's rows and stamped inside it.
TEST(ImageSliceTools, AStrokeOnASagittalSliceFitsTheBrushToThePlane) {
  View view;
  view.Show(2);
  IVParImageSeg3D& sagittal = Par(view.records[2]);
  // Showing the slice leaves the brush alone; the fitting happens only when a stroke begins.
  ASSERT_EQ(sagittal.editBrush.GetRowStride(), 512);
  MNdArray<uint8_t> before;
  // The sagittal raster runs along y with 48 columns and along z with 32 rows, so a volume point
  // (32, y, z) is pixel (y, z).
  ASSERT_TRUE(before.SetSize(48, 32, 0));
  ASSERT_TRUE(DrawSlice(*view.slice->GetSegmentation(), before, kPlaneColumn, 32, 1u));
  // Column y = 40, row z = 2 of the plane x = 32: outside mask 0.
  ASSERT_TRUE(view.Down(2, 32, 40, 2, IVImageSeg3D::kPartEdit));
  view.Up(2, 32, 40, 2, IVImageSeg3D::kPartEdit);
  EXPECT_EQ(sagittal.editBrush.GetWidth(), 3);
  EXPECT_EQ(sagittal.editBrush.GetHeight(), 1);
  EXPECT_EQ(sagittal.editBrush.GetRowStride(), 48);
  // The order matters: the new brush settings are announced before the change to the mask.
  ASSERT_EQ(view.document.Codes(), (std::vector<std::pair<int32_t, int32_t>>{
                                       {MUpdateInfo::kEditSettings, 1}, {MUpdateInfo::kModified, 0}}));
  EXPECT_EQ(view.document.hints[0].types, (Slots{N, N, N, N, U, U, U, U}));
  MNdArray<uint8_t> after;
  ASSERT_TRUE(after.SetSize(48, 32, 0));
  ASSERT_TRUE(DrawSlice(*view.slice->GetSegmentation(), after, kPlaneColumn, 32, 1u));
  for (uint32_t row = 0; row < 32; ++row) {
    for (uint32_t column = 0; column < 48; ++column) {
      const size_t i = size_t(row) * 48 + column;
      // The brush is three wide and one high around (40, 2), so it covers columns 39 to 41 of row
      // 2 alone.
      const bool stamped = row == 2 && column >= 39 && column <= 41;
      ASSERT_EQ(after.GetData()[i], stamped ? 1 : before.GetData()[i]) << column << "," << row;
    }
  }
}

// Inside the brush the grey value alone decides the pixel. Column 5 lies outside the mask and gets
// set, since 1250 is in range; column 6 lies inside it and gets cleared, since 1248 is not. So the
// tool both adds and removes.
TEST(ImageSliceTools, AThresholdStrokeKeepsOnlyTheGreyValuesOfThePair) {
  View view;
  view.Show(1);
  IVParImageSeg3D& axial = Par(view.records[1]);
  axial.editOperation = IVParImageSeg3D::kEditThreshold;
  axial.thresholdIndex = 1;
  ASSERT_TRUE(axial.editBrush.Rebuild(5, 5, 64, MEditBrush::kSquare));
  MMask& mask = *view.slice->GetSegmentation()->GetMask(0);
  // The pair is stored at index 1, the one thresholdIndex selects. Its lower bound equals the grey
  // value of the odd columns, so the test also fixes that the bound is inclusive.
  ASSERT_TRUE(mask.SetThreshold(1250, 4095, 1, 0));
  // 16-bit grey values of the slice: 1248 in even columns, 1250 in odd ones.
  SliceToolHooks hooks;
  // The hook stands in for the slice's own grey values, so the expected pixels depend only on the
  // column.
  hooks.greySlice16 = [](IVImageSeg3D& slice, IVParImageSeg3D& record, MNdArray<uint16_t>& grey) {
    int32_t w = 0, h = 0;
    slice.GetSliceSize(record, w, h);
    if (!grey.SetSize(uint32_t(w), uint32_t(h), 0)) return false;
    for (uint32_t i = 0; i < grey.GetElementCount(); ++i)
      grey.GetData()[i] = (i % uint32_t(w)) % 2 ? 1250 : 1248;
    return true;
  };
  SetSliceToolHooks(hooks);
  const std::vector<uint8_t> before = view.AxialMask(16, 1);
  // Across the border of mask 0 (x 6..33): the square 4..8 × 10..14.
  ASSERT_TRUE(view.Down(1, 6, 12, 16, IVImageSeg3D::kPartEdit));
  view.Up(1, 6, 12, 16, IVImageSeg3D::kPartEdit);
  // The hooks outlive the view, so they are put back to the empty set; later tests would otherwise
  // read these made-up grey values.
  SetSliceToolHooks(SliceToolHooks());
  const std::vector<uint8_t> after = view.AxialMask(16, 1);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const size_t i = size_t(y) * 64 + x;
      const bool inBrush = x >= 4 && x <= 8 && y >= 10 && y <= 14;
      ASSERT_EQ(after[i], inBrush ? uint8_t(x % 2) : before[i]) << x << "," << y;
    }
  }
}

// The drag is measured in slice pixels and added to the brush: from (20, 20) to (26, 22) is 6
// across and 2 down, so 5 × 5 becomes 11 × 7.
TEST(ImageSliceTools, CtrlDragResizesTheBrushWithoutTouchingTheMask) {
  View view;
  view.Show(1);
  IVParImageSeg3D& axial = Par(view.records[1]);
  // With the same-size setting off, width and height can follow the two directions of the drag
  // separately.
  axial.editBrush.SetSameSize(false);
  ASSERT_TRUE(axial.editBrush.Rebuild(5, 5, 64, MEditBrush::kCircle));
  std::vector<std::pair<int32_t, int32_t>> moves;
  SliceToolHooks hooks;
  // A static can be used in a lambda without being captured. It is pointed at this run's local
  // list before the hook is installed.
  static std::vector<std::pair<int32_t, int32_t>>* seen = nullptr;
  seen = &moves;
  hooks.moveCursor = [](IVEngine&, int32_t x, int32_t y) { seen->emplace_back(x, y); };
  SetSliceToolHooks(hooks);
  const std::vector<uint8_t> before = view.AxialMask(16, 1);
  ASSERT_TRUE(view.Down(1, 20, 20, 16, IVImageSeg3D::kPartEdit, kSliceKeyControl));
  view.Move(1, 26, 22, 16, IVImageSeg3D::kPartEdit);
  view.Up(1, 26, 22, 16, IVImageSeg3D::kPartEdit);
  SetSliceToolHooks(SliceToolHooks());
  EXPECT_EQ(axial.editBrush.GetWidth(), 11);
  EXPECT_EQ(axial.editBrush.GetHeight(), 7);
  EXPECT_EQ(view.AxialMask(16, 1), before);
  // The cursor returns to where the drag started.
  float d[3];
  view.Device(20, 20, 16, d);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_NEAR(moves[0].first, d[0], 1.0f);
  EXPECT_NEAR(moves[0].second, d[1], 1.0f);
  ASSERT_EQ(view.document.hints.size(), 1u);
  // Only the geometry is announced; a modified hint would mean the drag had been taken for a
  // stroke. The four numbers fill the slots from which ApplyEditSettings takes shape, width,
  // height and same-size.
  const Seen& geometry = view.document.hints[0];
  EXPECT_EQ(geometry.code, MUpdateInfo::kEditSettings);
  EXPECT_EQ(geometry.subCode, 1);
  EXPECT_EQ(geometry.types, (Slots{N, N, N, N, U, U, U, U}));
}

TEST(ImageSliceTools, DraggingASectionLineMovesThatSlice) {
  View view;
  view.Show(1);
  IVParImageSeg3D& sagittal = Par(view.records[2]);
  // The sagittal slice at x = 32 crosses the axial view as the line x = 32.
  EXPECT_EQ(view.Hit(2, 32.5f, 20, 16, kSliceModeSelection), IVImageSeg3D::kPartSectionLine);
  // Eight pixels beside the line is too far to grab it.
  EXPECT_EQ(view.Hit(2, 40, 20, 16, kSliceModeSelection), 0u);
  // The shown record cannot be grabbed by its own line.
  EXPECT_FALSE(view.Down(1, 32, 20, 16, IVImageSeg3D::kPartSectionLine));
  EXPECT_TRUE(view.Down(2, 32, 20, 16, IVImageSeg3D::kPartSectionLine));
  view.Move(2, 40.25f, 21, 16, IVImageSeg3D::kPartSectionLine);
  // The slice takes the mouse position unrounded and may stand between two columns.
  EXPECT_NEAR(sagittal.Origin()[0], 40.25f, 1e-3f);
  view.Route();
  view.Move(2, 90, 21, 16, IVImageSeg3D::kPartSectionLine);
  // A drag beyond the volume stops at the last column, 63, and on the other side at 0. These are
  // exact limits, hence the exact comparison.
  EXPECT_EQ(sagittal.Origin()[0], 63.0f);
  view.Route();
  view.Move(2, -5, 21, 16, IVImageSeg3D::kPartSectionLine);
  EXPECT_EQ(sagittal.Origin()[0], 0.0f);
  // One hint for each of the three moves; the presses, refused or taken, send none.
  ASSERT_EQ(view.document.hints.size(), 3u);
  for (const Seen& seen : view.document.hints) {
    EXPECT_EQ(seen.code, MUpdateInfo::kSliceMoved);
    EXPECT_EQ(seen.types, (Slots{N, P, U, U, U, U, U, U}));
  }
}

TEST(ImageSliceTools, AProfileLineMakesAProfileObject) {
  View view;
  view.Show(1);
  // Holds the new object beyond the hint's delivery, after which the hint's own pointers may no
  // longer be used.
  MObjectRef made;
  view.document.onHint = [&](MUpdateInfo& hint) {
    if (hint.GetCode() == MUpdateInfo::kObjectCreated) made.AssignObject(hint.GetObject(0));
  };
  ASSERT_TRUE(view.Down(1, 2, 10, 16, IVImageSeg3D::kPartProfile));
  view.Move(1, 30, 10, 16, IVImageSeg3D::kPartProfile);
  // The release point, not the last move, ends the line: the move stopped at x = 30, yet the
  // second point is expected at 60.
  view.Up(1, 60, 10, 16, IVImageSeg3D::kPartProfile);
  EXPECT_EQ(view.document.Codes(), (std::vector<std::pair<int32_t, int32_t>>{
                                       {MUpdateInfo::kObjectCreated, 0},
                                       {MUpdateInfo::kImageProfile, 0}}));
  EXPECT_EQ(view.document.hints[0].types, (Slots{P, P, U, U, U, U, U, U}));
  EXPECT_EQ(view.document.hints[1].types, (Slots{P, U, U, U, U, U, U, U}));
  IVImageProfile* profile = IVImageProfile::From(made);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->orientation, 1);
  EXPECT_NEAR(profile->GetFirstPoint()[0], 2.0f, 0.01f);
  EXPECT_NEAR(profile->GetSecondPoint()[0], 60.0f, 0.01f);
  EXPECT_NEAR(profile->GetSecondPoint()[1], 10.0f, 0.01f);
  // Grey rises with the column.
  ASSERT_EQ(profile->GetSamples().GetCount(), IVImageProfile::kSampleCount);
  EXPECT_LT(profile->GetMinimum(), profile->GetMaximum());

  // Released where it started: nothing.
  view.document.hints.clear();
  // The press is still accepted, because only the release can tell that the line has no length.
  ASSERT_TRUE(view.Down(1, 5, 5, 16, IVImageSeg3D::kPartProfile));
  view.Up(1, 5, 5, 16, IVImageSeg3D::kPartProfile);
  EXPECT_TRUE(view.document.hints.empty());
  // Started outside the volume: refused.
  EXPECT_FALSE(view.Down(1, 70, 5, 16, IVImageSeg3D::kPartProfile));
}

TEST(ImageSliceTools, AResliceLineMakesAnObliqueSliceAndShowsIt) {
  View view;
  view.Show(1);
  ASSERT_TRUE(view.Down(1, 10, 10, 16, IVImageSeg3D::kPartReslice));
  view.Move(1, 30, 10, 16, IVImageSeg3D::kPartReslice);
  view.Up(1, 30, 10, 16, IVImageSeg3D::kPartReslice);
  ASSERT_EQ(view.document.hints.size(), 2u);
  EXPECT_EQ(view.document.hints[0].code, MUpdateInfo::kObjectCreated);
  EXPECT_EQ(view.document.hints[0].types, (Slots{P, P, U, U, U, U, U, U}));
  EXPECT_EQ(view.document.hints[1].code, MUpdateInfo::kSlicePosition);
  // The new slice is found as the scene's current record, which shows that it was not just made
  // but also shown.
  IVParImageSeg3D* oblique = IVParImageSeg3D::From(view.scene.GetCurrentPar());
  ASSERT_NE(oblique, nullptr);
  EXPECT_NE(oblique, &Par(view.records[1]));
  EXPECT_EQ(oblique->orientationType, IVParImageSeg3D::kOblique);
  EXPECT_NEAR(oblique->Origin()[0], 10.0f, 1e-3f);
  EXPECT_EQ(oblique->Origin()[2], 0.0f);
  // The drawn line from x = 10 to 30 becomes the first edge, 20 long. The second edge runs through
  // the full depth, from z = 0 with length 32, whatever slice the line was drawn on.
  EXPECT_NEAR(oblique->U()[0], 20.0f, 1e-3f);
  EXPECT_EQ(oblique->V()[2], 32.0f);
  // The line's direction (1, 0, 0) turned by -90 degrees about z.
  EXPECT_NEAR(oblique->Normal()[0], 0.0f, 1e-5f);
  // Either sense of the normal is accepted; only its axis is fixed.
  EXPECT_NEAR(std::abs(oblique->Normal()[1]), 1.0f, 1e-5f);
  // The pointers are equal, so the new slice shares the axial record's palette rather than having
  // a copy.
  EXPECT_EQ(oblique->GetPalette().GetPtr(), Par(view.records[1]).GetPalette().GetPtr());

  // Without a second point (no move) nothing is made.
  view.Show(1);
  ASSERT_TRUE(view.Down(1, 10, 10, 16, IVImageSeg3D::kPartReslice));
  view.Up(1, 10, 10, 16, IVImageSeg3D::kPartReslice);
  EXPECT_TRUE(view.document.hints.empty());
}

TEST(ImageSliceTools, PopupCommands) {
  View view;
  view.Show(1);
  IVParImageSeg3D& coronal = Par(view.records[3]);
  // The command only sends a hint with two pointers. The record is still usable afterwards, as the
  // look-at command below relies on.
  EXPECT_TRUE(view.slice->OnPopupCommand(IVImageSeg3D::kCommandDelete, &coronal, view.engine));
  ASSERT_EQ(view.document.hints.size(), 1u);
  EXPECT_EQ(view.document.hints[0].code, MUpdateInfo::kSlicePair);
  EXPECT_EQ(view.document.hints[0].types, (Slots{P, P, U, U, U, U, U, U}));
  view.document.hints.clear();
  EXPECT_TRUE(view.slice->OnPopupCommand(IVImageSeg3D::kCommandLookAt, &coronal, view.engine));
  EXPECT_EQ(view.scene.GetCurrentPar(), &coronal);
  // An unknown command is refused with false, so the caller can tell that it was not handled.
  EXPECT_FALSE(view.slice->OnPopupCommand(12345, &coronal, view.engine));

  // "Anterior" on the marker at the high end of the x axis stores "P" for x.
  view.Show(1);
  IVParImageSeg3D& axial = Par(view.records[1]);
  EXPECT_FALSE(view.slice->OnPopupCommand(32909, &axial, view.engine));  // no marker hovered
  // The marker's state is set by hand, in place of a mouse hovering over it: axis 0 is x and side
  // 1 its high end. The same command that was refused above is then accepted.
  axial.markers[2].axis = 0;
  axial.markers[2].side = 1;
  axial.markers[2].hover = 1;
  EXPECT_TRUE(view.slice->OnPopupCommand(32909, &axial, view.engine));
  const MGeometryRecord& geometry = *view.slice->GetVolume()->GetGeometry().Get();
  EXPECT_EQ(std::string(geometry.orientation), "PXB");
  // back() on an empty vector is undefined, so this has to be an ASSERT that ends the test.
  ASSERT_FALSE(view.document.hints.empty());
  const Seen& last = view.document.hints.back();
  EXPECT_EQ(last.code, MUpdateInfo::kImageOrientation);
  EXPECT_EQ(last.types, (Slots{B, U, U, U, U, U, U, U}));
}

TEST(ImageSliceTools, TheCursorFollowsThePart) {
  View view;
  view.Show(1);
  // Static, so that the lambda below can use it without a capture. It keeps its content when the
  // test is repeated in one process, hence the clear.
  static std::vector<uintptr_t> cursors;
  cursors.clear();
  object_cursor::Install([](uintptr_t id) { cursors.push_back(id); });
  IVParImageSeg3D& axial = Par(view.records[1]);
  // Parts 1 to 7 are asked in order, so the expected list reads as a table: its first entry is the
  // cursor of part 1, its last that of part 7. Each call must set exactly one cursor.
  for (uint32_t part = 1; part <= 7; ++part) {
    float d[3];
    view.Device(20, 20, 16, d);
    view.slice->SetCursor(&axial, view.engine, d[0], d[1], d[2], part);
    EXPECT_EQ(axial.currentPart, part);
  }
  // Takes the recorder out again, so later tests do not write into this list.
  object_cursor::Install(nullptr);
  EXPECT_EQ(cursors, (std::vector<uintptr_t>{object_cursor::kSizeAll, kSliceCursorGrowSeed,
                                             kSliceCursorCavitySeed, kSliceCursorMarker,
                                             kSliceCursorHidden, object_cursor::kUpArrow,
                                             kSliceCursorProfile}));
  // The outline stands around the pixel under the mouse, scaled with the view (4 device
  // pixels per slice pixel here).
  ASSERT_TRUE(axial.editBrush.IsOutlineShown());
  float d[3];
  view.Device(20, 20, 16, d);
  const CRect& rect = axial.editBrush.GetLastRect();
  // The tolerance of 4 is one slice pixel, since the outline is centred on a whole pixel and not
  // on the exact mouse point.
  EXPECT_NEAR(rect.CenterPoint().x, d[0], 4.0f);
  EXPECT_NEAR(rect.CenterPoint().y, d[1], 4.0f);
  // At least three slice pixels wide, which is 3 * 4 = 12 device pixels.
  EXPECT_GE(rect.Width(), 3 * 4);
  vx::platform::testing::SavePicture(view.target.dc()->m_hDC, "slice_tools_brush_outline.png");
}

// The cases build on each other, because the same record is used throughout: case three keeps the
// 3 × 5 square made by case two. Their order must not change.
TEST(ImageSliceTools, EditSettingsHintsRebuildTheBrushForTheSlice) {
  View view;
  view.Show(2);
  IVParImageSeg3D& sagittal = Par(view.records[2]);
  ASSERT_TRUE(view.slice->PrepareEditRaster(sagittal));  // 48 × 32, pixels twice as high as wide
  struct Case {
    int32_t subCode, shape, width, height, same, operation, pair;
    uint16_t wantShape;
    int32_t wantWidth, wantHeight;
    uint32_t wantOperation;
    uint16_t wantPair;
  };
  const Case cases[] = {
      {1, 1, 9, 1, 1, 9, 9, MEditBrush::kCircle, 9, 3, 0, 0},
      {3, 0, 4, 12, 0, 2, 1, MEditBrush::kSquare, 3, 5, 2, 1},
      {2, 1, 99, 99, 1, 1, 2, MEditBrush::kSquare, 3, 5, 1, 2},      // no geometry
      {1, 7, 5000, 0, 0, 1, 2, MEditBrush::kSquare, 1023, 1, 1, 2},  // held to 1..1024
      {2, 1, 5, 5, 1, 5, 7, MEditBrush::kSquare, 1023, 1, 1, 2},     // unknown values kept
  };
  for (const Case& c : cases) {
    MUpdateInfo hint;
    hint.SetCode(MUpdateInfo::kEditSettings);
    hint.SetSubCode(c.subCode);
    const int32_t slots[6] = {c.shape, c.width, c.height, c.same, c.operation, c.pair};
    // All six slots are filled in every case, including those the sub-code should leave unread, so
    // a wrongly read slot changes the result.
    for (int i = 0; i < 6; ++i) hint.SetInt(i, slots[i]);
    ASSERT_TRUE(ApplyEditSettings(*view.slice, sagittal, hint));
    SCOPED_TRACE(testing::Message() << "sub-code " << c.subCode << " width " << c.width);
    EXPECT_EQ(sagittal.editBrush.GetShape(), c.wantShape);
    EXPECT_EQ(sagittal.editBrush.GetWidth(), c.wantWidth);
    EXPECT_EQ(sagittal.editBrush.GetHeight(), c.wantHeight);
    // The brush stays built for the raster's 48 columns after every hint, also after those without
    // geometry.
    EXPECT_EQ(sagittal.editBrush.GetRowStride(), 48);
    EXPECT_EQ(sagittal.editOperation, c.wantOperation);
    EXPECT_EQ(sagittal.thresholdIndex, c.wantPair);
  }
  MUpdateInfo other;
  other.SetCode(MUpdateInfo::kModified);
  // Any hint code other than the edit settings is turned down with false.
  EXPECT_FALSE(ApplyEditSettings(*view.slice, sagittal, other));
}

}  // namespace
