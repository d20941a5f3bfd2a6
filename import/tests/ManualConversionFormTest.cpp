// The manual conversion's values: the checks against the file, the template round trip, the
// reader it fills and the default template of the next run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ReaderTestSupport.h"
#include "foundation/MString.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/MRawReaders.h"
#include "import/MTemplateSettings.h"
#include "import/ManualConversionForm.h"
#include "platform/MessageBoxStyles.h"

namespace {

using Field = ManualConversionForm::Field;
using import_test::Bytes;
using import_test::ScratchDirectory;

// A form of 512 x 512 "Unsigned Short", ten images, over a file of `bytes` bytes.
struct SizedForm {
  explicit SizedForm(const ScratchDirectory& dir, size_t bytes)
      : form(dir.File("program").c_str()) {
    std::filesystem::create_directories(dir.File("program"));
    form.Start(dir.Write("series.raw", Bytes(bytes, 0)).c_str(), false);
    form.pixelTypeIndex = 3;
    form.imagesPerFile = 10;
  }
  ManualConversionForm form;
};

TEST(ManualConversionForm, FileSizeMustHoldEveryImage) {
  ScratchDirectory dir;
  for (size_t bytes : {size_t(5242879), size_t(5242880)}) {
    SizedForm sized(dir, bytes);
    ManualConversionForm::Problem problem;
    EXPECT_EQ(sized.form.Validate(&problem), bytes == 5242880) << bytes;
    if (bytes == 5242879) {
      EXPECT_STREQ(problem.message.c_str(),
                   "The calculated file size (out of the given parameters) is larger than the "
                   "real file size.");
      EXPECT_EQ(problem.icon, MB_ICONSTOP);
      EXPECT_EQ(problem.field, Field::kHorizontalSize);
    }
  }
  // Headers count: a file header and one inter-image header per gap between images.
  SizedForm sized(dir, 5242880 + 100 + 9 * 8);
  sized.form.headerSize = 100;
  sized.form.interHeaderSize = 8;
  EXPECT_TRUE(sized.form.Validate(nullptr));
  sized.form.headerSize = 101;
  EXPECT_FALSE(sized.form.Validate(nullptr));
  // A file that cannot be opened holds nothing.
  sized.form.chosenFile = dir.File("missing.raw").c_str();
  sized.form.headerSize = 0;
  EXPECT_FALSE(sized.form.Validate(nullptr));
}

TEST(ManualConversionForm, EachCheckNamesItsFieldAndMessage) {
  ScratchDirectory dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*change)(ManualConversionForm&, float nan, float inf);
    Field field;
    const char* message;  // null: only the field is compared
  };
  const Case cases[] = {
      {"LLP", [](ManualConversionForm& f, float, float) { f.orientation = "LLP"; },
       Field::kOrientation, "Please provide a correct orientation string."},
      {"digit", [](ManualConversionForm& f, float, float) { f.orientation = "R1P"; },
       Field::kOrientation, "Please provide a correct orientation string."},
      {"short", [](ManualConversionForm& f, float, float) { f.orientation = "RB"; },
       Field::kOrientation, nullptr},
      {"one letter off", [](ManualConversionForm& f, float, float) { f.orientation = "RBX"; },
       Field::kOrientation, nullptr},
      {"scale 0", [](ManualConversionForm& f, float, float) { f.scaleValue = 0; },
       Field::kScaleValue, "Please specify a scale factor value other than 0(zero)."},
      {"scale inf", [](ManualConversionForm& f, float, float i) { f.scaleValue = i; },
       Field::kScaleValue, nullptr},
      {"distance 0", [](ManualConversionForm& f, float, float) { f.sliceDistance = 0; },
       Field::kSliceDistance, "Please specify a slice distance value other than 0(zero)."},
      {"distance < 0", [](ManualConversionForm& f, float, float) { f.sliceDistance = -1; },
       Field::kSliceDistance, nullptr},
      {"pixel 0", [](ManualConversionForm& f, float, float) { f.pixelSize = 0; }, Field::kPixelSize,
       "Please specify a pixel size value other than 0(zero)."},
      {"pixel nan", [](ManualConversionForm& f, float n, float) { f.pixelSize = n; },
       Field::kPixelSize, nullptr},
      {"tilt 90", [](ManualConversionForm& f, float, float) { f.gantryTilt = 90; },
       Field::kGantryTilt, nullptr},
      {"tilt nan", [](ManualConversionForm& f, float n, float) { f.gantryTilt = n; },
       Field::kGantryTilt, nullptr},
      {"width 0", [](ManualConversionForm& f, float, float) { f.horizontalSize = 0; },
       Field::kHorizontalSize, "Please specify a horizontal image size other than 0(zero)."},
      {"width -512", [](ManualConversionForm& f, float, float) { f.horizontalSize = -512; },
       Field::kHorizontalSize, nullptr},
      {"height 0", [](ManualConversionForm& f, float, float) { f.verticalSize = 0; },
       Field::kVerticalSize, "Please specify a vertical image size other than 0(zero)."},
      {"images 0", [](ManualConversionForm& f, float, float) { f.imagesPerFile = 0; },
       Field::kImagesPerFile, "Please specify a number of images other than 0(zero)."},
      {"images 65001", [](ManualConversionForm& f, float, float) { f.imagesPerFile = 65001; },
       Field::kImagesPerFile, nullptr},
      {"header < 0", [](ManualConversionForm& f, float, float) { f.headerSize = -1; },
       Field::kHeaderSize, nullptr},
      {"inter < 0", [](ManualConversionForm& f, float, float) { f.interHeaderSize = -8; },
       Field::kInterHeaderSize, nullptr},
      {"add 70000", [](ManualConversionForm& f, float, float) { f.addValue = 70000; },
       Field::kAddValue, nullptr},
      // 4 bytes x 32768 x 32768 is 4 GiB: in 32 bits the size wrapped to 0 and passed.
      {"4 GiB image",
       [](ManualConversionForm& f, float, float) {
         f.pixelTypeIndex = 6;
         f.horizontalSize = 32768;
         f.verticalSize = 32768;
         f.imagesPerFile = 4;
       },
       Field::kHorizontalSize, nullptr},
  };
  for (const Case& c : cases) {
    SizedForm sized(dir, 5242880);
    ASSERT_TRUE(sized.form.Validate(nullptr));
    c.change(sized.form, nan, inf);
    ManualConversionForm::Problem problem;
    EXPECT_FALSE(sized.form.Validate(&problem)) << c.what;
    EXPECT_EQ(problem.field, c.field) << c.what;
    EXPECT_GT(problem.message.GetLength(), 0) << c.what;
    if (c.message != nullptr) {
      EXPECT_STREQ(problem.message.c_str(), c.message) << c.what;
    }
  }
}

TEST(ManualConversionForm, TemplateRoundTripKeepsUnknownCodes) {
  ScratchDirectory dir;
  ManualConversionForm form(dir.File("").c_str());
  MReaderTemplate source;
  source.imageWidth = 320;
  source.imageHeight = 200;
  source.numImages = 3;
  source.headerSize = 64;
  source.interHeaderSize = 16;
  source.pixelType = "F";
  source.swapType = 0;
  source.addValue = 1000;
  source.scaleValue = 2.5f;
  source.tablePosition = -12.5f;
  source.sliceDistance = 2.0f;
  source.pixelSize = 0.75f;
  source.gantryTilt = 15.0f;
  source.compression = 2;
  source.orientation = "LAT";
  source.patient = "Doe";
  source.institute = "North";
  form.SetFromTemplate(source);
  EXPECT_EQ(form.pixelTypeIndex, 6);
  EXPECT_EQ(form.swapIndex, 0);
  EXPECT_TRUE(form.ScaleApplies());
  EXPECT_TRUE(form.InterHeaderApplies());
  MReaderTemplate back;
  form.GetToTemplate(back);
  EXPECT_EQ(back.imageWidth, 320);
  EXPECT_EQ(back.imageHeight, 200);
  EXPECT_EQ(back.numImages, 3);
  EXPECT_EQ(back.headerSize, 64);
  EXPECT_EQ(back.interHeaderSize, 16);
  EXPECT_STREQ(back.pixelType.c_str(), "F");
  EXPECT_EQ(back.swapType, 0);
  EXPECT_EQ(back.addValue, 1000);
  EXPECT_FLOAT_EQ(back.scaleValue, 2.5f);
  EXPECT_FLOAT_EQ(back.tablePosition, -12.5f);
  EXPECT_EQ(back.compression, 2);
  EXPECT_STREQ(back.orientation.c_str(), "LAT");
  EXPECT_STREQ(back.patient.c_str(), "Doe");
  // A swap type or pixel code the lists do not hold leaves the choice as it was.
  source.swapType = 3;
  source.pixelType = "RM8";
  form.SetFromTemplate(source);
  EXPECT_EQ(form.swapIndex, 0);
  EXPECT_EQ(form.pixelTypeIndex, 6);
  form.pixelTypeIndex = 0;
  EXPECT_FALSE(form.ScaleApplies());
}

TEST(ManualConversionForm, FillsTheReaderFromEachFileAndAdvances) {
  ScratchDirectory dir;
  ManualConversionForm form(dir.File("").c_str());
  // Two files of three 4 x 2 unsigned-byte images each, behind a 10-byte header.
  Bytes bytes(10 + 3 * 8);
  for (size_t i = 10; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
  const std::string first = dir.Write("a.raw", bytes);
  const std::string shortFile = dir.Write("b.raw", Bytes(bytes.begin(), bytes.end() - 1));
  form.Start(first.c_str(), true);
  form.horizontalSize = 4;
  form.verticalSize = 2;
  form.imagesPerFile = 3;
  form.headerSize = 10;
  form.pixelTypeIndex = 1;
  form.compression = 1;
  form.firstTablePosition = 5.0f;
  form.sliceDistance = 2.0f;
  MReaderMultiImage reader;
  uint16_t compression = 9;
  ASSERT_TRUE(form.FillMultiImageReader(reader, compression, first.c_str(), nullptr));
  EXPECT_EQ(compression, 1);
  uint16_t width = 0, images = 0;
  uint8_t swap = 0;
  float position = 0;
  EXPECT_TRUE(reader.GetFields().GetField(MReaderMultiImage::kWidth)->GetUShort(width));
  EXPECT_TRUE(reader.GetFields().GetField(MReaderMultiImage::kImages)->GetUShort(images));
  EXPECT_TRUE(reader.GetFields().GetField(MReaderMultiImage::kSwap)->GetUByte(swap));
  EXPECT_TRUE(reader.GetFields().GetField(MReaderMultiImage::kTablePosition)->GetFloat(position));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(images, 3);
  EXPECT_EQ(swap, 7);
  EXPECT_FLOAT_EQ(position, 5.0f);
  // The second file starts after the three images of the first (5, 7, 9), is checked by its
  // own size, and nothing of the refused fill stays.
  form.AdvanceTablePosition();
  EXPECT_FLOAT_EQ(form.firstTablePosition, 11.0f);
  MReaderMultiImage refused;
  ManualConversionForm::Problem problem;
  EXPECT_FALSE(form.FillMultiImageReader(refused, compression, shortFile.c_str(), &problem));
  EXPECT_EQ(problem.icon, MB_ICONSTOP);
  EXPECT_FALSE(refused.GetFields().GetField(MReaderMultiImage::kWidth)->IsSet());
}

TEST(ManualConversionForm, TemplatesAndTheDefaultLiveInTheProgramDirectory) {
  ScratchDirectory dir;
  const std::string program = dir.File("");
  {
    ManualConversionForm form(program.c_str());
    EXPECT_EQ(std::string(form.templatePath.GetPath()), dir.File("Default.tpl"));
    form.LoadDefaultTemplate();  // no file: the defaults
    EXPECT_EQ(form.horizontalSize, 512);
    EXPECT_EQ(form.pixelTypeIndex, 3);
    EXPECT_EQ(form.swapIndex, 1);
    ASSERT_TRUE(form.SetTemplateName("Head"));
    form.horizontalSize = 256;
    ASSERT_TRUE(form.SaveTemplate(nullptr));
    ASSERT_TRUE(form.SaveDefaultTemplate(nullptr));
    EXPECT_FALSE(form.SetTemplateName("../Head"));
    EXPECT_STREQ(form.TemplateName(), "Head");
  }
  ManualConversionForm next(program.c_str());
  next.LoadDefaultTemplate();
  EXPECT_STREQ(next.TemplateName(), "Head");
  EXPECT_EQ(next.horizontalSize, 256);
  // A default that is not a plain name never leaves the program directory.
  MString bad;
  bad = "../outside";
  ASSERT_TRUE(bad.WriteProfileString(next.SettingsFile().c_str(), "Convert", "DefTemplate"));
  next.LoadDefaultTemplate();
  EXPECT_STREQ(next.TemplateName(), "Head");
  // A default whose file has the extension in capitals is found.
  MReaderTemplate knee;
  knee.imageWidth = 128;
  ASSERT_TRUE(knee.WriteSettings(dir.File("Knee.TPL").c_str()));
  bad = "Knee";
  ASSERT_TRUE(bad.WriteProfileString(next.SettingsFile().c_str(), "Convert", "DefTemplate"));
  next.LoadDefaultTemplate();
  EXPECT_EQ(next.horizontalSize, 128);
  EXPECT_EQ(std::string(next.templatePath.GetPath()), dir.File("Knee.TPL"));
  // Failed writes are reported with their path.
  ManualConversionForm lost(dir.File("missing folder").c_str());
  MString error;
  EXPECT_FALSE(lost.SaveTemplate(&error));
  EXPECT_NE(std::string(error.c_str()).find("missing folder/Default.tpl"), std::string::npos);
  EXPECT_FALSE(lost.SaveDefaultTemplate(&error));
  EXPECT_NE(std::string(error.c_str()).find("quorvand.ini"), std::string::npos);
}

}  // namespace
