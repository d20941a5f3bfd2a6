#pragma once
// MPyloWizard: the support wizard's state and rules without its windows. The wizard fills a
// support parameter set (MPyloParams, not owned) on two pages: the file page (input layer
// files, their output names, the output directory, the input and output formats) and the
// parameter page (the support values of the chosen output format). The settings file keeps the
// formats chosen last (section "Pylo": "InputType", "OutputType") and the support values of
// each output format ("Pylo-CLI" ... "Pylo-FS", defaults in the same names with " Defaults").
//
// While the wizard runs, the set's outputType is the output format index (0 CLI, 1 SLI, 2 SLC,
// 3 SSL, 4 F&S); the batch list turns it into the layer-file type code when it builds the job.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "rapid/MOutputDirectory.h"
#include "rapid/MPyloParams.h"

class MPyloWizard {
 public:
  // Input formats 0 to 5 (5 is "All Files (*.*)"), output formats 0 to 4.
  static constexpr uint32_t kInputFormats = 6;
  static constexpr uint32_t kOutputFormats = 5;
  static constexpr uint32_t kAllFiles = 5;
  static constexpr uint32_t kSsl = 3;
  static constexpr int32_t kFullHeight = INT32_MAX;

  // The entries of the format lists ("Common Layer Interface Files (*.CLI)" ...), the extension
  // of an input format (".cli" ... ".*"), the format name of the parameter page ("Common Layer
  // Interface Files (CLI)" ..., "Unknown" for an index outside 0 to 4) and the settings sections
  // of an output format; null for an index outside the lists.
  static const char* FormatEntry(uint32_t index);
  static const char* InputExtension(uint32_t index);
  static const char* FormatName(uint32_t outputIndex);
  static const char* SettingsSection(uint32_t outputIndex);
  static const char* DefaultsSection(uint32_t outputIndex);

  // One row of the file page's list: the output name (a file name without directory and
  // extension, editable) and the input file.
  struct Row {
    std::string output;
    std::string input;
  };

  // Which fields of the parameter page can be edited for an output format.
  struct Fields {
    bool xHatch = false, yHatch = false;
    bool perforationLength = false, perforationAngle = false, perforatedBorders = false;
    bool connectionLength = false, straightLayers = false;
  };

  // The parameter page's values: lengths in mm, angles in degrees.
  struct Values {
    float xHatch = 0, yHatch = 0;
    uint16_t straightLayers = 0;
    float perforationLength = 0, perforationAngle = 0;
    bool perforatedBorders = false;
    float supportAngle = 0, baseHeight = 0;
    bool fullHeight = true;
    float endHeight = 0;
    float xyOffset = 0, connectionLength = 0;
    bool operator==(const Values&) const = default;
  };

  MPyloWizard(MPyloParams& params, std::string settingsFile);

  // "InputType" (0 to 5) and "OutputType" (0 to 4) of section "Pylo" into the set; a missing
  // key, or one that is no number or outside its range, leaves its field as it was.
  void LoadTypes();
  // Writes both back → false, with a warning naming the settings file, when a key could not be
  // written.
  bool SaveTypes() const;
  // The support keys of the set's output format from its section (nothing for another index).
  void ReadSettings();
  // Writes them → false, with a warning naming the settings file, when a key could not be
  // written (nothing is written for another index, which gives true).
  bool WriteSettings() const;

  // --- File page -----------------------------------------------------------------------------

  MOutputDirectory& OutputDirectory() { return outputDirectory_; }

  // Appends a row for file `name` of `directory`: output name "s_" and the name without its
  // extension.
  void AddFile(const char* directory, const char* name);
  // Removes the rows `selected` (indices, any order; others ignored) → false, with the warning
  // "Please select a file from the conversion list to delete.", when none is given.
  bool RemoveRows(std::vector<int> selected);
  std::vector<Row>& Rows() { return rows_; }

  // The file page's Next with the two format indices → false, with a warning, when the list is
  // empty ("Please select some files and add them to the conversion list."), the input format
  // is "All Files" or the output format is none, an output name is empty or no plain file name,
  // the output directory is not a directory that exists, or an output equals an input or
  // another output. Otherwise the set's names are the rows' (each output the output directory
  // with its name, no extension), its formats the two indices, and ReadSettings has run.
  bool FileNext(uint32_t inputFormat, uint32_t outputFormat);

  // --- Parameter page ------------------------------------------------------------------------

  static Fields EnabledFields(uint32_t outputIndex);
  // The set's values as the page shows them (full height: the end height shows the base height).
  Values Load() const;
  // The defaults section of the set's output format into the set (nothing for another index).
  void RestoreDefaults();
  // The page's Finish → false, with a warning, when the end height is chosen and not above the
  // base height ("Please enter an ending height greater than %.4f"), or when the values are not
  // usable for support generation (MPyloParams::Usable's reason); the set then keeps its
  // values. Otherwise the values go into the set.
  bool Finish(const Values& values);

 private:
  MPyloParams& params_;
  std::string settingsFile_;
  MOutputDirectory outputDirectory_;
  std::vector<Row> rows_;
};
