// The Philips reader on files written from its layout.
#include <gtest/gtest.h>

#include <functional>

#include "import/MReaderPhilips.h"
#include "import/PhilipsConversionOptions.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"

using namespace import_test;
using vx::import::testing::PhilipsFile;

namespace {

PhilipsFile SmallFile(uint8_t type) {
  PhilipsFile file;
  file.scannerType = type;
  file.pixels = Pixels::Pattern(12, 12, 3000);
  if (type != 4 && type != 20)
    file.spans = {{0, 12}, {0, 0}, {3, 5}, {11, 1}, {0, 12}, {2, 0},
                  {1, 10}, {0, 1}, {4, 4}, {0, 12}, {6, 6},  {0, 0}};
  return file;
}

}  // namespace

TEST(PhilipsReader, EveryLayoutGivesEveryFieldAndPixel) {
  for (uint8_t type : {0, 4, 20}) {
    SCOPED_TRACE(int(type));
    const PhilipsFile file = SmallFile(type);
    MemorySource source(file.Write());
    MReaderPhilips reader(&source.file, 1);
    MImageFile header;
    MImage16 image;
    ASSERT_TRUE(ReadAll(reader, image, header)) << Messages(reader);
    EXPECT_TRUE(SamePixels(image, file.Expected()));
    EXPECT_EQ(UShort(header, MImageFile::kXSize), 12);
    EXPECT_EQ(UShort(header, MImageFile::kYSize), 12);
    EXPECT_FLOAT_EQ(Float(header, MImageFile::kSlicePos), -123.4f);
    EXPECT_FLOAT_EQ(Float(header, MImageFile::kGantryTilt), 15.0f);
    EXPECT_FLOAT_EQ(Float(header, MImageFile::kPixelSize), 250.0f / 512.0f);
    EXPECT_EQ(Text(header, MImageFile::kPatientOrientation), "RAT");
    EXPECT_EQ(Text(header, MImageFile::kPatientName), "Jones Mary");
    EXPECT_EQ(Text(header, MImageFile::kInstitute), "Radiology West");
    EXPECT_EQ(Text(header, MImageFile::kId), "CT");
    EXPECT_FALSE(reader.CheckFields());
    EXPECT_EQ(Messages(reader), "");
  }
}

TEST(PhilipsReader, OrientationChecksAndLimitedValues) {
  struct {
    uint8_t side, position, view, entry, sign;
    const char* code;
    const char* message;
  } cases[] = {
      {'L', 'H', 'F', 'H', '-', "RAT", ""},
      {'l', 'H', 'F', 'H', '-', "XXX",
       "Orientation check failed (head mode, bottom view, right).\n"},
      {'R', 'B', 'F', 'F', '+', "XXX", "Orientation check failed (body mode, right).\n"},
      {'L', 'H', 'H', 'F', '+', "XXX", "Orientation check failed (head mode, top view, left).\n"},
      {'R', 'H', 'H', 'F', '+', "LAT", ""},
      {'?', 'X', 'X', 'H', '+', "XXB", ""},
  };
  for (const auto& c : cases) {
    PhilipsFile file = SmallFile(4);
    file.side = c.side, file.position = c.position, file.view = c.view, file.entry = c.entry,
    file.sign = c.sign;
    MemorySource source(file.Write());
    MReaderPhilips reader(&source.file, 1);
    MImageFile header;
    ASSERT_TRUE(reader.ReadHeader(header, nullptr));
    EXPECT_EQ(Text(header, MImageFile::kPatientOrientation), c.code) << c.side << c.position;
    EXPECT_EQ(Messages(reader), c.message);
  }
  EXPECT_EQ(MReaderPhilips::StoredValue(3500 + 1000), 4095);
  EXPECT_EQ(MReaderPhilips::StoredValue(-1500 + 1000), 0);
  EXPECT_EQ(MReaderPhilips::StoredValue(32768), 4095);
  EXPECT_EQ(MReaderPhilips::StoredValue(4094), 4094);

  // A first FD record of 0xFFFF gives an all-zero image.
  PhilipsFile empty = SmallFile(0);
  Bytes bytes = empty.Write();
  bytes.resize(1024);
  bytes.push_back(0xFF), bytes.push_back(0xFF);
  MemorySource source(bytes);
  MReaderPhilips reader(&source.file, 1);
  MImageFile header;
  MImage16 image;
  ASSERT_TRUE(ReadAll(reader, image, header));
  for (uint32_t i = 0; i < image.GetPixelCount(); ++i) ASSERT_EQ(image.GetPixels()[i], 0);
}

TEST(PhilipsReader, CircleRowsOf512And320Columns) {
  EXPECT_EQ(PhilipsFile::CircleRow(0, 512, 512), 44u);
  EXPECT_EQ(PhilipsFile::CircleRow(511, 512, 512), 44u);
  EXPECT_EQ(PhilipsFile::CircleRow(255, 512, 512), 510u);
  EXPECT_EQ(PhilipsFile::CircleRow(131, 320, 320), 312u);
  EXPECT_EQ(PhilipsFile::CircleRow(188, 320, 320), 312u);
  PhilipsFile file;
  file.scannerType = 20;
  file.pixels = Pixels::Pattern(512, 512, 3000);
  MemorySource source(file.Write());
  MReaderPhilips reader(&source.file, 1);
  MImageFile header;
  MImage16 image;
  ASSERT_TRUE(ReadAll(reader, image, header)) << Messages(reader);
  EXPECT_TRUE(SamePixels(image, file.Expected()));
  EXPECT_EQ(image.GetPixels()[233], 0);
  EXPECT_NE(image.GetPixels()[234], 0) << "row 0 starts after 234 zeros";
  EXPECT_EQ(image.GetPixels()[255 * 512], 0);
  EXPECT_NE(image.GetPixels()[255 * 512 + 1], 0) << "row 255 starts after 1 zero";
}

TEST(PhilipsReader, MalformedFilesFail) {
  const Bytes fd = SmallFile(0).Write();
  struct Case {
    const char* name;
    std::function<void(PhilipsFile&, Bytes&)> damage;
    bool headerFails;
    const char* message;
  } cases[] = {
      {"empty", [](PhilipsFile&, Bytes& b) { b.clear(); }, true, ""},
      {"signature", [](PhilipsFile&, Bytes& b) { b[2] = 'X'; }, true, ""},
      {"matrix 0000", [](PhilipsFile& f, Bytes& b) { f.matrix = "0000", b = f.Write(); }, true, ""},
      {"matrix 5000", [](PhilipsFile& f, Bytes& b) { f.matrix = "5000", b = f.Write(); }, true, ""},
      {"denominator 0", [](PhilipsFile& f, Bytes& b) { f.denominator = 0, b = f.Write(); }, true,
       ""},
      {"numerator 0", [](PhilipsFile& f, Bytes& b) { f.numerator = 0, b = f.Write(); }, true, ""},
      {"header cut", [](PhilipsFile&, Bytes& b) { b.resize(400); }, true, ""},
      {"FD row past the rows", [](PhilipsFile&, Bytes& b) { b[1024] = 0, b[1025] = 12; }, false,
       "outside the image"},
      {"FD span past the row", [](PhilipsFile&, Bytes& b) { b[1029] = 13; }, false,
       "passes the end"},
      {"FD first column past the row", [](PhilipsFile&, Bytes& b) { b[1027] = 12; }, false,
       "passes the end"},
      {"FD stream cut", [fd](PhilipsFile&, Bytes& b) { b.resize(fd.size() - 10); }, false,
       "ends before"},
      {"NN cut", [](PhilipsFile& f, Bytes& b) { f.scannerType = 4, b = f.Write(), b.pop_back(); },
       false, "ends before"},
      {"CN cut", [](PhilipsFile& f, Bytes& b) { f.scannerType = 20, b = f.Write(), b.pop_back(); },
       false, "ends before"},
      {"CN scanogram",
       [](PhilipsFile& f, Bytes& b) { f.scannerType = 20, f.imageKind = 'S', b = f.Write(); },
       false, "Cannot read scanographic image."},
      {"CN other kind",
       [](PhilipsFile& f, Bytes& b) { f.scannerType = 20, f.imageKind = 'Q', b = f.Write(); },
       false, "Image type unknown."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhilipsFile file = SmallFile(0);
    Bytes bytes = fd;
    c.damage(file, bytes);
    MemorySource source(bytes);
    MReaderPhilips reader(&source.file, 1);
    MImageFile header;
    MImage16 image;
    const bool headerRead = reader.ReadHeader(header, nullptr);
    EXPECT_EQ(headerRead, !c.headerFails);
    if (headerRead) {
      EXPECT_FALSE(reader.ReadInto(image, header, nullptr, false));
    }
    EXPECT_NE(Messages(reader).find(c.message), std::string::npos) << Messages(reader);
  }
}

TEST(PhilipsReader, CheckFieldsOrder) {
  MMemFile empty;
  MReaderPhilips reader(&empty, 1);
  EXPECT_TRUE(reader.CheckFields());
  EXPECT_EQ(Messages(reader),
            "Header size unknown.\nHorizontal size unknown.\nVertical size unknown.\nSwap type "
            "unknown.\nScanner type unknown.\nValue to add unknown.\nTable position unknown.\n"
            "Pixel size unknown.\nGantry tilt unknown.\nOrientation unknown.\nPatient name "
            "unknown.\nInstitue name unknown.\n");
}

TEST(PhilipsReader, TheChosenMediumSetsTheHeaderLength) {
  // The same image as a disk file (1024-byte header) and as a tape file (8192 bytes).
  const PhilipsFile file = SmallFile(4);
  const Bytes disk = file.Write();
  Bytes tape(disk.begin(), disk.begin() + 1024);
  tape.resize(8192, 0);
  tape.insert(tape.end(), disk.begin() + 1024, disk.end());
  PhilipsConversionOptions options;
  EXPECT_EQ(options.medium, PhilipsConversionOptions::kDisk);
  for (const bool isTape : {false, true}) {
    SCOPED_TRACE(isTape);
    options.medium = isTape ? PhilipsConversionOptions::kTape : PhilipsConversionOptions::kDisk;
    MemorySource source(isTape ? tape : disk);
    // Detection reads every file as a disk file; the answer comes after.
    MReaderPhilips reader(&source.file, 1);
    MImageFile header;
    ASSERT_TRUE(reader.ReadHeader(header, nullptr));
    options.Apply(reader);
    EXPECT_EQ(reader.GetHeaderMode(), isTape ? 0u : 1u);
    uint16_t headerSize = 0;
    EXPECT_TRUE(reader.GetFields().GetField(MReaderPhilips::kHeaderSize)->GetUShort(headerSize));
    EXPECT_EQ(headerSize, isTape ? 8192 : 1024);
    MImage16 image;
    ASSERT_TRUE(image.Allocate(12, 12));
    ASSERT_TRUE(reader.ReadImage(image)) << Messages(reader);
    EXPECT_TRUE(SamePixels(image, file.Expected()));
  }
}
