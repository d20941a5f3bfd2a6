/*
 * Holds the logic of the support wizard's pages: a list of input and output rows, the choice of
 * formats and the support values. FileNext checks the rows and formats, writes them into the
 * caller's parameter set and then reads the saved values for the chosen output format. Load turns
 * that set into millimetres for the page, and Finish checks the edited values and puts them back.
 * The set is held by reference, so it must outlive the wizard. Settings are kept in a separate
 * section per output format, which makes params_.outputType decide what is read and written.
 */
#include "rapid/MPyloWizard.h"

#include <filesystem>

#include "foundation/MessageBoxes.h"
#include "rapid/MConversionRequest.h"
#include "rapid/PlainFileName.h"
#include "rapid/RowSelection.h"
#include "rapid/SettingsKeys.h"
#include "slices/SliceUnits.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTypesSection = "Pylo";

// One format as the wizard offers it: its list entry, file extension, display name and two
// settings sections, one for the last used values and one for the defaults.
struct Format {
  const char* entry;
  const char* extension;
  const char* name;
  const char* section;
  const char* defaults;
};

// A row's position is the index that InputType and OutputType store, so moving rows changes what
// saved settings mean. The last row has no name or sections because it serves as an input filter
// and is no output format.
constexpr Format kFormats[MPyloWizard::kInputFormats] = {
    {"Common Layer Interface Files (*.CLI)", ".cli", "Common Layer Interface Files (CLI)",
     "Pylo-CLI", "Pylo-CLI Defaults"},
    {"3D Systems Layer Interface Files (*.SLI)", ".sli", "3D Systems Layer Interface Files (SLI)",
     "Pylo-SLI", "Pylo-SLI Defaults"},
    {"3D Systems Layer Contour Files (*.SLC)", ".slc", "3D Systems Layer Contour Files (SLC)",
     "Pylo-SLC", "Pylo-SLC Defaults"},
    {"Stratasys Layer Interface Files (*.SSL)", ".ssl", "Stratasys Layer Interface Files (SSL)",
     "Pylo-SSL", "Pylo-SSL Defaults"},
    {"Fockele & Schwartze Files (*.F&S)", ".f&s", "Fockele & Schwartze Files (F&S)", "Pylo-FS",
     "Pylo-FS Defaults"},
    {"All Files (*.*)", ".*", nullptr, nullptr, nullptr},
};

const Format* FormatOf(uint32_t index) {
  return index < MPyloWizard::kInputFormats ? &kFormats[index] : nullptr;
}

void WarnNotWritten(const std::string& file) {
  WarningBox("The settings could not be written to %s.", file.c_str());
}

}  // namespace

const char* MPyloWizard::FormatEntry(uint32_t index) {
  const Format* format = FormatOf(index);
  return format ? format->entry : nullptr;
}

const char* MPyloWizard::InputExtension(uint32_t index) {
  const Format* format = FormatOf(index);
  return format ? format->extension : nullptr;
}

const char* MPyloWizard::FormatName(uint32_t outputIndex) {
  // The output limit is tested before the table is used, so the "All Files" row gives "Unknown"
  // and not its null name.
  const Format* format = outputIndex < kOutputFormats ? FormatOf(outputIndex) : nullptr;
  return format ? format->name : "Unknown";
}

const char* MPyloWizard::SettingsSection(uint32_t outputIndex) {
  return outputIndex < kOutputFormats ? kFormats[outputIndex].section : nullptr;
}

const char* MPyloWizard::DefaultsSection(uint32_t outputIndex) {
  return outputIndex < kOutputFormats ? kFormats[outputIndex].defaults : nullptr;
}

MPyloWizard::MPyloWizard(MPyloParams& params, std::string settingsFile)
    : params_(params), settingsFile_(std::move(settingsFile)) {}

void MPyloWizard::LoadTypes() {
  // The upper bound is the last valid row, and a saved index beyond it leaves the current one.
  settings_keys::ReadInteger(settingsFile_.c_str(), kTypesSection, "InputType", params_.inputType,
                             0, kInputFormats - 1);
  settings_keys::ReadInteger(settingsFile_.c_str(), kTypesSection, "OutputType",
                             params_.outputType, 0, kOutputFormats - 1);
}

bool MPyloWizard::SaveTypes() const {
  // Both keys are tried even if the first fails, and the user gets one warning for the two.
  bool ok = settings_keys::WriteInteger(settingsFile_.c_str(), kTypesSection, "InputType",
                                        params_.inputType);
  ok = settings_keys::WriteInteger(settingsFile_.c_str(), kTypesSection, "OutputType",
                                   params_.outputType) &&
       ok;
  if (!ok) WarnNotWritten(settingsFile_);
  return ok;
}

void MPyloWizard::ReadSettings() {
  // The section follows params_.outputType, so the type has to be set before this call.
  const char* section = SettingsSection(params_.outputType);
  if (section != nullptr) params_.ReadSettings(settingsFile_.c_str(), section);
}

bool MPyloWizard::WriteSettings() const {
  const char* section = SettingsSection(params_.outputType);
  // Without a section there is nothing to save, which counts as success.
  if (section == nullptr) return true;
  if (params_.WriteSettings(settingsFile_.c_str(), section)) return true;
  WarnNotWritten(settingsFile_);
  return false;
}

void MPyloWizard::AddFile(const char* directory, const char* name) {
  const MFileName file(name);
  // The "s_" in front makes the proposed output name differ from the input's. The input path is
  // normalised here, and the name stays a proposal that FileNext checks.
  rows_.push_back({std::string("s_") + file.GetName(),
                   (fs::path(directory) / name).lexically_normal().string()});
}

bool MPyloWizard::RemoveRows(std::vector<int> selected) {
  if (selected.empty()) {
    WarningBox("%s", "Please select a file from the conversion list to delete.");
    return false;
  }
  EraseSelectedRows(rows_, std::move(selected));
  return true;
}

// The checks work on a local list of outputs, so a refusal leaves params_ untouched. They run from
// the plain ones to the comparisons between rows.
bool MPyloWizard::FileNext(uint32_t inputFormat, uint32_t outputFormat) {
  if (rows_.empty()) {
    WarningBox("%s", "Please select some files and add them to the conversion list.");
    return false;
  }
  // "All Files" can be used to look for files, but the parameters need a definite input format.
  if (inputFormat >= kAllFiles) {
    WarningBox("%s", "Please choose the layer format of the input files.");
    return false;
  }
  if (outputFormat >= kOutputFormats) {
    WarningBox("%s", "Please choose an output format.");
    return false;
  }
  if (!outputDirectory_.CheckUsable()) return false;
  std::vector<std::string> outputs;
  for (const Row& row : rows_) {
    if (!IsPlainFileName(row.output)) {
      WarningBox("'%s' is no usable output file name.", row.output.c_str());
      return false;
    }
    outputs.push_back(outputDirectory_.File(row.output));
  }
  const std::string extension = MConversionRequest::Extension(int32_t(outputFormat));
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Comparing with earlier rows covers each pair once, and the warning names the later row. With
    // three rows the pairs are 1-0, 2-0 and 2-1.
    for (size_t j = 0; j < i; ++j) {
      if (outputs[j] == outputs[i]) {
        WarningBox("The output file name '%s' is given twice.", rows_[i].output.c_str());
        return false;
      }
    }
    for (const Row& row : rows_) {
      // The outputs carry no added extension yet, so it is appended for the comparison: "/d/s_a"
      // with ".cli" clashes with an input "/d/s_a.cli". Each output is held against the inputs of
      // all rows, not just its own.
      if (fs::path(row.input).lexically_normal().string() == outputs[i] + extension) {
        WarningBox("The output file '%s' would overwrite an input file.",
                   (outputs[i] + extension).c_str());
        return false;
      }
    }
  }
  // Cleared first, so that pressing Next again replaces the pairs instead of adding to them. Both
  // lists are filled together and stay index for index.
  params_.inputNames.clear();
  params_.outputNames.clear();
  for (size_t i = 0; i < rows_.size(); ++i) {
    params_.inputNames.emplace_back(rows_[i].input.c_str());
    params_.outputNames.emplace_back(outputs[i].c_str());
  }
  params_.inputType = inputFormat;
  params_.outputType = static_cast<uint8_t>(outputFormat);
  // Must follow the assignment of outputType, which picks the section. It also means that each
  // successful Next replaces the support values with the saved ones, where keys exist.
  ReadSettings();
  return true;
}

MPyloWizard::Fields MPyloWizard::EnabledFields(uint32_t outputIndex) {
  Fields fields;
  // An index that is no output format leaves just the straight layers field enabled.
  if (outputIndex >= kOutputFormats) {
    fields.straightLayers = true;
  } else if (outputIndex == kSsl) {
    // SSL uses one grid spacing and the connection length; the other formats take two spacings and
    // the perforation fields instead.
    fields.xHatch = fields.connectionLength = true;
  } else {
    fields.xHatch = fields.yHatch = true;
    fields.perforationLength = fields.perforationAngle = fields.perforatedBorders = true;
    fields.straightLayers = true;
  }
  return fields;
}

MPyloWizard::Values MPyloWizard::Load() const {
  Values values;
  // Lengths are kept in 1/10000 mm, so the default spacing of 40000 shows as 4 mm.
  values.xHatch = float(ToMillimetres(float(params_.hatchSpacingX)));
  values.yHatch = float(ToMillimetres(float(params_.hatchSpacingY)));
  values.straightLayers = params_.numberStraightLayers;
  values.perforationLength = float(ToMillimetres(float(params_.perforationLength)));
  values.perforationAngle = params_.perforationAngle;
  values.perforatedBorders = params_.perforateBorders != 0;
  values.supportAngle = params_.supportAngle;
  values.baseHeight = float(ToMillimetres(float(params_.supportHeight)));
  values.fullHeight = params_.endHeight == kFullHeight;
  // kFullHeight is a marker and not a length to show, so the base height stands in. If the user
  // then turns full height off without raising the value, Finish refuses it because the two are
  // equal.
  values.endHeight =
      values.fullHeight ? values.baseHeight : float(ToMillimetres(float(params_.endHeight)));
  values.xyOffset = float(ToMillimetres(float(params_.xyOffset)));
  values.connectionLength = float(ToMillimetres(float(params_.supConnectLen)));
  return values;
}

void MPyloWizard::RestoreDefaults() {
  // The defaults come from the settings file, not from the constructor. A key missing there keeps
  // its present value.
  const char* section = DefaultsSection(params_.outputType);
  if (section != nullptr) params_.ReadSettings(settingsFile_.c_str(), section);
}

bool MPyloWizard::Finish(const Values& values) {
  // Written as a negation so that a value that is not a number is refused too. Equal heights are
  // refused: a base of 6 mm needs an end above 6 mm.
  if (!values.fullHeight && !(values.endHeight > values.baseHeight)) {
    WarningBox("Please enter an ending height greater than %.4f", double(values.baseHeight));
    return false;
  }
  // Working on a copy keeps params_ as it was when the check below refuses. The copy also carries
  // over what the page does not edit, such as the file names and types.
  MPyloParams filled = params_;
  filled.numberStraightLayers = values.straightLayers;
  filled.perforationAngle = values.perforationAngle;
  filled.perforateBorders = values.perforatedBorders ? 1 : 0;
  filled.perforationLength = FromMillimetres(values.perforationLength);
  filled.supportAngle = values.supportAngle;
  filled.supportHeight = FromMillimetres(values.baseHeight);
  filled.endHeight = values.fullHeight ? kFullHeight : FromMillimetres(values.endHeight);
  filled.hatchSpacingX = FromMillimetres(values.xHatch);
  filled.hatchSpacingY = FromMillimetres(values.yHatch);
  filled.xyOffset = FromMillimetres(values.xyOffset);
  filled.supConnectLen = FromMillimetres(values.connectionLength);
  MString why;
  // Checked after the conversion, so the whole units count and not the typed millimetres. Both
  // spacings and both angles are tested for every output format, so even a disabled field must
  // keep the valid value it got from Load.
  if (!filled.Usable(&why)) {
    WarningBox("These support parameters cannot be used: %s.", why.c_str());
    return false;
  }
  params_ = std::move(filled);
  return true;
}
