/*
 * Checks a 256-entry colour palette that is kept twice, as a table in the object and as a GDI
 * palette behind its handle. ExpectEntry reads both, so a setter that changed one and forgot the
 * other fails. LoadSystemPalette is the exception: it replaces the table and leaves the GDI
 * palette as it was. Ramps and colour matching are compared with plain computations written out
 * here, and the last tests cover sharing one palette among counted handles.
 */
#include "objects/MPalette.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "foundation/MHandle.h"
#include "foundation/tests/TempFile.h"
#include "platform/ScreenDescription.h"

namespace {

// Plain ints let the tests write expected values such as 255 - k without a narrowing cast.
struct Rgbf {
  int r, g, b, flags;
};

Rgbf EntryOf(const MPalette& palette, uint16_t index) {
  // The index must be below 256, because GetEntryAddress gives null from there on.
  const PALETTEENTRY* e = palette.GetEntryAddress(index);
  return {e->peRed, e->peGreen, e->peBlue, e->peFlags};
}

// The entry as the GDI palette holds it.
Rgbf HandleEntryOf(const MPalette& palette, uint16_t index) {
  PALETTEENTRY e;
  // The call returns the number of entries it copied, so 1 confirms that e has been filled.
  EXPECT_EQ(vx::platform::GetPaletteEntries(palette.GetHandle(), index, 1, &e), 1u);
  return {e.peRed, e.peGreen, e.peBlue, e.peFlags};
}

void ExpectEntry(const MPalette& palette, uint16_t index, Rgbf expected) {
  SCOPED_TRACE(index);
  for (const Rgbf& got : {EntryOf(palette, index), HandleEntryOf(palette, index)}) {
    EXPECT_EQ(got.r, expected.r);
    EXPECT_EQ(got.g, expected.g);
    EXPECT_EQ(got.b, expected.b);
    EXPECT_EQ(got.flags, expected.flags);
  }
}

// The ramp channel written out plainly: from + k * (to - from) / (n - 1) in wide integers,
// truncated toward zero.
int RampChannel(int from, int to, int k, int n) {
  // Needs n of at least 2, as n - 1 is the divisor. From 10 to 250 over 100 entries, k = 1 gives
  // 240 / 99 = 2 and so 12; from 200 down to 3 it gives -197 / 99 = -1 and so 199, where rounding
  // down would give 198.
  const long long step = (long long)k * (to - from);
  return int(from + step / (n - 1)) & 0xFF;
}

TEST(MPalette, NewPaletteIsAllZeroWithItsGdiPalette) {
  MPalette palette;
  EXPECT_EQ(palette.GetLogicalPalette().version, 0x300);
  EXPECT_EQ(palette.GetLogicalPalette().entryCount, 256);
  EXPECT_EQ(palette.GetLowReserved(), 0);
  EXPECT_EQ(palette.GetHighReserved(), 0);
  // The GDI palette must exist straight after construction, before any entry is set.
  ASSERT_NE(palette.GetHandle(), nullptr);
  EXPECT_EQ(palette.GetHandle()->GetSize(), 256u);
  for (uint16_t k = 0; k < 256; ++k) ExpectEntry(palette, k, {0, 0, 0, 0});
  EXPECT_EQ(palette.GetEntryAddress(256), nullptr);
}

TEST(MPalette, RampsMatchThePlainComputation) {
  struct Case {
    uint16_t first, count;
    MColor from, to;
  };
  // The rows cover rising, falling and mixed channels, a ramp that ends exactly at entry 255 (250
  // + 6), and the shortest one, of two entries, which consists of its end colours.
  const Case cases[] = {
      {0, 256, MColor::White, MColor::Black},       {0, 256, MColor::Black, MColor::White},
      {16, 100, {10, 200, 37, 3}, {250, 3, 37, 0}}, {250, 6, {0, 0, 0, 0}, {255, 128, 64, 0}},
      {7, 2, {1, 2, 3, 2}, {9, 8, 7, 0}},           {100, 17, {200, 0, 90, 0}, {13, 255, 91, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
    MPalette palette;
    ASSERT_TRUE(palette.SetEntries(c.first, c.count, c.from, c.to));
    for (int i = 0; i < 256; ++i) {
      // Position within the ramp; it is negative for entries before the range. Entries on either
      // side must stay zero.
      const int k = i - c.first;
      if (k < 0 || k >= c.count) {
        ExpectEntry(palette, uint16_t(i), {0, 0, 0, 0});
        continue;
      }
      ExpectEntry(palette, uint16_t(i),
                  {RampChannel(c.from.red, c.to.red, k, c.count),
                   RampChannel(c.from.green, c.to.green, k, c.count),
                   RampChannel(c.from.blue, c.to.blue, k, c.count), c.from.kind});
    }
    // Both ends must be met exactly: at k = count - 1 the division has no remainder. The flags
    // come from the first colour throughout, so {1, 2, 3, 2} to {9, 8, 7, 0} leaves 2 in both
    // entries.
    ExpectEntry(palette, c.first, {c.from.red, c.from.green, c.from.blue, c.from.kind});
    ExpectEntry(palette, uint16_t(c.first + c.count - 1),
                {c.to.red, c.to.green, c.to.blue, c.from.kind});
  }
}

TEST(MPalette, WhiteToBlackGivesTheComplementOfTheIndex) {
  MPalette palette;
  ASSERT_TRUE(palette.SetEntries(0, 256, MColor::White, MColor::Black));
  // There are 255 steps for a difference of -255, so entry k is lowered by exactly k and no
  // truncation occurs.
  for (int k = 0; k < 256; ++k) ExpectEntry(palette, uint16_t(k), {255 - k, 255 - k, 255 - k, 0});
}

TEST(MPalette, SingleEntryTakesTheFourBytesOfTheFromColour) {
  MPalette palette;
  // One entry has no step to divide by (count - 1 is 0), so the first colour is stored as it is
  // and white plays no part.
  ASSERT_TRUE(palette.SetEntries(42, 1, {1, 2, 3, 0x97}, MColor::White));
  ExpectEntry(palette, 42, {1, 2, 3, 0x97});
  ExpectEntry(palette, 43, {0, 0, 0, 0});
  ASSERT_TRUE(palette.SetEntries(255, 1, {4, 5, 6, 0}, MColor::White));
  ExpectEntry(palette, 255, {4, 5, 6, 0});
}

TEST(MPalette, RangesOutsideTheTableChangeNothing) {
  struct Case {
    uint16_t first, count;
    bool accepted;
  };
  // A range is accepted when first + count is at most 256, which lets an empty range start at 256.
  // The sums 65535 + 1 and 200 + 65535 would wrap to 0 and 199 in 16 bits and look valid, so the
  // check has to use a wider sum.
  const Case cases[] = {
      {0, 0, true},    {256, 0, true},  {255, 1, true},  {0, 256, true},    {255, 2, false},
      {256, 1, false}, {1, 256, false}, {0, 257, false}, {65535, 1, false}, {200, 65535, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
    MPalette palette;
    // As long as the largest count in the table, so the pointer covers the range named even by a
    // rejected call.
    const std::vector<uint32_t> quads(65535, 0x00FFFFFF);
    EXPECT_EQ(palette.SetEntries(c.first, c.count, MColor::White, MColor::Red), c.accepted);
    EXPECT_EQ(palette.SetFromColors(c.first, c.count, quads.data()), c.accepted);
    if (!c.accepted)
      for (uint16_t k = 0; k < 256; ++k) ExpectEntry(palette, k, {0, 0, 0, 0});
  }
  MPalette palette;
  EXPECT_FALSE(palette.SetEntry(256, {1, 1, 1, 1}));
  // The range is valid here; the null source alone causes the refusal.
  EXPECT_FALSE(palette.SetFromColors(0, 1, nullptr));
}

TEST(MPalette, SetFromColorsAndFillColorTableUseBlueGreenRed) {
  MPalette palette;
  // Red sits in bits 16 to 23 and blue in the lowest byte: 0xAA102030 gives red 0x10, green 0x20,
  // blue 0x30. The top byte 0xAA is dropped and the flags become 0.
  const uint32_t quads[3] = {0xAA102030, 0x00FFFFFF, 0x00000001};
  ASSERT_TRUE(palette.SetFromColors(10, 3, quads));
  ExpectEntry(palette, 10, {0x10, 0x20, 0x30, 0});
  ExpectEntry(palette, 11, {255, 255, 255, 0});
  ExpectEntry(palette, 12, {0, 0, 1, 0});
  // SetEntry, unlike SetFromColors, keeps the fourth byte as flags. FillColorTable leaves it out
  // again, hence 0x00112233 below.
  ASSERT_TRUE(palette.SetEntry(200, {0x11, 0x22, 0x33, 0x44}));
  ExpectEntry(palette, 200, {0x11, 0x22, 0x33, 0x44});

  const uint32_t* table = palette.FillColorTable();
  EXPECT_EQ(table[10], 0x00102030u);  // the reserved byte comes back 0
  EXPECT_EQ(table[11], 0x00FFFFFFu);
  EXPECT_EQ(table[12], 0x00000001u);
  EXPECT_EQ(table[200], 0x00112233u);
  EXPECT_EQ(table[0], 0u);
}

TEST(MPalette, ReadEntriesTakesBlueGreenRedAndKeepsFlags) {
  std::vector<uint8_t> bytes;
  // The three channels follow different patterns, so swapped channels are noticed. Red wraps
  // within its byte: k = 100 gives 300 - 256 = 44.
  for (int k = 0; k < 256; ++k) {
    bytes.push_back(uint8_t(k));        // blue
    bytes.push_back(uint8_t(255 - k));  // green
    bytes.push_back(uint8_t(k * 3));    // red
    bytes.push_back(0xEE);              // ignored
  }
  TempFile in(bytes);
  MPalette palette;
  // Entry 5 has flags before the read. They must survive it, and the fourth byte of the file,
  // 0xEE, must not replace them.
  ASSERT_TRUE(palette.SetEntry(5, {0, 0, 0, 0x21}));
  ASSERT_TRUE(palette.ReadEntries(in.File()));
  for (int k = 0; k < 256; ++k)
    ExpectEntry(palette, uint16_t(k), {(k * 3) & 0xFF, 255 - k, k, k == 5 ? 0x21 : 0});
}

TEST(MPalette, TruncatedEntriesFailAndChangeNothing) {
  // A full table is 256 * 4 = 1024 bytes. Lengths 4 and 512 stop between whole entries and 1023
  // lacks one byte, yet none of these may store the part that was read.
  for (size_t n : {size_t(0), size_t(3), size_t(4), size_t(512), size_t(1023)}) {
    SCOPED_TRACE(n);
    TempFile in(std::vector<uint8_t>(n, 0x80));
    MPalette palette;
    // Entry k is grey k, so even a single entry taken from the 0x80 bytes of the file would show.
    ASSERT_TRUE(palette.SetEntries(0, 256, MColor::Black, MColor::White));
    EXPECT_FALSE(palette.ReadEntries(in.File()));
    for (int k = 0; k < 256; ++k) ExpectEntry(palette, uint16_t(k), {k, k, k, 0});
  }
}

TEST(MPalette, MatchColourFindsTheNearestEntry) {
  MPalette palette;
  // All entries black except 10 = (100, 150, 200), 20 = (100, 152, 200), 30 = (0, 0, 9),
  // 40 = (3, 4, 0) with flags 7, and 50 = (0, 0, 9) again.
  ASSERT_TRUE(palette.SetEntry(10, {100, 150, 200, 0}));
  ASSERT_TRUE(palette.SetEntry(20, {100, 152, 200, 0}));
  ASSERT_TRUE(palette.SetEntry(30, {0, 0, 9, 0}));
  ASSERT_TRUE(palette.SetEntry(40, {3, 4, 0, 7}));
  ASSERT_TRUE(palette.SetEntry(50, {0, 0, 9, 0}));
  struct Case {
    MColor colour;
    int index;
    float distance;
  };
  // The distance is the sum of squared channel differences, without a root. White against entry 20
  // gives 24025 + 10609 + 3025 = 37659; entry 10 is further off, as its green differs by 105
  // instead of 103.
  const Case cases[] = {
      {{100, 151, 200, 0}, 10, 1.0f},  // one step above 10, one below 20: the lower index wins
      {{100, 149, 200, 0}, 10, 1.0f},  // one step below entry 10 in green
      {{100, 152, 200, 3}, 20, 0.0f},  // exact; the kind does not take part
      {{0, 0, 9, 0}, 30, 0.0f},        // exact match found first
      {{3, 4, 0, 0}, 40, 0.0f},        // flags of the entry play no part
      {{0, 0, 1, 0}, 0, 1.0f},         // nearest is the black entry 0
      {{255, 255, 255, 0}, 20, 155.0f * 155 + 103 * 103 + 55 * 55},
  };
  for (const Case& c : cases) {
    MColor colour = c.colour;
    EXPECT_EQ(palette.MatchColour(colour), c.distance) << c.index;
    // The match is returned in the argument itself: red becomes the index, green and blue become
    // 0, and the kind marks it as an index colour. That is why a copy of the case is passed.
    EXPECT_EQ(colour, MColor(uint8_t(c.index), 0, 0, MColor::kPaletteIndex)) << c.index;
  }
  // A colour that is already an index is not searched for. It comes back unchanged, stray green
  // and blue included, with distance 0.
  MColor already(77, 5, 6, MColor::kPaletteIndex);
  EXPECT_EQ(palette.MatchColour(already), 0.0f);
  EXPECT_EQ(already, MColor(77, 5, 6, 2));
}

TEST(MPalette, MatchColourAgainstAPlainSearch) {
  MPalette palette;
  ASSERT_TRUE(palette.SetEntries(0, 128, {0, 40, 255, 0}, {255, 90, 0, 0}));
  ASSERT_TRUE(palette.SetEntries(128, 128, {30, 0, 0, 0}, {30, 255, 255, 0}));
  for (int probe = 0; probe < 64; ++probe) {
    // The multipliers wrap within a byte, which scatters the 64 probes over the colour range.
    const MColor colour(uint8_t(probe * 37), uint8_t(probe * 91 + 7), uint8_t(probe * 13));
    long best = -1;
    int bestIndex = 0;
    for (int k = 0; k < 256; ++k) {
      const PALETTEENTRY* e = palette.GetEntryAddress(uint16_t(k));
      const long dr = e->peRed - colour.red, dg = e->peGreen - colour.green,
                 db = e->peBlue - colour.blue;
      const long d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lowest index among equally near entries, the same tie rule
      // as in the cases above.
      if (best < 0 || d < best) {
        best = d;
        bestIndex = k;
      }
    }
    MColor matched = colour;
    // Exact float comparison works because the largest possible distance, 3 * 255 * 255 = 195075,
    // is a whole number well within what a float holds exactly.
    EXPECT_EQ(palette.MatchColour(matched), float(best)) << probe;
    EXPECT_EQ(matched.red, bestIndex) << probe;
  }
}

TEST(MPalette, ExpandColourTakesTheEntryOfAnIndexColour) {
  MPalette palette;
  ASSERT_TRUE(palette.SetEntry(200, {9, 8, 7, 3}));
  MColor index(200, 0, 0, MColor::kPaletteIndex);
  palette.ExpandColour(index);
  EXPECT_EQ(index, MColor(9, 8, 7, 3));
  // For other kinds red is a real channel, so 200 must not be taken as an index although entry 200
  // is set.
  for (uint8_t kind : {0, 1, 3, 0x80}) {
    MColor other(200, 1, 2, kind);
    palette.ExpandColour(other);
    EXPECT_EQ(other, MColor(200, 1, 2, kind));
  }
}

class ScreenPaletteTest : public testing::Test {
 protected:
  // The screen description is shared state outside the fixture. The saved one is taken when the
  // fixture is built, before the test body can replace it, and restored here so that later tests
  // are not affected.
  void TearDown() override { vx::platform::SetScreenDescription(saved_); }
  vx::platform::ScreenDescription saved_ = vx::platform::GetScreenDescription();
};

TEST_F(ScreenPaletteTest, LoadSystemPaletteTakesRedAsGreyAndSetsReservedCounts) {
  vx::platform::ScreenDescription screen;
  // Green, blue and flags differ from red, so the result shows that red alone is used: entry 0
  // must become (255, 255, 255) with flags 0.
  for (int k = 0; k < 256; ++k)
    screen.systemPalette[k] = {uint8_t(255 - k), uint8_t(k), 0x55, 0x04};
  struct Case {
    bool paletteDevice;
    uint32_t use;
    int32_t colours;
    int reserved;
  };
  // With static system colours the reserved count at either end is half the colour count,
  // truncated: 21 / 2 = 10. SYSPAL_NOSTATIC leaves 1 at either end, and a screen without a palette
  // has 0.
  const Case cases[] = {
      {false, SYSPAL_STATIC, 20, 0},
      {true, SYSPAL_STATIC, 20, 10},
      {true, SYSPAL_STATIC, 21, 10},
      {true, SYSPAL_NOSTATIC, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paletteDevice << " " << c.use << " " << c.colours);
    screen.paletteDevice = c.paletteDevice;
    screen.systemPaletteUse = c.use;
    screen.colourCount = c.colours;
    vx::platform::SetScreenDescription(screen);
    MPalette palette;
    // Fills table and flags with non-zero values first, so that entries the load failed to
    // overwrite are noticed.
    ASSERT_TRUE(palette.SetEntries(0, 256, {1, 2, 3, 9}, {4, 5, 6, 9}));
    palette.LoadSystemPalette();
    for (int k = 0; k < 256; ++k) {
      // Without a palette device there is nothing to read and the table turns black, rather than
      // keeping the ramp.
      const int grey = c.paletteDevice ? 255 - k : 0;
      EXPECT_EQ(EntryOf(palette, uint16_t(k)).r, grey);
      EXPECT_EQ(EntryOf(palette, uint16_t(k)).g, grey);
      EXPECT_EQ(EntryOf(palette, uint16_t(k)).b, grey);
      EXPECT_EQ(EntryOf(palette, uint16_t(k)).flags, 0);
    }
    EXPECT_EQ(palette.GetLowReserved(), c.reserved);
    EXPECT_EQ(palette.GetHighReserved(), c.reserved);
    // The GDI palette keeps the ramp set before.
    EXPECT_EQ(HandleEntryOf(palette, 255).r, 4);
  }
}

TEST(MPalette, SharedThroughHandles) {
  MHandle<MPalette> a;
  // A new handle is empty; this first Get creates the palette. Copying the handle before it would
  // leave nothing to share.
  ASSERT_NE(a.Get(), nullptr);
  MHandle<MPalette> b = a;
  EXPECT_EQ(a.Get(), b.Get());
  ASSERT_TRUE(b.Get()->SetEntries(3, 1, MColor::Cyan, MColor::Cyan));
  ExpectEntry(*a.Get(), 3, {0, 255, 255, 0});
  // The body must live on, since b still counts it.
  a.Release();
  ExpectEntry(*b.Get(), 3, {0, 255, 255, 0});
}

TEST(MPalette, HandleOfAnEmptyBodyGivesABlackPaletteWithItsGdiPalette) {
  MHandle<MPalette> empty;
  EXPECT_EQ(empty.GetRefCount(), 0);
  MPalette* palette = empty.Get();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(empty.GetRefCount(), 1);
  ASSERT_NE(palette->GetHandle(), nullptr);
  EXPECT_EQ(palette->GetHandle()->GetSize(), 256u);
  for (uint16_t k = 0; k < 256; ++k) ExpectEntry(*palette, k, {0, 0, 0, 0});
  // Create drops the body and makes a new one.
  MHandle<MPalette> other = empty;
  // Before the call both handles share one body with a count of 2. Create gives up one reference
  // and leaves the old palette to the other handle.
  ASSERT_TRUE(empty.Create());
  EXPECT_FALSE(empty.IsSame(other));
  EXPECT_EQ(other.GetRefCount(), 1);
  EXPECT_EQ(empty.GetRefCount(), 1);
}

TEST(MPalette, AssigningTheSameBodyChangesNoCount) {
  MHandle<MPalette> a;
  ASSERT_NE(a.Get(), nullptr);
  MHandle<MPalette> b = a;
  EXPECT_EQ(a.GetRefCount(), 2);
  MHandle<MPalette>& self = a;
  // Assigning a handle to itself must neither lose the body nor gain a reference.
  a = self;
  EXPECT_EQ(a.GetRefCount(), 2);
  // Here b already refers to this body, so the count stays at 2; the empty c below adds a real
  // reference and makes it 3.
  b = a;
  EXPECT_EQ(a.GetRefCount(), 2);
  MHandle<MPalette> c;
  c = a;
  EXPECT_EQ(a.GetRefCount(), 3);
}

TEST(MPalette, PermanentBodySurvivesAnyNumberOfReleases) {
  MHandleBody<MPalette> body;  // embedded in its owner, never deleted by a handle
  // Must be set before the first Attach. With an ordinary count the handles of the first pass
  // would drop it to zero at the end of the pass and delete an object on the stack.
  body.SetRefCount(MRefCounted::kPermanentCount);
  for (int k = 0; k < 5; ++k) {
    MHandle<MPalette> h;
    h.Attach(&body);
    MHandle<MPalette> copy = h;
    EXPECT_EQ(copy.GetRefCount(), MRefCounted::kPermanentCount);
  }
  EXPECT_EQ(body.GetRefCount(), MRefCounted::kPermanentCount);
  EXPECT_NE(body.GetPayload().GetHandle(), nullptr);
}

}  // namespace
