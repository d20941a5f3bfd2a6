// Label slots, the label box and range, and the label section: its size, its bytes, round
// trips, and the table of sections that cannot be trusted.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "foundation/MMemFile.h"
#include "surface/files/MLabelFile.h"
#include "surface/labels/MLabelSet.h"
#include "surface/tests/LabelFixtures.h"
#include "surface/tests/TestFiles.h"

using label_fixtures::PutFloat;
using label_fixtures::PutInt32;
using label_fixtures::PutPadded;

namespace {

// Checks a label set from two sides: its slots and boxes in memory, and the bytes its section
// takes in a file. Expected sections are assembled by hand from this header, a label count and
// slot bytes, then compared with what WriteSection produces or fed to ReadSection, so an error
// made alike in writer and reader still shows. FillLabel and SlotBytes hold the same field values
// and have to be changed together. The header is 46 bytes long, a number the size tests build on.
const std::string kHeader = "VERSION 1.20\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n";

// The stored form of a used slot with these fields.
std::string SlotBytes(const std::string& text, const std::string& fontFile = "fnt_stl.fnx") {
  // Apart from the text, a used slot takes 182 bytes: 4 for the length, 1 for the NUL, 8 for the
  // slab, 24 for the six integers, 1 for the mirror flag, 8 for height and width factor, 128 for
  // the font name and 8 at the end.
  std::string out;
  // The length leaves out the terminating NUL, which is stored all the same; "abc" announces 3 and
  // takes 4 bytes.
  PutInt32(out, int32_t(text.size()));
  out += text;
  out += '\0';
  PutFloat(out, 1.5f);                               // zBottom
  PutFloat(out, 7.25f);                              // zTop
  for (int32_t v : {1200, 2400, 6000, 4800, 90, 2})  // placement, angle, mask number
    PutInt32(out, v);
  out += '\x01';        // mirrored
  PutFloat(out, 5.0f);  // height
  PutFloat(out, 0.5f);  // width factor
  // The field is 128 bytes whatever the name's length. A name of 128 characters fills it and
  // leaves no room for a NUL, which the refusal table uses.
  PutPadded(out, fontFile, 128);
  PutFloat(out, 0.25f);  // pixel size
  PutInt32(out, 0);
  return out;
}

// The count is written as given and not derived from the slots, so a test can announce more labels
// than follow, or a count out of range.
std::string Section(int32_t count, const std::string& slots, const std::string& header = kHeader) {
  std::string out = header;
  PutInt32(out, count);
  return out + slots;
}

// Writes the set's section into a memory file → its bytes.
std::string WrittenSection(const MLabelSet& set) {
  // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function returning
  // void. After a failure the helper carries on, and an empty result makes the caller's comparison
  // fail too.
  MMemFile file;
  EXPECT_TRUE(file.OpenWrite(0, nullptr));
  EXPECT_TRUE(set.WriteSection(file));
  const int32_t length = file.GetLength();
  // The string is built with an explicit length because the section is full of zero bytes; as a C
  // string it would end at the first of them.
  return length > 0 ? std::string(reinterpret_cast<const char*>(file.GetBuffer()), size_t(length))
                    : std::string();
}

// A false result can come from opening the memory file as well as from the section itself; in the
// first case the error text is left as it was, so tests that expect a refusal also compare the
// message.
bool ReadBytes(MLabelSet& set, const std::string& bytes, MString& error) {
  MMemFile file;
  // OpenRead gets a writable pointer, which the const argument cannot give; the copy lives until
  // ReadSection has returned.
  std::string copy = bytes;
  if (!file.OpenRead(int32_t(copy.size()), copy.data())) return false;
  return set.ReadSection(file, false, error);
}

// Sets the values SlotBytes writes, with one exception: the font file name keeps its default,
// which has to be fnt_stl.fnx for the byte comparison to hold. The slot is not marked as used; the
// caller does that through the set.
void FillLabel(MLabelFont& label, const char* text) {
  label.SetText(text);
  label.zBottom = 1.5f;
  label.zTop = 7.25f;
  label.startX = 1200;
  label.startY = 2400;
  label.endX = 6000;
  label.endY = 4800;
  label.angle = 90;
  label.maskNumber = 2;
  label.mirrored = 1;
  label.height = 5.0f;
  label.widthFactor = 0.5f;
  label.pixelSize = 0.25f;
}

}  // namespace

// --- Slots -------------------------------------------------------------------------------------

TEST(LabelSet, FirstFreeSlot) {
  // The lowest clear bit wins, so 0x2 gives slot 0 although slot 1 is taken. Bits above the
  // sixteenth do not count: 0xFFFF is full and gives -1, while 0xFFFF7FFF has just bit 15 clear
  // among the sixteen and gives 15.
  const struct {
    uint32_t mask;
    int8_t slot;
  } cases[] = {{0, 0}, {0x1, 1}, {0x2, 0}, {0x7, 3}, {0xFFFF, -1}, {0xFFFF7FFF, 15}};
  for (const auto& c : cases) {
    MLabelSet set;
    set.slotMask = c.mask;
    EXPECT_EQ(set.FirstFreeSlot(), c.slot) << std::hex << c.mask;
  }
}

TEST(LabelSet, SlotNumbersOutsideTheSixteenAreNeverUsed) {
  MLabelSet set;
  // With every bit set, a lookup that shifted by 16 or more without a range check could find a
  // used slot; the numbers outside must still read as free.
  set.slotMask = 0xFFFFFFFF;
  EXPECT_TRUE(set.IsSlotFree(-1));
  EXPECT_TRUE(set.IsSlotFree(16));
  EXPECT_FALSE(set.IsSlotFree(15));
  // Zero tells the caller that no slot was marked; a slot in range yields its bit, 0x10 for slot
  // 4.
  EXPECT_EQ(set.MarkSlotUsed(16), 0u);
  EXPECT_EQ(set.MarkSlotUsed(-3), 0u);
  set.slotMask = 0;
  EXPECT_EQ(set.MarkSlotUsed(4), 0x10u);
  EXPECT_EQ(set.slotMask, 0x10u);
  FillLabel(set.labels[4], "x");
  // Freeing clears the bit, the text and the placement, but leaves the height at the 5.0 from
  // FillLabel and not at the default of 10.0.
  set.FreeSlot(4);
  EXPECT_EQ(set.slotMask, 0u);
  EXPECT_FALSE(set.labels[4].HasText());
  EXPECT_EQ(set.labels[4].startX, 0);
  EXPECT_EQ(set.labels[4].height, 5.0f);  // the font settings stay
}

TEST(LabelSet, CopyAndMoveSlots) {
  MLabelSet set;
  FillLabel(set.labels[3], "copy me");
  set.MarkSlotUsed(3);
  const int32_t square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  // The layer's list takes over the pointer, so nothing here deletes it. That is why a copied
  // label needs polylines of its own.
  auto* polyline = new MPolyline;
  ASSERT_TRUE(polyline->SetPoints(square, 4));
  set.labels[3].textLayer.polylines.AddHead(polyline);
  // Slot 5 has no text; the used bit alone is enough to refuse it as a target.
  set.MarkSlotUsed(5);

  // The target comes first and the source second, in CopySlot as in MoveSlot.
  EXPECT_EQ(set.CopySlot(5, 3), kLabelTargetInUse);
  EXPECT_EQ(set.CopySlot(6, 7), kLabelSourceFree);
  ASSERT_EQ(set.CopySlot(6, 3), kLabelCopied);
  const MLabelFont& copy = set.labels[6];
  EXPECT_STREQ(copy.text, "copy me");
  EXPECT_EQ(copy.zBottom, 1.5f);
  EXPECT_EQ(copy.zTop, 7.25f);
  EXPECT_EQ(copy.endY, 4800);
  EXPECT_EQ(copy.maskNumber, 2);
  EXPECT_EQ(copy.mirrored, 1);
  // The pixel size does not come along with a copy, although the text layer does; a move below
  // keeps the 0.25.
  EXPECT_EQ(copy.pixelSize, 0.0f);
  EXPECT_EQ(copy.textLayer.polylines.count, 1);
  // Different list heads prove a deep copy. Sharing the polyline would leave two layers owning one
  // object.
  EXPECT_NE(copy.textLayer.polylines.head, set.labels[3].textLayer.polylines.head);
  EXPECT_EQ(set.labels[3].textLayer.polylines.count, 1);
  // Copying fills the target but does not set its bit; the caller still has to call MarkSlotUsed.
  EXPECT_TRUE(set.IsSlotFree(6));

  ASSERT_EQ(set.MoveSlot(8, 3), kLabelCopied);
  // A move hands the polylines over, so the source's text layer ends up empty while slot 8 holds
  // the one polyline. As with a copy, the target is left unmarked.
  EXPECT_EQ(set.labels[8].textLayer.polylines.count, 1);
  EXPECT_EQ(set.labels[3].textLayer.polylines.count, 0);
  EXPECT_EQ(set.labels[8].pixelSize, 0.25f);
  EXPECT_TRUE(set.IsSlotFree(8));
}

TEST(LabelSet, SelectByMaskCompactsTheLabelsOfTheLowestMask) {
  MLabelSet source;
  // Slots 2 and 7 get mask number 1, slot 5 gets 2, and slot 9 is changed to 3 after the loop.
  for (int32_t slot : {2, 5, 7, 9}) {
    FillLabel(source.labels[slot], slot == 7 ? "seven" : "other");
    source.labels[slot].maskNumber = slot == 5 ? 2 : 1;
    source.MarkSlotUsed(slot);
  }
  source.labels[9].maskNumber = 3;
  source.labels[7].angle = 180;
  std::strcpy(source.labels[7].fontFile, "other.fnx");
  const int32_t square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  auto* polyline = new MPolyline;
  ASSERT_TRUE(polyline->SetPoints(square, 4));
  source.labels[7].frameLayer.polylines.AddHead(polyline);

  MLabelSet target;
  // Mask number n is bit n - 1, so 0x1 | 0x4 asks for masks 1 and 3. Labels of the lowest one
  // found are taken, which leaves slot 9 out, and slots 2 and 7 close up into 0 and 1, giving the
  // mask 0x3.
  ASSERT_TRUE(MLabelFile::WriteLabels(target, source, 0x1 | 0x4));
  EXPECT_EQ(target.slotMask, 0x3u);
  EXPECT_STREQ(target.labels[0].text, "other");
  EXPECT_STREQ(target.labels[1].text, "seven");
  EXPECT_EQ(target.labels[1].angle, 180);
  EXPECT_STREQ(target.labels[1].fontFile, "other.fnx");
  EXPECT_EQ(target.labels[1].widthFactor, 0.5f);
  // Unlike CopySlot, the selection keeps the pixel size, along with the font name and width
  // factor.
  EXPECT_EQ(target.labels[1].pixelSize, 0.25f);
  ASSERT_EQ(target.labels[1].frameLayer.polylines.count, 1);
  EXPECT_NE(target.labels[1].frameLayer.polylines.head, polyline);

  MLabelSet none;
  // An empty selection is a success with no labels, whereas selecting a set from itself is
  // refused.
  EXPECT_TRUE(none.SelectByMask(0, source));
  EXPECT_EQ(none.slotMask, 0u);
  EXPECT_FALSE(source.SelectByMask(1, source));
}

TEST(LabelSet, CopyLabelFields) {
  MLabelSet a;
  MLabelSet b;
  FillLabel(a.labels[1], "fields");
  CopyLabelFields(a, b, 1, 4);
  const MLabelFont& to = b.labels[4];
  EXPECT_STREQ(to.text, "fields");
  EXPECT_EQ(to.startX, 1200);
  EXPECT_EQ(to.endY, 4800);
  EXPECT_EQ(to.zTop, 7.25f);
  EXPECT_EQ(to.maskNumber, 2);
  // Angle and height are not among the fields copied: the source has 90 and 5.0, the target keeps
  // its defaults of 0 and 10.0.
  EXPECT_EQ(to.angle, 0);
  EXPECT_EQ(to.height, 10.0f);
}

// --- Boxes and ranges ----------------------------------------------------------------------

TEST(LabelBox, WidenedTowardsTheTextByAngle) {
  // Placement units are divided by 120, so the points give the box 10, 20 to 50, 40. It is widened
  // by height over scale, 20 / 2 = 10, on one side for each right angle: 0 raises maxY to 50, 90
  // lowers minX to 0, 180 lowers minY to 10, 270 raises maxX to 60. Any other angle, such as 45,
  // widens all four sides.
  const struct {
    int32_t angle;
    uint16_t minX, minY, maxX, maxY;
  } cases[] = {
      {0, 10, 20, 50, 50},   {90, 0, 20, 50, 40}, {180, 10, 10, 50, 40},
      {270, 10, 20, 60, 40}, {45, 0, 10, 60, 50},
  };
  for (const auto& c : cases) {
    MLabelFont label;
    label.startX = 6000;  // the points are ordered into min and max
    label.startY = 2400;
    label.endX = 1200;
    label.endY = 4800;
    label.height = 20.0f;
    label.angle = c.angle;
    uint16_t box[4];
    label.GetLabelBox(box[0], box[1], box[2], box[3], 2.0f);
    EXPECT_EQ(box[0], c.minX) << c.angle;
    EXPECT_EQ(box[1], c.minY) << c.angle;
    EXPECT_EQ(box[2], c.maxX) << c.angle;
    EXPECT_EQ(box[3], c.maxY) << c.angle;
  }
}

TEST(LabelBox, StaysInsideTheSixteenBitRange) {
  MLabelFont label;
  label.startX = 600;    // 5 image units: widening by 10 would pass below 0
  label.endX = 7864200;  // 65535: widening by 10 would pass the largest value
  label.height = 10.0f;
  label.angle = 45;
  uint16_t box[4];
  label.GetLabelBox(box[0], box[1], box[2], box[3], 1.0f);
  // Both ends have to clamp and not wrap: 5 - 10 stored in 16 bits would become 65531, and 65535 +
  // 10 would become 9, turning the box inside out.
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 65535);
  EXPECT_EQ(box[3], 10);
  // A negative start clamps as well, -2400 / 120 = -20 becoming 0. The zero scale must not be
  // divided by.
  label.startX = -2400;
  label.GetLabelBox(box[0], box[1], box[2], box[3], 0.0f);  // no scale: no widening
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
}

TEST(LabelSet, LayerRangeOverTheLabelsOfTheMasks) {
  MLabelSet set;
  MLabelBox box;
  float zMin = 0.0f;
  float zMax = 0.0f;
  set.GetLayerRange(box, zMin, zMax, 1.0f, 0xFFFF);
  // With no label to cover, the range stays inverted, minimum at the largest value and maximum at
  // the smallest, so callers can recognise it by min > max.
  EXPECT_EQ(box.minX, 65535);
  EXPECT_EQ(box.minY, 65535);
  EXPECT_EQ(box.maxX, 0);
  EXPECT_EQ(box.maxY, 0);
  EXPECT_EQ(zMin, FLT_MAX);
  EXPECT_EQ(zMax, -FLT_MAX);

  const struct {
    int32_t slot, mask, x0, y0, x1, y1;
    float zBottom, zTop;
  } labels[] = {
      {0, 1, 1200, 1200, 2400, 2400, 5.0f, 8.0f},
      {3, 3, 12000, 12000, 24000, 24000, 1.0f, 20.0f},
      {6, 1, 3600, 600, 4800, 1200, 2.0f, 6.0f},
  };
  for (const auto& l : labels) {
    MLabelFont& label = set.labels[l.slot];
    label.SetText("t");
    label.maskNumber = l.mask;
    label.startX = l.x0;
    label.startY = l.y0;
    label.endX = l.x1;
    label.endY = l.y1;
    label.zBottom = l.zBottom;
    label.zTop = l.zTop;
    // No height means no widening, so the expected boxes are simply the points divided by 120.
    label.height = 0.0f;
    set.MarkSlotUsed(l.slot);
  }
  // Bit 0 picks slots 0 and 6: boxes 10, 10 to 20, 20 and 30, 5 to 40, 10 unite to 10, 5 to 40,
  // 20, and the slabs 5 to 8 and 2 to 6 to 2 to 8. The far larger label of mask 3 must not leak
  // in.
  set.GetLayerRange(box, zMin, zMax, 1.0f, 0x1);
  EXPECT_EQ(box.minX, 10);
  EXPECT_EQ(box.minY, 5);
  EXPECT_EQ(box.maxX, 40);
  EXPECT_EQ(box.maxY, 20);
  EXPECT_EQ(zMin, 2.0f);
  EXPECT_EQ(zMax, 8.0f);
  set.GetLayerRange(box, zMin, zMax, 1.0f, 0x4);  // mask 2: maskNumber 3
  EXPECT_EQ(box.minX, 100);
  EXPECT_EQ(box.maxX, 200);
  EXPECT_EQ(zMin, 1.0f);

  // This range takes no mask and covers the labels of all masks, so slot 3 now sets both ends.
  MLabelFile::ComputeLayerRange(set, zMin, zMax);
  EXPECT_EQ(zMin, 1.0f);
  EXPECT_EQ(zMax, 20.0f);
}

// --- Section -------------------------------------------------------------------------------

TEST(LabelSection, EmptySetWritesTheHeaderAndSixteenEmptySlots) {
  MLabelSet set;
  // 46 bytes of header, 4 for the count and 16 empty slots of 4 bytes each make 114.
  EXPECT_EQ(set.GetSectionSize(), 114u);
  EXPECT_EQ(MLabelFile::WriteHeaderText(set), 114u);
  std::string expected = kHeader;
  PutInt32(expected, 16);
  for (int i = 0; i < 16; ++i) PutInt32(expected, 0);
  EXPECT_EQ(WrittenSection(set), expected);
}

TEST(LabelSection, UsedSlotTakesItsTextAndTheFields) {
  MLabelSet set;
  FillLabel(set.labels[2], "A");
  set.MarkSlotUsed(2);
  // The used slot replaces its 4-byte empty form with 183 bytes: the 182 fixed ones and one
  // character of text.
  EXPECT_EQ(set.GetSectionSize(), 114u - 4u + 183u);
  std::string expected = kHeader;
  PutInt32(expected, 16);
  PutInt32(expected, 0);
  PutInt32(expected, 0);
  expected += SlotBytes("A");
  for (int i = 3; i < 16; ++i) PutInt32(expected, 0);
  const std::string written = WrittenSection(set);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.size(), size_t(set.GetSectionSize()));
}

TEST(LabelSection, RoundTrip) {
  MLabelSet set;
  FillLabel(set.labels[0], "Left");
  // 255 characters is the longest text a section accepts; the first and last slots are used so
  // that an error at either end of the slot loop shows.
  FillLabel(set.labels[15], std::string(255, 'w').c_str());
  set.labels[15].angle = -30;
  std::strcpy(set.labels[15].fontFile, "other.fnx");
  set.MarkSlotUsed(0);
  set.MarkSlotUsed(15);

  MLabelSet back;
  MString error;
  ASSERT_TRUE(ReadBytes(back, WrittenSection(set), error)) << error.c_str();
  EXPECT_EQ(back.slotMask, 0x8001u);
  for (int32_t slot : {0, 15}) {
    const MLabelFont& a = set.labels[slot];
    const MLabelFont& b = back.labels[slot];
    EXPECT_STREQ(a.text, b.text);
    EXPECT_EQ(a.zBottom, b.zBottom);
    EXPECT_EQ(a.zTop, b.zTop);
    EXPECT_EQ(a.startX, b.startX);
    EXPECT_EQ(a.startY, b.startY);
    EXPECT_EQ(a.endX, b.endX);
    EXPECT_EQ(a.endY, b.endY);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.maskNumber, b.maskNumber);
    EXPECT_EQ(a.mirrored, b.mirrored);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.widthFactor, b.widthFactor);
    EXPECT_STREQ(a.fontFile, b.fontFile);
    EXPECT_EQ(a.pixelSize, b.pixelSize);
  }
  // Writing the set again also covers bytes that the field comparisons above do not look at.
  EXPECT_EQ(WrittenSection(back), WrittenSection(set));
}

TEST(LabelSection, SlotsBeyondTheCountKeepTheirState) {
  MLabelSet set;
  FillLabel(set.labels[0], "old zero");
  FillLabel(set.labels[3], "old three");
  set.slotMask = 0x9;
  MString error;
  // Two slots are announced: slot 0 is replaced, slot 1 is read as empty, and slot 3 lies beyond
  // the count, so the mask comes out as 0x9 again.
  ASSERT_TRUE(ReadBytes(set, Section(2, SlotBytes("new") + std::string(4, '\0')), error));
  EXPECT_STREQ(set.labels[0].text, "new");
  EXPECT_STREQ(set.labels[3].text, "old three");
  EXPECT_EQ(set.slotMask, 0x9u);

  // A negative count reads no slots and is not an error, unlike a count above 16.
  ASSERT_TRUE(ReadBytes(set, Section(-5, ""), error));
  EXPECT_EQ(set.slotMask, 0x9u);
  ASSERT_TRUE(ReadBytes(set, Section(1, std::string(4, '\0')), error));
  EXPECT_EQ(set.slotMask, 0x8u);  // an empty slot read carries no label
}

TEST(LabelSection, VersionOneOfAnyMinorInsideAVolumeOnlyOneTwentyAsAFile) {
  const std::string section =
      Section(1, SlotBytes("v"), "VERSION 1.35\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n");
  MLabelSet set;
  MString error;
  EXPECT_TRUE(ReadBytes(set, section, error)) << error.c_str();
  EXPECT_EQ(set.slotMask, 0x1u);

  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("labels.lbl");
  ASSERT_TRUE(test_files::WriteAll(path, section));
  MLabelSet loaded;
  // The same bytes are judged by entry point: LoadFile insists on 1.20, while ReadSection and
  // ReadSectionFrom take any 1.x.
  EXPECT_FALSE(loaded.LoadFile(path.c_str(), error));
  EXPECT_STREQ(error.c_str(), "The label file's version 1.35 is not 1.20");
  EXPECT_TRUE(set.ReadSectionFrom(path.c_str(), error));
}

TEST(LabelSection, SaveFileReplacesOnlyWhenComplete) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  MLabelSet set;
  const std::string path = scratch.File("labels.lbl");
  MString error;
  ASSERT_TRUE(set.SaveFile(path.c_str(), error)) << error.c_str();
  EXPECT_EQ(test_files::ReadAll(path), WrittenSection(set));
  // A single directory entry shows that saving leaves no temporary file beside the result.
  EXPECT_EQ(scratch.Entries().size(), 1u);
  EXPECT_FALSE(set.SaveFile(scratch.File("missing/labels.lbl").c_str(), error));
  EXPECT_NE(std::string(error.c_str()).find("cannot be created"), std::string::npos);
}

TEST(LabelSection, UntrustworthySectionsAreRefusedWithAMessage) {
  // The version word is 72 characters long, too long for the reader, yet otherwise a well-formed
  // 1.x.
  const std::string longWord =
      "VERSION 1." + std::string(70, '2') + "\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n";
  // The byte after the third character is a proper NUL; what must be noticed is the earlier one,
  // which would cut the text to "a".
  std::string nulInText;
  PutInt32(nulInText, 3);
  nulInText += std::string("a\0b\0", 4);
  // The fourth byte, where the NUL belongs, is a "d".
  std::string unterminated;
  PutInt32(unterminated, 3);
  unterminated += "abcd";
  std::string cutText;
  PutInt32(cutText, 5);
  cutText += "abc";
  // All 301 bytes are present, so the refusal has to come from the length check and not from
  // running out of data.
  std::string tooLong;
  PutInt32(tooLong, 300);
  tooLong += std::string(301, 'x');
  std::string negative;
  PutInt32(negative, -1);
  const std::string slot = SlotBytes("abc");
  const std::string unterminatedFont = SlotBytes("abc", std::string(128, 'f'));
  // Messages count labels from 1, so "Label 2" is slot 1. In that case slot 0 was already read in
  // full, hence the expected mask 0x1.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
    uint32_t slotsRead = 0;  // the slots read before the failure stay as read
  } cases[] = {
      {"empty", "", "The label section does not begin with a VERSION line"},
      {"no version tag", Section(0, "", "VERSON 1.20\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n"),
       "The label section does not begin with a VERSION line"},
      {"version without word", Section(0, "", "VERSION \nFILE_TYPE QUORVANDEEL_LABEL_FILE\n"),
       "The label section does not begin with a VERSION line"},
      {"version word too long", Section(0, "", longWord),
       "The label section does not begin with a VERSION line"},
      {"version line not ended", "VERSION 1.20",
       "The label section does not begin with a VERSION line"},
      {"no file type line", "VERSION 1.20\n", "The label section has no FILE_TYPE line"},
      {"other file type", Section(0, "", "VERSION 1.20\nFILE_TYPE QUORVANDEEL_3D\n"),
       "The label section's file type QUORVANDEEL_3D is not QUORVANDEEL_LABEL_FILE"},
      {"version 2", Section(0, "", "VERSION 2.00\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n"),
       "The label section's version 2.00 is not 1.x"},
      {"no count", kHeader.substr(), "The label section ends before its label count"},
      {"count beyond the slots", Section(17, ""),
       "The label section announces 17 labels; it holds at most 16"},
      {"slot missing", Section(2, slot),
       "Label 2 of the label section: the label section ends before the label", 0x1},
      {"negative text length", Section(1, negative),
       "Label 1 of the label section: its text length -1 is outside 0 to 255"},
      {"text longer than the buffer", Section(1, tooLong),
       "Label 1 of the label section: its text length 300 is outside 0 to 255"},
      {"text cut short", Section(1, cutText),
       "Label 1 of the label section: the label section ends inside the label's text"},
      {"NUL inside the text", Section(1, nulInText),
       "Label 1 of the label section: its text does not end after the 3 characters announced"},
      {"text without NUL", Section(1, unterminated),
       "Label 1 of the label section: its text does not end after the 3 characters announced"},
      {"fields cut short", Section(1, slot.substr(0, slot.size() - 1)),
       "Label 1 of the label section: the label section ends inside the label"},
      {"font name not terminated", Section(1, unterminatedFont),
       "Label 1 of the label section: its font file name is not terminated"},
  };
  for (const auto& c : cases) {
    MLabelSet set;
    MString error;
    EXPECT_FALSE(ReadBytes(set, c.bytes, error)) << c.what;
    EXPECT_STREQ(error.c_str(), c.message) << c.what;
    EXPECT_EQ(set.slotMask, c.slotsRead) << c.what;
  }
}

TEST(LabelSection, FontFileNamesThatLeaveTheProgramDirectoryAreRefused) {
  for (const char* name :
       {"../fnt_stl.fnx", "/etc/passwd", "fonts\\fnt_stl.fnx", "a/../b.fnx", ""}) {
    MLabelSet set;
    // Old text in the slot shows whether a refused label is really cleared or just not marked.
    set.labels[0].SetText("stale");
    MString error;
    EXPECT_FALSE(ReadBytes(set, Section(1, SlotBytes("abc", name)), error)) << name;
    EXPECT_STREQ(error.c_str(),
                 "Label 1 of the label section: its font file name is not a plain file name in "
                 "the program's directory")
        << name;
    // After the refusal the slot is blank again: neither the old text nor the text just read
    // remains, and the font name is back at its default, so the rejected name cannot be used
    // later.
    EXPECT_FALSE(set.labels[0].HasText()) << name;
    EXPECT_STREQ(set.labels[0].fontFile, "fnt_stl.fnx") << name;
  }
}
