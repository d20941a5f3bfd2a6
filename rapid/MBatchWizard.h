#pragma once
// MBatchWizard: the conversion wizard's state and rules without its windows. It fills the
// batch list's request (MBatchRequest: inputs, outputs, source masks, kind) and the conversion
// parameters with their settings (MConversionRequest), both not owned, on its input pages:
// - the mask page: masks of the open project (IBatchMaskSource) exported to temporary 3DD
//   files, one row per mask, output names editable;
// - the file page: 3DD files on disk, output names editable.
// After an input page the parameter pages follow (kinds 0 to 5: the RP-format and the
// calculation page; 6 and 7: the STL / VRML page).
//
// The temporary 3DD file of a mask row (in the temporary directory, its name prefixed by the
// mask's name made one plain component) exists from AddMasks until the row is removed, the
// mask page is bypassed or the wizard is cancelled (Discard); after Finish it holds the full
// export and stays as the job's input, which the batch worker reads (the batch list removes it
// after the job, MBatchQueue).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MString.h"
#include "objects/MColor.h"
#include "rapid/IBatchMaskSource.h"
#include "rapid/MBatchRequest.h"
#include "rapid/MConversionRequest.h"
#include "rapid/MMaskBatchEntry.h"
#include "rapid/MOutputDirectory.h"

class MBatchWizard {
 public:
  static constexpr uint32_t kKinds = 8;

  enum class Page { kMasks, kFiles, kFormat, kCalculation, kMesh };

  // The output format list's entry of a kind ("Common Layer Interface Files (*.CLI)" ...
  // "VRML 2.0 (*.WRL)") and the output extension (".cli", ".sli", ".slc", ".ssl", ".f&s",
  // ".igs", ".stl", ".wrl"); null for a kind outside 0 to 7.
  static const char* KindEntry(uint32_t kind);
  static const char* KindExtension(uint32_t kind);
  // The parameter page that follows an input page for `kind`.
  static Page PageAfterInput(uint32_t kind);

  // One mask of the project as the mask page lists it.
  struct MaskChoice {
    uint16_t mask = 0;
    std::string name;
    MColor colour;
    std::string low, high;  // empty without thresholds; high empty from 4095 on
    bool preselected = false;
  };
  // One row of a conversion list.
  struct MaskRow {
    MMaskBatchEntry entry;
    std::string name;  // the mask's name as the list shows it
    MColor colour;
    std::string output;  // editable: a file name without directory and extension
  };
  struct FileRow {
    std::string input;
    std::string output;  // editable: a file name without directory and extension
  };

  // `source` may be null (no open project: the wizard starts at the file page).
  MBatchWizard(MBatchRequest& request, MConversionRequest& conversion, IBatchMaskSource* source);
  // Removes the temporary files of the rows still there unless Finish kept them.
  ~MBatchWizard();
  MBatchWizard(const MBatchWizard&) = delete;
  MBatchWizard& operator=(const MBatchWizard&) = delete;

  // The run's start: the request's kind becomes the one used last ("OutputType" of "LYR").
  void Start();
  bool HasMaskPage() const { return source_ != nullptr; }
  Page FirstPage() const { return HasMaskPage() ? Page::kMasks : Page::kFiles; }

  MOutputDirectory& OutputDirectory() { return outputDirectory_; }
  const MBatchRequest& Request() const { return request_; }
  MConversionRequest& Conversion() { return conversion_; }

  // --- Mask page -----------------------------------------------------------------------------

  // On opening: the title "Mask Batch" when empty.
  void OpenMaskPage();
  // The used masks of the project, in slot order.
  std::vector<MaskChoice> MaskChoices() const;
  // Adds the masks `masks` (slots, in list order) → false, with a warning, when none is given
  // ("Please select a mask from the mask list first."), or when a mask could not be exported
  // ("Could not export mask '%s' to temporary 3DD file '%s'.", stop icon; the later masks are
  // not handled, the failed temporary is removed). A mask that already has a row is skipped
  // with "The '%s' mask is already present in the conversion list." (information).
  bool AddMasks(const std::vector<uint16_t>& masks);
  // Removes the rows `selected` and their temporaries → false, with "Please select a mask from
  // the conversion list to delete.", when none is given.
  bool RemoveMaskRows(std::vector<int> selected);
  std::vector<MaskRow>& MaskRows() { return maskRows_; }
  // "Start from 3DD File": the rows and their temporaries go; Next then leads to the file page.
  void BypassMasks();
  bool MasksBypassed() const { return bypassed_; }
  // The mask page's Next with the chosen kind → false, with a warning, when the list is empty
  // ("Please select a mask first and add it to the conversion list."), for an output name that
  // is empty, no plain file name or given twice, an unusable output directory, or when the
  // parameters cannot be loaded (MConversionRequest::LoadParameters). Otherwise the request
  // holds the rows (outputs with the kind's extension).
  bool MaskNext(uint32_t kind);

  // --- File page -----------------------------------------------------------------------------

  // On opening: the title "File Batch N" when empty (N counts the file pages opened by the
  // program, from 1).
  void OpenFilePage();
  // Adds a row per file (output name: the file's name without extension; the same file may
  // come twice) → false with "Please select a 3DD file first." when none is given.
  bool AddFiles(const std::vector<std::string>& paths);
  bool RemoveFileRows(std::vector<int> selected);
  std::vector<FileRow>& FileRows() { return fileRows_; }
  // The file page's Next: as MaskNext ("Please select a 3DD file first and add it to the
  // conversion list." for an empty list); outputs without extension (the job adds it).
  bool FileNext(uint32_t kind);

  // --- End -----------------------------------------------------------------------------------

  // After the parameter pages: every mask input exported again, now with its images, then the
  // kind and the parameters saved → false, with the reason shown, when an export or the saving
  // failed; the temporaries are then removed (nothing may be queued).
  bool Finish();
  // Cancel, or a job that could not be made: the temporaries of the mask rows are removed.
  void Discard();

 private:
  // The rows' output names checked → false with a warning.
  bool CheckOutputNames(const std::vector<std::string>& names) const;
  // Request and conversion set from the inputs and outputs, then the parameters loaded.
  bool TakeInputs(uint32_t kind, std::vector<int32_t> masks, std::vector<std::string> inputs,
                  std::vector<std::string> outputs);
  void RemoveTemporaries();

  MBatchRequest& request_;
  MConversionRequest& conversion_;
  IBatchMaskSource* source_;
  MOutputDirectory outputDirectory_;
  std::vector<MaskRow> maskRows_;
  std::vector<FileRow> fileRows_;
  bool bypassed_ = false;
  bool finished_ = false;
};
