/*
 * Writes volumes with M3ddFile and checks them in two ways: with a separate decoder that uses none
 * of M3ddFile's code, and by reading them back with M3ddFile. A writer gets its sizes and box
 * first, is then opened, fed slice by slice and closed, and the file is looked at only after that.
 * Files of older versions are put together from bytes, and damaged ones are made by cutting or
 * patching a good one. The fixture gathers the message boxes; where each case has its own expected
 * texts they are cleared first, because the whole list is compared. A slice that cannot be read is
 * answered with FLT_MAX.
 */
#include "surface/files/M3ddFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/tests/ImageTestFiles.h"
#include "platform/MessageBoxService.h"
#include "slices/MPolyline.h"
#include "surface/tests/LabelFixtures.h"

namespace {

using image_test::Bytes;
using image_test::ScratchFile;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// Stands for a pixel without a stored distance. It is also the ceiling of the result: a candidate
// replaces it only if smaller, so beyond 320 steps of 100 a pixel keeps 32000.
constexpr int32_t kFar = 32000;

// --- An independent reader, written from the file's tables ----------------------------------

uint32_t Le32(const Bytes& b, size_t at) {
  // The lowest byte comes first. Each byte is widened before the shift, because a byte promoted to
  // int could run into the sign bit when shifted by 24.
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

// Two sweeps over the 3 x 3 neighbourhood, each pixel keeping the candidate of smallest
// magnitude, its own value first.
void Chamfer(std::vector<int32_t>& v, int w, int h, int edge, int diagonal) {
  // Offers the pixel at (c, r) its neighbour's distance plus one step. Neighbours outside the
  // image are skipped, and on a tie the held value stays. Magnitudes are compared, so the same
  // code serves distances that grow downwards, with negative steps.
  auto relax = [&](int c, int r, int dc, int dr, int step) {
    const int nc = c + dc;
    const int nr = r + dr;
    if (nc < 0 || nc >= w || nr < 0 || nr >= h) return;
    const int32_t candidate = v[nr * w + nc] + step;
    int32_t& held = v[r * w + c];
    if (std::abs(candidate) < std::abs(held)) held = candidate;
  };
  // The first sweep uses the left neighbour and the three above, which it has already visited. The
  // sweep back uses the other four, so that distances also travel up and to the left.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      relax(c, r, -1, 0, edge);
      relax(c, r, 0, -1, edge);
      relax(c, r, -1, -1, diagonal);
      relax(c, r, 1, -1, diagonal);
    }
  for (int r = h - 1; r >= 0; --r)
    for (int c = w - 1; c >= 0; --c) {
      relax(c, r, 1, 0, edge);
      relax(c, r, 0, 1, edge);
      relax(c, r, 1, 1, diagonal);
      relax(c, r, -1, 1, diagonal);
    }
}

// Parse has to succeed before Decode is called, since Decode works on the file copy, the sizes and
// the offsets that Parse stores. The offsets are appended, so each file needs a fresh reader. Both
// expect a well-formed file: byte positions taken from it are not checked.
struct IndependentReader {
  std::map<std::string, std::string> fields;
  uint32_t headerSize = 0;
  uint16_t x = 0, y = 0, z = 0;
  uint16_t box[6] = {};
  uint32_t tableOffset = 0;
  std::vector<uint32_t> table;
  Bytes file;

  // Header lines "NAME<tab>value<CR><LF>" up to "HEADER_END", the box big-endian at
  // HEADER_SIZE, then Z_SIZE record offsets.
  bool Parse(const Bytes& bytes) {
    file = bytes;
    size_t at = 0;
    for (;;) {
      // The search runs on a copy that begins at the current line, so end is relative to at. Two
      // bytes are added afterwards to step over the line end.
      const size_t end = std::string(bytes.begin() + at, bytes.end()).find("\r\n");
      if (end == std::string::npos) return false;
      const std::string line(bytes.begin() + at, bytes.begin() + at + end);
      at += end + 2;
      if (line == "HEADER_END") break;
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) return false;
      // Values keep their padding, as in "  512". std::stoul below skips leading blanks, and a
      // text field is taken as it stands.
      fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
    headerSize = uint32_t(std::stoul(fields["HEADER_SIZE"]));
    x = uint16_t(std::stoul(fields["X_SIZE"]));
    y = uint16_t(std::stoul(fields["Y_SIZE"]));
    z = uint16_t(std::stoul(fields["Z_SIZE"]));
    for (int i = 0; i < 6; ++i) {
      // The box is the one part stored with the high byte first; the offsets and records that
      // follow have the low byte first.
      box[i] = uint16_t((bytes[headerSize + 2 * i] << 8) | bytes[headerSize + 2 * i + 1]);
    }
    // Six values of two bytes lie between the header and the table.
    tableOffset = headerSize + 12;
    for (uint32_t i = 0; i < z; ++i) table.push_back(Le32(bytes, tableOffset + 4 * i));
    return true;
  }

  // Slice i as the full distance image.
  bool Decode(uint32_t i, std::vector<int32_t>& d, float& position) const {
    // The offset counts from the start of the file. An entry of 0 marks a slice that was not
    // written; an index beyond the table makes at() throw.
    size_t at = table.at(i);
    if (at == 0) return false;
    // Positions are whole hundred-thousandths of a millimetre: 300000 reads as 3.0 mm.
    position = float(int32_t(Le32(file, at))) * 0.00001f;
    at += 4;
    const size_t n = size_t(x) * y;
    d.assign(n, kFar);
    // The side of each pixel: 1 for positive, 0 for negative, 2 for not stored. It is kept apart
    // from the distance because a distance of 0 does not tell its side.
    std::vector<int> mark(n, 2);
    // One count byte per row comes first, giving the number of segments in that row; the segments
    // of the whole slice follow in row order.
    const size_t countsAt = at;
    at += y;
    uint32_t sum = 0;
    for (size_t r = 0; r < y; ++r) {
      for (int s = 0; s < file[countsAt + r]; ++s) {
        // A segment starts with two bytes. The high four bits of the first are the length, 0 to
        // 15; its low four bits and the second byte form the start column, 0 to 4095. So 0x10, 1
        // is one pixel at column 1.
        const uint8_t a = file[at];
        const size_t column = (size_t(a & 15) << 8) | file[at + 1];
        at += 2;
        for (int k = 0; k < (a >> 4); ++k) {
          const uint8_t b = file[at++];
          const size_t p = r * x + column + k;
          // 0x80 is a zero on the negative side. A plain 0 byte is a zero on the positive side,
          // which is why the test below uses >= 0.
          if (b == 0x80) {
            d[p] = 0;
            mark[p] = 0;
          } else {
            d[p] = int8_t(b);
            mark[p] = int8_t(b) >= 0 ? 1 : 0;
          }
        }
        // The checksum adds up the first byte of each segment only. A slice with the single
        // segment 0x10, 1 therefore ends in 16, and a slice without segments ends in 0.
        sum += a;
      }
    }
    if (Le32(file, at) != sum) return false;
    // A second copy in which unstored pixels are far on the negative side. Each copy is spread
    // with steps of its own sign, and the marks then choose between the two.
    std::vector<int32_t> negative(d);
    for (int32_t& v : negative)
      if (v == kFar) v = -kFar;
    // Unstored pixels take the side of the last stored pixel before them in reading order, also
    // across the end of a row. Before the first stored pixel the side is negative, so a slice
    // without segments comes out as -32000 throughout.
    int before = 0;
    for (int& m : mark) {
      if (m == 2) m = before;
      before = m;
    }
    // A diagonal step costs 141 where a straight one costs 100, close to the square root of 2.
    Chamfer(d, x, y, 100, 141);
    Chamfer(negative, x, y, -100, -141);
    // Negative pixels take their value from the copy spread with negative steps; the others keep
    // theirs.
    for (size_t p = 0; p < n; ++p)
      if (mark[p] == 0) d[p] = negative[p];
    return true;
  }
};

// --- Fixtures --------------------------------------------------------------------------------

Bytes Replaced(Bytes bytes, const std::string& from, const std::string& to) {
  // Both texts must be equally long. Otherwise the replacement would not fit its field, and the
  // header size and offsets behind it would no longer agree with the bytes.
  EXPECT_EQ(from.size(), to.size());
  std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Only the first match is changed. If there is none, the expectation above fails and the bytes
  // are returned as they were.
  if (at != std::string::npos) std::copy(to.begin(), to.end(), bytes.begin() + at);
  return bytes;
}

void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
  // Overwrites four bytes that must already exist; a caller that appends has to make room first.
  for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(value >> (8 * k));
}

// A grey slice of the given size from a predicate: 1000 inside, 0 outside.
MImage16 GreySlice(uint16_t rows, uint16_t columns, const std::function<bool(int, int)>& inside) {
  // The predicate gets column and row in that order, while the image is built from rows and
  // columns.
  MImage16 image(rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) image.GetPixels()[r * columns + c] = inside(c, r) ? 1000 : 0;
  return image;
}

// Sets the three sizes that OpenWrite insists on, and some descriptive fields. It has to run
// before OpenWrite, which writes or refuses the file by these values.
void SetSizes(M3ddFile& file, uint16_t x, uint16_t y, uint16_t z) {
  file.SetUShort(M3ddFile::kXSize, x);
  file.SetUShort(M3ddFile::kYSize, y);
  file.SetUShort(M3ddFile::kZSize, z);
  file.SetFloat(M3ddFile::kPixelSize, 0.5f);
  file.SetFloat(M3ddFile::kGantryTilt, 0.0f);
  file.SetString(M3ddFile::kOrientation, "RBP");
  file.SetUByte(M3ddFile::kRightHanded, 1);
}

// Gathers the message boxes of each test, so that both their texts and their absence can be
// checked. use_ refers to sink_, so it is declared after it.
class ThreeDdFileTest : public testing::Test {
 protected:
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : sink_.Boxes()) texts.push_back(box.text);
    return texts;
  }
  // The fresh sink is assigned into the same object, so use_ stays bound to it and later boxes
  // still arrive here.
  void ClearBoxes() { sink_ = ScriptMessageBoxSink(); }

  // A small volume: 12 rows x 16 columns x 3 slices, a disc in slices 0 and 1, slice 2 never
  // written.
  Bytes WriteSmallVolume(const ScratchFile& scratch) {
    M3ddFile file;
    SetSizes(file, 16, 12, 3);
    const uint16_t box[6] = {3, 13, 2, 10, 0, 1};
    std::copy(box, box + 6, file.GetBox());
    // The helper returns a value, so it uses expectations rather than assertions, which would have
    // to return nothing.
    EXPECT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
    const MImage16 disc =
        GreySlice(12, 16, [](int c, int r) { return (c - 8) * (c - 8) + (r - 6) * (r - 6) <= 12; });
    EXPECT_TRUE(file.WriteSlice(disc, 500, 0xFFFF, 1.5f, false));
    EXPECT_TRUE(file.WriteSlice(disc, 500, 0xFFFF, 2.5f, false));
    // Closing with two of three slices written is allowed; the third table entry stays 0. The
    // bytes are read only after this, when the file is complete.
    EXPECT_TRUE(file.CloseFile());
    return scratch.Read();
  }

  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink use_{sink_};
};

// --- Header -----------------------------------------------------------------------------------

TEST_F(ThreeDdFileTest, HeaderLabelSectionBoxAndTableLieWhereTheFieldsSay) {
  ScratchFile scratch(".3dd");
  M3ddFile file;
  SetSizes(file, 8, 6, 3);
  file.SetString(M3ddFile::kPatientName, "Doe");
  file.SetString(M3ddFile::kInstitute, "Clinic");
  const uint16_t box[6] = {1, 7, 2, 5, 0, 2};
  std::copy(box, box + 6, file.GetBox());
  ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
  const MImage16 empty = GreySlice(6, 8, [](int, int) { return false; });
  EXPECT_TRUE(file.WriteSlice(empty, 500, 0xFFFF, 0.0f, false));
  // The last argument asks for a record with the position alone: 4 bytes, without row counts or
  // checksum.
  EXPECT_TRUE(file.WriteSlice(empty, 500, 0xFFFF, 1.0f, true));
  EXPECT_TRUE(file.CloseFile());
  EXPECT_TRUE(Texts().empty());

  const Bytes bytes = scratch.Read();
  const std::string text(bytes.begin(), bytes.end());
  // Numbers are padded to a fixed width, while texts and LABEL_POS are not. Patient and institute
  // appear because they were set above.
  const std::string expectedText =
      "FILE_TYPE\tQUORVANDEEL_3D\r\nVERSION\t   1.320\r\nHEADER_SIZE\t  512\r\n"
      "X_SIZE\t    8\r\nY_SIZE\t    6\r\nZ_SIZE\t    3\r\nPIXEL_SIZE\t   0.500\r\n"
      "GANTRY_TILT\t   0.000\r\nORIENTATION\tRBP\r\nRIGHT_HANDED\t  1\r\nPATIENT_NAME\tDoe\r\n"
      "INSTITUTE\tClinic\r\nLABEL_POS\t256\r\nHEADER_END\r\n";
  ASSERT_EQ(text.substr(0, expectedText.size()), expectedText);
  for (size_t i = expectedText.size(); i < 256; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // The label section of 16 empty records at LABEL_POS, zeros up to HEADER_SIZE.
  const std::string labelHead = "VERSION 1.20\nFILE_TYPE QUORVANDEEL_LABEL_FILE\n";
  EXPECT_EQ(text.substr(256, labelHead.size()), labelHead);
  // The head of the section is 46 bytes long, so the count stands at 302. It is followed by 16
  // zero words, one per empty label; 4 + 64 makes the 68 bytes skipped below.
  size_t at = 256 + labelHead.size();
  EXPECT_EQ(Le32(bytes, at), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Le32(bytes, at + 4 + 4 * i), 0u);
  for (size_t i = at + 68; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // The box big-endian, the table, the records in writing order.
  const Bytes boxBytes(bytes.begin() + 512, bytes.begin() + 524);
  EXPECT_EQ(boxBytes, (Bytes{0, 1, 0, 7, 0, 2, 0, 5, 0, 0, 0, 2}));
  // The table starts at 512 + 12 = 524 and its three entries take 12 bytes, so the first record
  // lies at 536.
  EXPECT_EQ(Le32(bytes, 524), 536u);
  // 536 + 14 = 550. The six counts belong to the six rows, and an image wholly outside has no
  // segments.
  const uint32_t second = 536 + 4 + 6 + 4;  // position, six zero counts, checksum 0
  EXPECT_EQ(Le32(bytes, 528), second);
  // The third slice was not written, so its entry is 0.
  EXPECT_EQ(Le32(bytes, 532), 0u);
  EXPECT_EQ(Le32(bytes, second), 100000u);
  EXPECT_EQ(bytes.size(), second + 4u);
}

TEST_F(ThreeDdFileTest, FieldsComeFromTheImageFile) {
  MImageFile image;
  image.SetUShort(MImageFile::kXSize, 320);
  image.SetUShort(MImageFile::kYSize, 200);
  image.SetFloat(MImageFile::kPixelSize, 0.25f);
  image.SetString(MImageFile::kPatientName, "Roe");
  image.SetFloat(MImageFile::kSlicePos, 7.0f);
  // The image file gives the sizes and descriptive fields. The slice count cannot come from a
  // single image and is passed in.
  const M3ddFile file(image, 45);
  uint16_t value = 0;
  float real = 0.0f;
  char text[MFieldValue::kTextSize];
  EXPECT_TRUE(file.GetUShort(M3ddFile::kXSize, value));
  EXPECT_EQ(value, 320);
  EXPECT_TRUE(file.GetUShort(M3ddFile::kYSize, value));
  EXPECT_EQ(value, 200);
  EXPECT_TRUE(file.GetUShort(M3ddFile::kZSize, value));
  EXPECT_EQ(value, 45);
  EXPECT_TRUE(file.GetFloat(M3ddFile::kPixelSize, real));
  EXPECT_EQ(real, 0.25f);
  // A field the image file did not set stays unset here too, and its getter returns false instead
  // of a default.
  EXPECT_FALSE(file.GetFloat(M3ddFile::kGantryTilt, real));
  EXPECT_TRUE(file.GetString(M3ddFile::kPatientName, text));
  EXPECT_STREQ(text, "Roe");
  EXPECT_FALSE(file.GetString(M3ddFile::kInstitute, text));
  EXPECT_FALSE(file.GetFloat(M3ddFile::kGtZBase, real));
}

// --- Versions and the box --------------------------------------------------------------------

// A file as an older or foreign writer made it: header text padded to 256 bytes (no label
// section), the box bytes when given, a table of `entries` and the records.
Bytes HandMadeFile(const std::string& fileType, const std::string& version,
                   const std::string& sizes, const Bytes& box, const std::vector<uint32_t>& entries,
                   const Bytes& records) {
  const std::string text = "FILE_TYPE\t" + fileType + "\r\nVERSION\t" + version +
                           "\r\nHEADER_SIZE\t  256\r\n" + sizes + "HEADER_END\r\n";
  Bytes bytes(text.begin(), text.end());
  // The text has to stay below 256 bytes, because the fixed HEADER_SIZE of 256 tells the reader
  // where the box or the table starts.
  bytes.resize(256, 0);
  bytes.insert(bytes.end(), box.begin(), box.end());
  // Entries are offsets from the start of the file. With a box and two entries the records begin
  // at 256 + 12 + 8 = 276; without the box they begin at 264.
  for (uint32_t entry : entries) {
    bytes.resize(bytes.size() + 4);
    PutLe32(bytes, bytes.size() - 4, entry);
  }
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

// One record of a 2 x 4 slice at 3.0 mm: row 0 holds distance 30 at column 1.
const Bytes kSmallRecord = {0xE0, 0x93, 0x04, 0x00, 1, 0, 0x10, 1, 30, 0x10, 0, 0, 0};
// Z_SIZE is 2 although there is one record, so the second table entry can be 0 for a slice that
// was not written.
const std::string kSmallSizes = "X_SIZE\t4\r\nY_SIZE\t2\r\nZ_SIZE\t2\r\n";
// 0 to 4, 0 to 2 and 0 to 2, high byte first: it fits the small sizes and is kept as it stands.
const Bytes kSmallBox = {0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 2};

TEST_F(ThreeDdFileTest, VersionsAndFileTypes) {
  struct Case {
    const char* name;
    std::string fileType;
    std::string version;
    bool opens;
    std::string message;
  };
  // What counts is the type and the leading 1: lower and higher minor versions open, 0.x and 2.x
  // do not. A wrong type gives the version message too, even if the version itself matches.
  const Case cases[] = {
      {"current", "QUORVANDEEL_3D", "   1.320", true, ""},
      {"older 1.x", "QUORVANDEEL_3D", "   1.200", true, ""},
      {"newer 1.x", "QUORVANDEEL_3D", "   1.900", true, ""},
      {"2.0", "QUORVANDEEL_3D", "   2.000", false,
       "Incompatible file version : 2.00 (current 1.32)\n"},
      {"0.9", "QUORVANDEEL_3D", "   0.900", false,
       "Incompatible file version : 0.90 (current 1.32)\n"},
      {"zero", "QUORVANDEEL_3D", "   0.000", false,
       "Incompatible file version : 0.00 (current 1.32)\n"},
      {"1.32 of another type", "QUORVANDEEL_IMAGE_FILE", "   1.320", false,
       "Incompatible file version : 1.32 (current 1.32)\n"},
      {"1.2 of another type", "QUORVANDEEL_IMAGE_FILE", "   1.200", false,
       "Incompatible file version : 1.20 (current 1.32)\n"},
      {"type in another case", "quorvandeel_3d", "   1.320", false,
       "Incompatible file version : 1.32 (current 1.32)\n"},
  };
  for (const Case& c : cases) {
    ScratchFile scratch(".3dd");
    scratch.Write(
        HandMadeFile(c.fileType, c.version, kSmallSizes, kSmallBox, {276, 0}, kSmallRecord));
    ClearBoxes();
    M3ddFile file;
    EXPECT_EQ(file.OpenRead(MFileName(scratch.CPath())), c.opens) << c.name;
    if (c.opens) {
      EXPECT_TRUE(Texts().empty()) << c.name;
      // Opening alone does not show that the table was found in the right place; the position 3.0
      // can only come from the record at 276.
      MImage32 image;
      EXPECT_EQ(file.ReadSlice(0, image), 3.0f) << c.name;
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(file.GetStream(), nullptr) << c.name;
    }
  }
}

TEST_F(ThreeDdFileTest, FileWithoutVersionOrThatDoesNotExist) {
  ScratchFile scratch(".3dd");
  // The field name is spoilt without changing its length, so the rest of the file still fits. A
  // missing version counts as 0.00.
  scratch.Write(Replaced(
      HandMadeFile("QUORVANDEEL_3D", "   1.320", kSmallSizes, kSmallBox, {276, 0}, kSmallRecord),
      "VERSION", "VERSIOX"));
  M3ddFile file;
  EXPECT_FALSE(file.OpenRead(MFileName(scratch.CPath())));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Incompatible file version : 0.00 (current 1.32)\n"});

  ClearBoxes();
  const std::string missing = scratch.Path() + ".missing";
  // The same object is used again after a refused file, so the first failure must not get in the
  // way of the second attempt.
  EXPECT_FALSE(file.OpenRead(MFileName(missing.c_str())));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open 3D File (" + missing +
                                              ": No such file or directory)"});
}

TEST_F(ThreeDdFileTest, BoxByVersion) {
  // (0, 512, 0, 512, 0, 100) stored in the other byte order reads as (0, 2, 0, 2, 0, 25600).
  const Bytes swapped = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 100, 0};
  const Bytes straight = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 100};
  const std::string sizes = "X_SIZE\t512\r\nY_SIZE\t512\r\nZ_SIZE\t100\r\n";
  struct Case {
    const char* name;
    std::string version;
    Bytes box;
    std::vector<uint16_t> expected;
  };
  // The sizes decide whether the bytes were swapped: 25600 exceeds Z_SIZE 100, so up to 1.10 all
  // six values are swapped. From 1.19 on they are left as read, and only the pair that does not
  // fit, 0 to 25600, is replaced by the whole range, 0 to 100.
  const Case cases[] = {
      {"1.10, other byte order", "   1.100", swapped, {0, 512, 0, 512, 0, 100}},
      {"1.10, consistent", "   1.100", straight, {0, 2, 0, 2, 0, 100}},
      {"1.09, other byte order", "   1.090", swapped, {0, 512, 0, 512, 0, 100}},
      {"1.19 is never swapped", "   1.190", swapped, {0, 2, 0, 2, 0, 100}},
      {"1.32 is never swapped", "   1.320", swapped, {0, 2, 0, 2, 0, 100}},
      {"1.05 has no box", "   1.050", {}, {0, 512, 0, 512, 0, 100}},
      // Swapped: (0, 2, 3, 1, 0, 100), whose y pair still does not fit and takes the whole size.
      {"1.10, swapping does not mend it all",
       "   1.100",
       {0, 0, 2, 0, 3, 0, 1, 0, 0, 0, 100, 0},
       {0, 2, 0, 512, 0, 100}},
  };
  for (const Case& c : cases) {
    ScratchFile scratch(".3dd");
    // One hundred zero entries satisfy Z_SIZE without any record; these cases only need the file
    // to open.
    scratch.Write(
        HandMadeFile("QUORVANDEEL_3D", c.version, sizes, c.box, std::vector<uint32_t>(100, 0), {}));
    M3ddFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath()))) << c.name;
    EXPECT_EQ(std::vector<uint16_t>(file.GetBox(), file.GetBox() + 6), c.expected) << c.name;
  }
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ThreeDdFileTest, SliceTableOfA105FileStartsAtTheHeaderSize) {
  ScratchFile scratch(".3dd");
  scratch.Write(
      HandMadeFile("QUORVANDEEL_3D", "   1.050", kSmallSizes, {}, {264, 0}, kSmallRecord));
  M3ddFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
  MImage32 image;
  EXPECT_EQ(file.ReadSlice(0, image), 3.0f);
  // Row 0, column 1: the value 30 stored in the record comes through unchanged.
  EXPECT_EQ(image.GetPixels()[1], 30);
  // The second entry is 0. Asking for its position is reported like reading past the last slice.
  EXPECT_EQ(file.GetSlicePosition(1), FLT_MAX);
  EXPECT_EQ(Texts(), std::vector<std::string>{"End of the 3dd file"});
}

// --- Slices -----------------------------------------------------------------------------------

// The 3DD file of a sphere in a 64^3 volume, decoded by the independent reader: every pixel's
// distance has the sign of the mask, and the file's own reader gives the same images.
TEST_F(ThreeDdFileTest, SphereReadsBackWithTheSignOfTheMask) {
  const int n = 64;
  // A sphere of radius 20 pixels around (32, 32, 32). The first and last slices miss it, so slices
  // without any outline are covered too.
  const auto inside = [](int x, int y, int z) {
    return (x - 32) * (x - 32) + (y - 32) * (y - 32) + (z - 32) * (z - 32) <= 400;
  };
  ScratchFile scratch(".3dd");
  {
    M3ddFile file;
    SetSizes(file, n, n, n);
    const uint16_t box[6] = {12, 53, 12, 53, 0, 63};
    std::copy(box, box + 6, file.GetBox());
    ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
    for (int z = 0; z < n; ++z) {
      const MImage16 grey = GreySlice(n, n, [&](int x, int y) { return inside(x, y, z); });
      ASSERT_TRUE(file.WriteSlice(grey, 500, 0xFFFF, 0.75f * z, false));
    }
    ASSERT_TRUE(file.CloseFile());
  }
  EXPECT_TRUE(Texts().empty());

  IndependentReader reader;
  ASSERT_TRUE(reader.Parse(scratch.Read()));
  EXPECT_EQ(reader.fields["FILE_TYPE"], "QUORVANDEEL_3D");
  EXPECT_EQ(reader.fields["ORIENTATION"], "RBP");
  EXPECT_EQ(reader.x, n);
  EXPECT_EQ(reader.y, n);
  EXPECT_EQ(reader.z, n);
  EXPECT_EQ(std::vector<uint16_t>(reader.box, reader.box + 6),
            (std::vector<uint16_t>{12, 53, 12, 53, 0, 63}));

  M3ddFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
  EXPECT_EQ(std::vector<uint16_t>(file.GetBox(), file.GetBox() + 6),
            (std::vector<uint16_t>{12, 53, 12, 53, 0, 63}));
  MImage32 image;
  for (int z = 0; z < n; ++z) {
    std::vector<int32_t> d;
    float position = 0.0f;
    ASSERT_TRUE(reader.Decode(uint32_t(z), d, position)) << z;
    // The product is cut to a whole number before it is stored: slice 1 at 0.75 mm gives 75000,
    // which reads back as 0.75.
    EXPECT_EQ(position, float(int32_t(0.75 * z * 100000.0)) * 0.00001f);
    int wrongSign = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int32_t v = d[y * n + x];
        // Distances are positive inside and negative outside. A zero is counted as wrong on either
        // side, so no pixel of this volume may lie exactly on the outline.
        if (inside(x, y, z) ? v <= 0 : v >= 0) ++wrongSign;
      }
    EXPECT_EQ(wrongSign, 0) << "slice " << z;

    EXPECT_EQ(file.ReadSlice(uint32_t(z), image), position);
    ASSERT_EQ(image.GetRows(), n);
    ASSERT_EQ(image.GetColumns(), n);
    // Both readers have to agree on each pixel, not just on the sign, so the distances away from
    // the outline must be rebuilt in the same way.
    EXPECT_EQ(std::vector<int32_t>(image.GetPixels(), image.GetPixels() + n * n), d) << z;
    // The tag is the position in steps of 1/200 mm, of which the low 16 bits are kept.
    EXPECT_EQ(image.GetPositionTag(), uint32_t(int32_t(double(position) * 200.0)) & 0xFFFF);
  }
  // After reading, this is the number of slices read with success, here one for each slice.
  EXPECT_EQ(file.GetSliceCount(), n);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ThreeDdFileTest, PositionsAreStoredInHundredThousandthsOfAMillimetre) {
  struct Case {
    float position;
    int32_t stored;
    float read;
    uint32_t tag;
  };
  // 12.345678 is cut, not rounded, to 1234567; x 200 gives 2469.1 and the tag 2469. The tag wraps
  // at 16 bits: -700 becomes 64836, and 400 mm gives 80000 - 65536 = 14464.
  const Case cases[] = {
      {12.345678f, 1234567, 12.34567f, 2469},
      {-3.5f, -350000, -3.5f, uint32_t(-700) & 0xFFFF},
      {0.0f, 0, 0.0f, 0},
      {400.0f, 40000000, 400.0f, 80000 & 0xFFFF},
  };
  for (const Case& c : cases) {
    ScratchFile scratch(".3dd");
    M3ddFile writer;
    SetSizes(writer, 4, 4, 1);
    ASSERT_TRUE(writer.OpenWrite(MFileName(scratch.CPath())));
    const MImage16 grey = GreySlice(4, 4, [](int, int) { return false; });
    ASSERT_TRUE(writer.WriteSlice(grey, 1, 0xFFFF, c.position, false));
    ASSERT_TRUE(writer.CloseFile());

    IndependentReader reader;
    ASSERT_TRUE(reader.Parse(scratch.Read()));
    // The stored number is checked with the separate reader, so that an error made alike in
    // writing and reading cannot cancel out.
    EXPECT_EQ(int32_t(Le32(reader.file, reader.table[0])), c.stored) << c.position;

    M3ddFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
    EXPECT_EQ(file.GetSlicePosition(0), c.read);
    MImage32 image;
    EXPECT_EQ(file.ReadSlice(0, image), c.read);
    EXPECT_EQ(image.GetPositionTag(), c.tag) << c.position;
  }
}

TEST_F(ThreeDdFileTest, BandOfGreyValuesAndPositionsOnlyRecords) {
  ScratchFile scratch(".3dd");
  const MImage16 rings = [] {
    MImage16 image(10, 10);
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) {
        // Square rings around (5, 5) with 4000 in the middle, then 3000, 2000 and 1000, and 0 from
        // ring 4 on.
        const int ring = std::max(std::abs(c - 5), std::abs(r - 5));
        image.GetPixels()[r * 10 + c] = ring >= 4 ? 0 : uint16_t(1000 * (4 - ring));
      }
    return image;
  }();
  {
    M3ddFile file;
    SetSizes(file, 10, 10, 3);
    ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
    ASSERT_TRUE(file.WriteSlice(rings, 1500, 2500, 1.0f, false));  // the ring of 2000
    // A record with a position alone takes no pixels, so an image without any is accepted here; a
    // full slice would refuse it.
    ASSERT_TRUE(file.WriteSlice(MImage16(), 0, 0, 2.0f, true));
    ASSERT_TRUE(file.WriteSlice(MImage16(), 0, 0, 3.0f, true));
    ASSERT_TRUE(file.CloseFile());
  }
  M3ddFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
  MImage32 image;
  ASSERT_EQ(file.ReadSlice(0, image), 1.0f);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const uint16_t grey = rings.GetPixels()[r * 10 + c];
      // Inside means within both limits: the brighter middle, 3000 and 4000, is as much outside as
      // the dark rim.
      EXPECT_EQ(image.GetPixels()[r * 10 + c] > 0, grey >= 1500 && grey <= 2500) << r << "," << c;
    }
  EXPECT_EQ(file.GetSlicePosition(2), 3.0f);
  EXPECT_EQ(file.GetSlicePosition(1), 2.0f);
  EXPECT_TRUE(Texts().empty());
  // The image is emptied first, so that the check below shows that a failed read allocates
  // nothing.
  image.Free();
  // Such a slice has a position but no distances. GetSlicePosition serves it without complaint,
  // while ReadSlice reports it as damaged.
  EXPECT_EQ(file.ReadSlice(1, image), FLT_MAX);
  EXPECT_EQ(image.GetPixels(), nullptr);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Damaged slice 1 in 3D File " + scratch.Path());
}

TEST_F(ThreeDdFileTest, ReadNextSliceWalksTheTable) {
  ScratchFile scratch(".3dd");
  WriteSmallVolume(scratch);
  M3ddFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
  MImage32 image;
  EXPECT_EQ(file.ReadNextSlice(image), 1.5f);
  EXPECT_EQ(file.ReadNextSlice(image), 2.5f);
  // Slice 2 has no record. Each further call gives FLT_MAX and its own message, which makes the
  // two texts expected at the end.
  EXPECT_EQ(file.ReadNextSlice(image), FLT_MAX);
  EXPECT_EQ(file.ReadNextSlice(image), FLT_MAX);
  // Reading a slice by number moves the walk: the next call goes on with slice 1.
  EXPECT_EQ(file.ReadSlice(0, image), 1.5f);
  EXPECT_EQ(file.ReadNextSlice(image), 2.5f);
  // Four reads succeeded, two before the end and two after it; slices read twice count twice and
  // failures do not count.
  EXPECT_EQ(file.GetSliceCount(), 4);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"End of the 3dd file", "End of the 3dd file"}));
}

// Rows whose band pixels stand alone need more segments than a count byte holds: such a row
// still reads back with every pixel on its side of the outline.
TEST_F(ThreeDdFileTest, RowsOfMoreThan255SegmentsStayReadable) {
  struct Case {
    // The start columns are 16 apart, so the 38th segment starts at 2 + 37 x 16 = 594 and covers
    // the end of 600 columns. Up to column 4094 it would take 256, one more than a byte can count.
    uint16_t columns;
    uint8_t segments;       // of rows 1 and 3
    uint16_t exactColumns;  // columns whose side is kept
    std::vector<std::string> messages;
  };
  // Dense segments start at columns 2, 18, 34, ...: 38 of them reach column 598; 256 would be
  // needed for column 4094. Row 2 is near the outline everywhere: 255 segments of 15 keep the
  // sides of its columns up to 3825, the rest of a row that wide is left to the reconstruction.
  const Case cases[] = {
      {600, 38, 600, {}},
      {4096, 255, 3826, {"IMA-Error : number entries too high in compression"}},
  };
  for (const Case& c : cases) {
    ClearBoxes();
    const uint16_t columns = c.columns;
    // Row 2 alternates inside and outside, so rows 1 and 3 are near the outline at every
    // other column only.
    const auto inside = [&](int x, int y) { return y == 2 && x % 2 == 0 && x > 0; };
    ScratchFile scratch(".3dd");
    {
      M3ddFile file;
      SetSizes(file, columns, 5, 1);
      ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
      // Running out of segments is a warning, not a failure: the message appears, yet the slice is
      // written and the file closes normally.
      ASSERT_TRUE(file.WriteSlice(GreySlice(5, columns, inside), 500, 0xFFFF, 0.0f, false));
      ASSERT_TRUE(file.CloseFile());
    }
    EXPECT_EQ(Texts(), c.messages) << columns;
    IndependentReader reader;
    ASSERT_TRUE(reader.Parse(scratch.Read()));
    // The row counts follow the 4 bytes of the position, so counts + r is the count of row r.
    const size_t counts = reader.table[0] + 4;
    EXPECT_EQ(reader.file[counts + 1], c.segments);
    EXPECT_EQ(reader.file[counts + 3], c.segments);
    std::vector<int32_t> d;
    float position = 0.0f;
    ASSERT_TRUE(reader.Decode(0, d, position));

    M3ddFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
    MImage32 image;
    ASSERT_EQ(file.ReadSlice(0, image), 0.0f);
    // The whole rows are compared, including the columns past the last segment: there the side may
    // be lost, but both readers must rebuild the same values.
    EXPECT_EQ(std::vector<int32_t>(image.GetPixels(), image.GetPixels() + 5 * columns), d);
    int wrongSign = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < c.exactColumns; ++x)
        if ((d[y * columns + x] > 0) != inside(x, y)) ++wrongSign;
    EXPECT_EQ(wrongSign, 0) << columns;
  }
}

// --- Writing failures -------------------------------------------------------------------------

TEST_F(ThreeDdFileTest, FailedWritesLeaveThePreviousFile) {
  ScratchFile scratch(".3dd");
  // A complete file already stands at the path that each case below tries to write.
  const Bytes good = WriteSmallVolume(scratch);
  const MImage16 disc =
      GreySlice(12, 16, [](int c, int r) { return c > 4 && c < 10 && r > 2 && r < 9; });
  struct Case {
    const char* name;
    std::function<bool(M3ddFile&)> write;
    std::string reason;
  };
  const Case cases[] = {
      {"image of another size",
       [](M3ddFile& f) { return f.WriteSlice(MImage16(12, 15), 500, 0xFFFF, 1.0f, false); },
       "the slice image does not have the file's size"},
      {"image without pixels",
       [](M3ddFile& f) { return f.WriteSlice(MImage16(), 500, 0xFFFF, 1.0f, false); },
       "the slice image does not have the file's size"},
      {"more slices than Z_SIZE",
       [&](M3ddFile& f) {
         // The first three slices fill Z_SIZE and have to succeed. If one of them failed for
         // another reason, the message check would show it.
         for (int i = 0; i < 3; ++i)
           if (!f.WriteSlice(disc, 500, 0xFFFF, 1.0f, false)) return false;
         return f.WriteSlice(disc, 500, 0xFFFF, 1.0f, false);
       },
       "more slices than Z_SIZE"},
      {"position beyond the stored range",
       [&](M3ddFile& f) { return f.WriteSlice(disc, 500, 0xFFFF, 30000.0f, false); },
       "the slice position cannot be stored"},
      {"position not a number",
       [&](M3ddFile& f) { return f.WriteSlice(disc, 500, 0xFFFF, NAN, true); },
       "the slice position cannot be stored"},
  };
  for (const Case& c : cases) {
    ClearBoxes();
    {
      // The writer lives in its own block, so it is gone before the files on disk are examined.
      M3ddFile file;
      SetSizes(file, 16, 12, 3);
      ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath()))) << c.name;
      EXPECT_FALSE(c.write(file)) << c.name;
      // One failure spoils the whole file: a slice that would be valid is refused as well, and
      // closing returns false. Only the first reason is reported, hence the single text expected.
      EXPECT_FALSE(file.WriteSlice(disc, 500, 0xFFFF, 1.0f, false)) << c.name;
      EXPECT_FALSE(file.CloseFile()) << c.name;
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to write the 3D File " + scratch.Path() +
                                                " : " + c.reason})
        << c.name;
    // The old file must be unchanged byte for byte, so a new one may not take its place before it
    // is complete.
    EXPECT_EQ(scratch.Read(), good) << c.name;
  }
  const auto folder = std::filesystem::path(scratch.Path()).parent_path();
  const std::string stem = std::filesystem::path(scratch.Path()).filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // No working file may stay in the folder; rfind with position 0 only tests whether the name
    // begins with the stem and ".tmp".
    EXPECT_NE(entry.path().filename().string().rfind(stem + ".tmp", 0), 0u) << entry.path();
  }
}

TEST_F(ThreeDdFileTest, FilesThatCannotBeCreated) {
  ScratchFile scratch(".3dd");
  struct Case {
    const char* name;
    uint16_t x, y;
    bool setZ;
    std::string path;
    std::string message;
  };
  // 4097 is the first width refused: start columns have 12 bits, which reach 4096 columns. Bad
  // sizes are found before anything is created at the path, as the exists check shows.
  const Case cases[] = {
      {"missing folder", 8, 8, true, scratch.Path() + ".d/none.3dd",
       "Unable to open 3D File. (" + scratch.Path() + ".d/none.3dd: No such file or directory)"},
      {"no columns", 0, 8, true, scratch.Path(),
       "Unable to write the 3D File " + scratch.Path() +
           " : X_SIZE, Y_SIZE or Z_SIZE is missing or out of range"},
      {"too many columns", 4097, 8, true, scratch.Path(),
       "Unable to write the 3D File " + scratch.Path() +
           " : X_SIZE, Y_SIZE or Z_SIZE is missing or out of range"},
      {"no rows", 8, 0, true, scratch.Path(),
       "Unable to write the 3D File " + scratch.Path() +
           " : X_SIZE, Y_SIZE or Z_SIZE is missing or out of range"},
      {"no slice count", 8, 8, false, scratch.Path(),
       "Unable to write the 3D File " + scratch.Path() +
           " : X_SIZE, Y_SIZE or Z_SIZE is missing or out of range"},
  };
  for (const Case& c : cases) {
    ClearBoxes();
    M3ddFile file;
    file.SetUShort(M3ddFile::kXSize, c.x);
    file.SetUShort(M3ddFile::kYSize, c.y);
    // Left unset in one case, because a missing slice count has to be refused like a zero size.
    if (c.setZ) file.SetUShort(M3ddFile::kZSize, 2);
    EXPECT_FALSE(file.OpenWrite(MFileName(c.path.c_str()))) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
    EXPECT_FALSE(file.WriteSlice(MImage16(8, 8), 1, 0xFFFF, 0.0f, false)) << c.name;
    EXPECT_EQ(file.GetStream(), nullptr);
  }
}

TEST_F(ThreeDdFileTest, SliceOperationsOnAClosedFileDoNothing) {
  M3ddFile file;
  MImage32 image;
  // Without an open file each call answers with its failure value and without a message. Closing
  // is the exception: with nothing to close it succeeds.
  EXPECT_FALSE(file.WriteSlice(MImage16(2, 2), 1, 0xFFFF, 0.0f, false));
  EXPECT_EQ(file.ReadSlice(0, image), FLT_MAX);
  EXPECT_EQ(file.GetSlicePosition(0), FLT_MAX);
  EXPECT_EQ(file.ReadNextSlice(image), FLT_MAX);
  EXPECT_TRUE(file.CloseFile());
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(image.GetPixels(), nullptr);
}

// --- Malformed files --------------------------------------------------------------------------

TEST_F(ThreeDdFileTest, MalformedFilesAreRefused) {
  ScratchFile source(".3dd");
  const Bytes good = WriteSmallVolume(source);
  // The separate reader supplies the offsets of the table and the records, so the damage below
  // lands where it is meant to.
  IndependentReader layout;
  ASSERT_TRUE(layout.Parse(good));
  // The replacements below search for "  512", and the cuts count from 512, so the good file must
  // have this header size.
  ASSERT_EQ(layout.headerSize, 512u);
  const uint32_t first = layout.table[0];
  const uint32_t second = layout.table[1];
  // The label count follows the 46 bytes of the section's head.
  const size_t labelCount = 256 + 46;
  const auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  const auto withEntry = [&](int i, uint32_t value) {
    Bytes b = good;
    PutLe32(b, layout.tableOffset + 4 * i, value);
    return b;
  };
  const auto withByte = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const std::string version = "Incompatible file version : 1.32 (current 1.32)\n";
  const auto damaged = [&](const ScratchFile& f, const std::string& reason) {
    return "Damaged 3D File " + f.Path() + " : " + reason;
  };
  const std::string sizes = "X_SIZE, Y_SIZE or Z_SIZE is missing or out of range";
  const std::string header = "the header is cut short or damaged";

  // Files that do not open.
  struct OpenCase {
    const char* name;
    Bytes bytes;
    std::function<std::string(const ScratchFile&)> message;
  };
  // Each case breaks one thing and names the part that is noticed first. Replaced keeps the
  // length, so a changed field does not shift what follows; 60000 slices, for example, would need
  // a table of 240000 bytes.
  const OpenCase openCases[] = {
      {"empty",
       {},
       [](const ScratchFile&) {
         return std::string("Incompatible file version : 0.00 (current 1.32)\n");
       }},
      // A 3D file of this version that is cut short or damaged says so.
      {"cut in the header text", cut(60), [&](const ScratchFile& f) { return damaged(f, header); }},
      {"cut to 100 bytes", cut(100), [&](const ScratchFile& f) { return damaged(f, header); }},
      {"header size past the end", cut(300),
       [&](const ScratchFile& f) { return damaged(f, header); }},
      {"header size not a multiple of 256",
       Replaced(good, "HEADER_SIZE\t  512", "HEADER_SIZE\t  500"),
       [&](const ScratchFile& f) { return damaged(f, header); }},
      {"X_SIZE not a number", Replaced(good, "X_SIZE\t   16", "X_SIZE\t   1x"),
       [&](const ScratchFile& f) { return damaged(f, header); }},
      {"X_SIZE missing", Replaced(good, "X_SIZE\t", "X_SIZF\t"),
       [&](const ScratchFile& f) { return damaged(f, sizes); }},
      {"X_SIZE 0", Replaced(good, "X_SIZE\t   16", "X_SIZE\t    0"),
       [&](const ScratchFile& f) { return damaged(f, sizes); }},
      {"X_SIZE beyond 4096", Replaced(good, "X_SIZE\t   16", "X_SIZE\t 5000"),
       [&](const ScratchFile& f) { return damaged(f, sizes); }},
      {"Y_SIZE 0", Replaced(good, "Y_SIZE\t   12", "Y_SIZE\t    0"),
       [&](const ScratchFile& f) { return damaged(f, sizes); }},
      {"LABEL_POS past the header", Replaced(good, "LABEL_POS\t256", "LABEL_POS\t999"),
       [&](const ScratchFile& f) { return damaged(f, "LABEL_POS lies outside the header"); }},
      {"seventeen labels", withByte(labelCount, 17),
       [&](const ScratchFile& f) {
         return damaged(f,
                        "the label section cannot be read: The label section announces 17 "
                        "labels; it holds at most 16");
       }},
      {"label section of another type",
       Replaced(good, "QUORVANDEEL_LABEL_FILE", "QUORVANDEEL_LABEL_FILX"),
       [&](const ScratchFile& f) {
         return damaged(f,
                        "the label section cannot be read: The label section's file type "
                        "QUORVANDEEL_LABEL_FILX is not QUORVANDEEL_LABEL_FILE");
       }},
      {"cut in the box", cut(512 + 6),
       [&](const ScratchFile& f) { return damaged(f, "the file ends within the box"); }},
      {"cut in the slice table", cut(layout.tableOffset + 10),
       [&](const ScratchFile& f) { return damaged(f, "the slice table is cut short"); }},
      {"Z_SIZE beyond the table", Replaced(good, "Z_SIZE\t    3", "Z_SIZE\t60000"),
       [&](const ScratchFile& f) { return damaged(f, "the slice table is cut short"); }},
  };
  for (const OpenCase& c : openCases) {
    ScratchFile scratch(".3dd");
    scratch.Write(c.bytes);
    ClearBoxes();
    M3ddFile file;
    EXPECT_FALSE(file.OpenRead(MFileName(scratch.CPath()))) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message(scratch)}) << c.name;
    EXPECT_EQ(file.GetStream(), nullptr) << c.name;
    // A refused file leaves the object empty: no stream, no labels, and slice reads that fail.
    EXPECT_EQ(file.GetLabels().slotMask, 0u) << c.name;
    MImage32 image;
    EXPECT_EQ(file.ReadSlice(0, image), FLT_MAX) << c.name;
  }

  // Files that open, with a slice that cannot be read whole.
  struct SliceCase {
    const char* name;
    Bytes bytes;
    uint32_t slice;
    std::function<std::string(const ScratchFile&)> message;
  };
  // The inner function keeps its own copy of i, since it is called long after this one has
  // returned.
  const auto damagedSlice = [](uint32_t i) {
    return [i](const ScratchFile& f) {
      return "Damaged slice " + std::to_string(i) + " in 3D File " + f.Path();
    };
  };
  const auto fixed = [](const std::string& text) {
    return [text](const ScratchFile&) { return text; };
  };
  const size_t firstSegment = first + 4 + 12;
  // The first row that has segments; its count byte is the one raised to 255 below.
  size_t firstRow = 0;
  while (good[first + 4 + firstRow] == 0) ++firstRow;
  // A record may reach only as far as the next one: with entry 1 at first + 1, slice 0 has a
  // single byte left. The byte at second - 1 is the last of the first checksum. With 16 columns, a
  // segment starting at 250 or beyond lies outside the row.
  const SliceCase sliceCases[] = {
      {"record past the end", withEntry(0, uint32_t(good.size()) + 100), 0, damagedSlice(0)},
      {"record in the header", withEntry(0, 100), 0, damagedSlice(0)},
      {"record in the table", withEntry(1, layout.tableOffset + 4), 1, damagedSlice(1)},
      {"records overlapping", withEntry(1, first + 1), 0, damagedSlice(0)},
      {"record cut short", cut(good.size() - 3), 1, damagedSlice(1)},
      {"only a position left", cut(second + 4), 1, damagedSlice(1)},
      {"checksum differs", withByte(second - 1, good[second - 1] ^ 1), 0,
       fixed("Checksum error in uncompressing images")},
      {"segment past the last column", withByte(firstSegment + 1, 250), 0, damagedSlice(0)},
      {"more segments than the record holds", withByte(first + 4 + firstRow, 255), 0,
       damagedSlice(0)},
      {"more rows than the records hold",
       Replaced(Replaced(good, "X_SIZE\t   16", "X_SIZE\t 4096"), "Y_SIZE\t   12", "Y_SIZE\t65535"),
       0, damagedSlice(0)},
      {"slice never written", good, 2, fixed("End of the 3dd file")},
      {"slice beyond Z_SIZE", good, 3, fixed("End of the 3dd file")},
  };
  for (const SliceCase& c : sliceCases) {
    ScratchFile scratch(".3dd");
    scratch.Write(c.bytes);
    ClearBoxes();
    M3ddFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath()))) << c.name;
    MImage32 image;
    // The image starts with one pixel of 7. A failed read must leave both its size and its content
    // alone, so that no half-decoded slice is handed out.
    ASSERT_TRUE(image.Allocate(1, 1));
    image.GetPixels()[0] = 7;
    EXPECT_EQ(file.ReadSlice(c.slice, image), FLT_MAX) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message(scratch)}) << c.name;
    EXPECT_EQ(image.GetRows(), 1) << c.name;
    EXPECT_EQ(image.GetPixels()[0], 7) << c.name;
    EXPECT_EQ(file.GetSliceCount(), 0) << c.name;
  }
}

// --- Labels -----------------------------------------------------------------------------------

TEST_F(ThreeDdFileTest, LabelOutlineAroundTheGlyphs) {
  struct Case {
    const char* name;
    float pixelSize;
    std::vector<int32_t> corners;
  };
  // Glyph units are 120 to a pixel, so the text covers 10.5 to 20.5 by 5.5 to 10.5. The margin is
  // 2 mm / 0.5 = 4 pixels: 10.5 - 4 = 6.5 is cut to 6, and 20.5 + 4 = 24.5 to 24. Without a usable
  // pixel size the margin is 0.
  const Case cases[] = {
      {"margin 4", 0.5f, {6, 1, 24, 1, 24, 14, 6, 14}},
      {"no pixel size, no margin", 0.0f, {10, 5, 20, 5, 20, 10, 10, 10}},
      {"pixel size not a number", NAN, {10, 5, 20, 5, 20, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    MLabelFont label;
    MPolyline* glyph = new MPolyline;
    const int32_t points[6] = {1260, 660, 2460, 900, 1800, 1260};
    ASSERT_TRUE(glyph->SetPoints(points, 3));
    label.textLayer.polylines.AddHead(glyph);
    ASSERT_TRUE(M3ddFile::FrameLabel(label, c.pixelSize));
    ASSERT_EQ(label.frameLayer.polylines.count, 1) << c.name;
    const MPolyline* outline = label.frameLayer.polylines.head;
    EXPECT_EQ(outline->kind, kPolylineClosed);
    EXPECT_EQ(std::vector<int32_t>(outline->points, outline->points + 8), c.corners) << c.name;
    EXPECT_EQ(label.frameLayer.box.minX, c.corners[0]);
    EXPECT_EQ(label.frameLayer.box.maxY, c.corners[5]);
  }
  MLabelFont bare;
  // A label without glyph contours has nothing to frame; that counts as success.
  EXPECT_TRUE(M3ddFile::FrameLabel(bare, 0.5f));
  EXPECT_EQ(bare.frameLayer.polylines.count, 0);
}

TEST_F(ThreeDdFileTest, LabelsTravelWithTheFileAndWidenTheBox) {
  const label_fixtures::FontBesideProgram font(label_fixtures::GlyphFontBytes());
  ASSERT_TRUE(font.IsReady());
  ScratchFile scratch(".3dd");
  {
    M3ddFile file;
    SetSizes(file, 64, 64, 2);
    const uint16_t box[6] = {20, 30, 25, 35, 0, 1};
    std::copy(box, box + 6, file.GetBox());
    MLabelFont& label = file.GetLabel(3);
    label.SetText("A");
    label.startX = 1200;
    label.startY = 1200;
    label.endX = 6000;
    label.endY = 2400;
    label.zTop = 1.0f;
    label.maskNumber = 1;
    label.pixelSize = 0.5f;
    std::snprintf(label.fontFile, sizeof label.fontFile, "%s", font.Name());
    // Filling the record is not enough: the mask tells which slots are in use.
    file.GetLabels().MarkSlotUsed(3);
    ASSERT_TRUE(file.OpenWrite(MFileName(scratch.CPath())));
    const MImage16 grey = GreySlice(64, 64, [](int, int) { return false; });
    ASSERT_TRUE(file.WriteSlice(grey, 1, 0xFFFF, 0.0f, false));
    ASSERT_TRUE(file.WriteSlice(grey, 1, 0xFFFF, 1.0f, false));
    ASSERT_TRUE(file.CloseFile());
  }
  IndependentReader reader;
  ASSERT_TRUE(reader.Parse(scratch.Read()));
  // 114 bytes of an empty section and 4 + 1 + 178 for the label: two blocks of 256.
  EXPECT_EQ(reader.headerSize, std::stoul(reader.fields["LABEL_POS"]) + 512);

  struct Case {
    bool readLabels;
    std::vector<uint16_t> box;
    uint32_t slotMask;
  };
  // The written box is 20 to 30 by 25 to 35. Reading without labels gives it back unchanged, so
  // the widening happens while reading and is not stored in the file.
  const Case cases[] = {
      // 1200 / 120 = 10 .. 6000 / 120 = 50 in x, 10 .. 20 + 10 / 0.5 in y.
      {true, {10, 50, 10, 40, 0, 1}, 1u << 3},
      {false, {20, 30, 25, 35, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    ClearBoxes();
    M3ddFile file;
    // Has to be set before the file is opened, because the labels are read, placed and added to
    // the box during OpenRead.
    file.SetReadLabels(c.readLabels);
    ASSERT_TRUE(file.OpenRead(MFileName(scratch.CPath())));
    EXPECT_EQ(std::vector<uint16_t>(file.GetBox(), file.GetBox() + 6), c.box);
    EXPECT_EQ(file.GetLabels().slotMask, c.slotMask);
    EXPECT_EQ(file.GetLabelPlacement().GetLabelImage() != nullptr, c.readLabels);
    if (c.readLabels) {
      EXPECT_STREQ(file.GetLabel(3).text, "A");
      EXPECT_EQ(file.GetLabel(3).endX, 6000);
      EXPECT_EQ(file.GetLabel(3).zTop, 1.0f);
      const MImage16* raster = file.GetLabelPlacement().GetLabelImage();
      EXPECT_EQ(raster->GetRows(), 64);
      EXPECT_EQ(raster->GetColumns(), 64);
      // The placed glyphs, framed in pixels with the margin 2 / 0.5.
      const MSliceBox glyphs = file.GetLabel(3).textLayer.box;
      ASSERT_FALSE(glyphs.IsEmpty());
      const MPolylineList& frame = file.GetLabel(3).frameLayer.polylines;
      ASSERT_EQ(frame.count, 1);
      // The shape of the glyphs comes from the font, so the corners are worked out from the placed
      // box rather than written as numbers: units / 120 gives pixels, 4 is the margin, and the
      // result is cut to whole pixels.
      const std::vector<int32_t> corners = {
          int32_t(glyphs.minX / 120.0f - 4), int32_t(glyphs.minY / 120.0f - 4),
          int32_t(glyphs.maxX / 120.0f + 4), int32_t(glyphs.maxY / 120.0f + 4)};
      EXPECT_EQ(std::vector<int32_t>(frame.head->points, frame.head->points + 8),
                (std::vector<int32_t>{corners[0], corners[1], corners[2], corners[1], corners[2],
                                      corners[3], corners[0], corners[3]}));
      EXPECT_TRUE(Texts().empty());
    }
  }
}

TEST_F(ThreeDdFileTest, InitLabelsEmptiesASet) {
  MLabelSet labels;
  labels.labels[5].SetText("B");
  labels.labels[5].height = 4.0f;
  labels.MarkSlotUsed(5);
  // Clears the mask and also puts the records back to their defaults: the text goes and the height
  // returns to 10.
  M3ddFile::InitLabels(labels);
  EXPECT_EQ(labels.slotMask, 0u);
  EXPECT_FALSE(labels.labels[5].HasText());
  EXPECT_EQ(labels.labels[5].height, 10.0f);
}

}  // namespace
