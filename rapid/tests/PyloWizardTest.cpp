// The support wizard's rules without its windows: the formats kept in the settings file, the
// file page's rows and Next, the parameter page's fields and Finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MessageBoxService.h"
#include "rapid/MPyloWizard.h"
#include "surface/tests/TestFiles.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

class PyloWizardTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    std::filesystem::create_directories(scratch_.File("out"));
  }
  std::string Ini() const { return scratch_.File("quorvand.ini"); }
  void Write(const std::string& text) { ASSERT_TRUE(test_files::WriteAll(Ini(), text)); }
  std::string LastBox() const { return sink_.Boxes().empty() ? "" : sink_.Boxes().back().text; }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
  MPyloParams params_;
  MPyloWizard wizard_{params_, Ini()};
};

TEST_F(PyloWizardTest, TypesOutsideTheirListsKeepTheFieldAndTheSettingsReadBack) {
  struct Case {
    const char* text;
    uint32_t input;
    uint8_t output;
  };
  const Case cases[] = {
      {"[Pylo]\nInputType=2\nOutputType=3\n", 2, 3},
      // "OutputType=9" names no format: the set keeps CLI.
      {"[Pylo]\nInputType=5\nOutputType=9\n", 5, 0},
      {"[Pylo]\nInputType=6\nOutputType=-1\n", 0, 0},
      {"[Pylo]\nInputType=x\n", 0, 0},
  };
  for (const Case& c : cases) {
    Write(c.text);
    MPyloParams params;
    MPyloWizard wizard(params, Ini());
    wizard.LoadTypes();
    EXPECT_EQ(params.inputType, c.input) << c.text;
    EXPECT_EQ(params.outputType, c.output) << c.text;
  }

  // The support values of the chosen format go to its section and read back.
  params_.outputType = 2;
  params_.perforationLength = 34000;
  params_.perforateBorders = 1;
  ASSERT_TRUE(wizard_.WriteSettings());
  ASSERT_TRUE(wizard_.SaveTypes());
  MPyloParams read;
  read.ReadSettings(Ini().c_str(), "Pylo-SLC");
  EXPECT_EQ(read.perforationLength, 34000);
  EXPECT_EQ(read.perforateBorders, 1);
  MPyloWizard again(read, Ini());
  again.LoadTypes();
  EXPECT_EQ(read.outputType, 2);
  // An output index that names no format writes no section.
  params_.outputType = 7;
  EXPECT_TRUE(wizard_.WriteSettings());
  EXPECT_EQ(MPyloWizard::FormatName(7), std::string("Unknown"));
}

TEST_F(PyloWizardTest, FileNextFillsTheNamesOfTheRows) {
  const std::string out = scratch_.File("out");
  MOutputDirectory& directory = wizard_.OutputDirectory();
  directory.Start((out + "/none").c_str());  // no such directory: the home directory
  EXPECT_EQ(directory.Path(), std::getenv("HOME"));
  directory.Start(out.c_str());
  directory.FollowTree("/data/parts");
  EXPECT_EQ(directory.Path(), "/data/parts");
  directory.Choose(out.c_str());
  directory.FollowTree("/elsewhere");
  EXPECT_EQ(directory.Path(), out);

  wizard_.AddFile("/data/parts", "part.cli");
  wizard_.AddFile("/data/parts", "lid.cli");
  ASSERT_EQ(wizard_.Rows().size(), 2u);
  EXPECT_EQ(wizard_.Rows()[0].output, "s_part");
  EXPECT_EQ(wizard_.Rows()[0].input, "/data/parts/part.cli");
  wizard_.Rows()[1].output = "cover";  // renamed in the list

  Write("[Pylo-SLI]\nXHatch=25000\n");
  ASSERT_TRUE(wizard_.FileNext(1, 1)) << LastBox();
  ASSERT_EQ(params_.outputNames.size(), 2u);
  EXPECT_STREQ(params_.outputNames[0].GetPath(), (out + "/s_part").c_str());
  EXPECT_STREQ(params_.outputNames[1].GetPath(), (out + "/cover").c_str());
  EXPECT_STREQ(params_.inputNames[1].GetPath(), "/data/parts/lid.cli");
  EXPECT_EQ(params_.inputType, 1u);
  EXPECT_EQ(params_.outputType, 1);
  EXPECT_EQ(params_.hatchSpacingX, 25000);  // the SLI section was read

  EXPECT_FALSE(wizard_.RemoveRows({}));
  EXPECT_EQ(LastBox(), "Please select a file from the conversion list to delete.");
  EXPECT_TRUE(wizard_.RemoveRows({1, 0}));
  EXPECT_TRUE(wizard_.Rows().empty());
}

TEST_F(PyloWizardTest, FileNextRefusesWhatCannotBeWritten) {
  const std::string out = scratch_.File("out");
  struct Case {
    const char* what;
    std::string directory;
    std::vector<std::string> outputs;  // the rows' output names; none: an empty list
    uint32_t input, output;
    std::string message;
  };
  const Case cases[] = {
      {"empty list", out, {}, 0, 0,
       "Please select some files and add them to the conversion list."},
      {"all files", out, {"a"}, 5, 0, "Please choose the layer format of the input files."},
      {"no output format", out, {"a"}, 0, 5, "Please choose an output format."},
      {"no directory", "", {"a"}, 0, 0, "Please choose an output directory."},
      {"missing directory", out + "/none", {"a"}, 0, 0,
       "The output directory '" + out + "/none' does not exist. Please choose another one."},
      {"empty name", out, {""}, 0, 0, "'' is no usable output file name."},
      {"path in the name", out, {"../x"}, 0, 0, "'../x' is no usable output file name."},
      {"equal outputs", out, {"a", "a"}, 0, 0, "The output file name 'a' is given twice."},
      {"output over its input", out, {"in"}, 0, 0,
       "The output file '" + out + "/in.cli' would overwrite an input file."},
  };
  for (const Case& c : cases) {
    MPyloParams params;
    MPyloWizard wizard(params, Ini());
    wizard.OutputDirectory().Choose(c.directory.c_str());
    for (const std::string& name : c.outputs) {
      wizard.AddFile(out.c_str(), "in.cli");
      wizard.Rows().back().output = name;
    }
    EXPECT_FALSE(wizard.FileNext(c.input, c.output)) << c.what;
    EXPECT_EQ(LastBox(), c.message) << c.what;
    EXPECT_TRUE(params.outputNames.empty()) << c.what;
  }
}

TEST_F(PyloWizardTest, FieldsFollowTheOutputFormat) {
  using Fields = MPyloWizard::Fields;
  const Fields layer = MPyloWizard::EnabledFields(0);
  EXPECT_TRUE(layer.yHatch && layer.perforationLength && layer.perforatedBorders);
  EXPECT_FALSE(layer.connectionLength);
  const Fields ssl = MPyloWizard::EnabledFields(3);
  EXPECT_TRUE(ssl.xHatch && ssl.connectionLength);
  EXPECT_FALSE(ssl.yHatch || ssl.perforationAngle || ssl.straightLayers);
  const Fields unknown = MPyloWizard::EnabledFields(5);
  EXPECT_FALSE(unknown.xHatch || unknown.perforationLength || unknown.connectionLength);
  EXPECT_TRUE(unknown.straightLayers);
}

TEST_F(PyloWizardTest, FinishChecksTheEndHeightAndTheUsableValues) {
  MPyloWizard::Values values = wizard_.Load();
  EXPECT_TRUE(values.fullHeight);
  EXPECT_FLOAT_EQ(values.endHeight, 6.0f);  // full height shows the base height
  EXPECT_FLOAT_EQ(values.xHatch, 4.0f);

  values.fullHeight = false;
  values.endHeight = 6.0f;
  EXPECT_FALSE(wizard_.Finish(values));
  EXPECT_EQ(LastBox(), "Please enter an ending height greater than 6.0000");
  EXPECT_EQ(params_.endHeight, INT32_MAX);

  values.endHeight = 12.5f;
  values.supportAngle = 95.0f;
  EXPECT_FALSE(wizard_.Finish(values));
  EXPECT_NE(LastBox().find("SupportAngle"), std::string::npos) << LastBox();
  values.supportAngle = 30.0f;
  values.xHatch = 0.0f;
  EXPECT_FALSE(wizard_.Finish(values));
  EXPECT_NE(LastBox().find("XHatch"), std::string::npos) << LastBox();
  EXPECT_EQ(params_.hatchSpacingX, 40000);

  values.xHatch = 2.5f;
  values.perforatedBorders = true;
  ASSERT_TRUE(wizard_.Finish(values));
  EXPECT_EQ(params_.endHeight, 125000);
  EXPECT_EQ(params_.hatchSpacingX, 25000);
  EXPECT_EQ(params_.perforateBorders, 1);
  EXPECT_EQ(wizard_.Load().endHeight, 12.5f);

  // With full height the end-height check is skipped.
  values.fullHeight = true;
  values.endHeight = 0.0f;
  ASSERT_TRUE(wizard_.Finish(values));
  EXPECT_EQ(params_.endHeight, INT32_MAX);
}

TEST_F(PyloWizardTest, RestoreDefaultsReadsTheFormatsDefaultsSection) {
  Write("[Pylo-FS Defaults]\nSupportAngle=45\n[Pylo-CLI Defaults]\nSupportAngle=50\n");
  params_.outputType = 4;
  wizard_.RestoreDefaults();
  EXPECT_FLOAT_EQ(params_.supportAngle, 45.0f);
  params_.outputType = 6;
  wizard_.RestoreDefaults();
  EXPECT_FLOAT_EQ(params_.supportAngle, 45.0f);
}

}  // namespace
