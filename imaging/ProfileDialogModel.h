#pragma once
// ProfileDialogModel: the state and rules of the "Profile" dialog without its window: the grey
// values along the profile line, the current mask's thresholds and colour, the Auto Scale
// switch, and the layout of the plot (Plot), which the dialog only draws.
//
// Hints in (OnHint; the dialog's own and classes other than MUpdateInfo are dropped):
//  - code 14: the hint's document; sub-code 0 copies the profile of slot 0 (IVImageProfile:
//    its samples, smallest and largest value), any other sub-code drops it;
//  - code 7: the thresholds and colour of the current mask of the table in slot 0;
//  - code 4: the thresholds of slots 0 and 1 (previewed, applied or restored);
//  - code 8 naming the dialog's document: the profile and the document are dropped.
// After each, the thresholds are at most 4095 (→ true: the plot is drawn again).
// Close sends code 14 sub-code 2 (the dialog as sender, its document): the document removes
// the profile lines.
#include <cstdint>
#include <vector>

#include "objects/MColor.h"

class MHintDocument;
class MUpdateBase;

class ProfileDialogModel {
 public:
  static constexpr uint16_t kLargestValue = 4095;

  struct Point {
    int32_t x = 0;
    int32_t y = 0;
  };
  struct Label {
    uint32_t value = 0;
    int32_t y = 0;  // the tick's row; the text's baseline is 5 below it
  };
  // The plot in client coordinates for a graph frame and a text height.
  struct Plot {
    bool noData = true;     // "No Data" centred in the frame, nothing else
    bool drawn = false;     // false: the frame too small for a plot
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the plot rectangle P
    uint32_t lo = 0, hi = 0;
    uint32_t step = 0;      // the value labels' step
    std::vector<int32_t> sampleTicks;  // x of every 50th sample
    std::vector<Label> labels;         // the step's multiples that fit, then lo and hi
    std::vector<Point> profile;        // one point per sample
    int32_t thresholdLowY = 0, thresholdHighY = 0;
  };

  // `dialog` is the address by which the dialog names itself as a sender (never null).
  explicit ProfileDialogModel(const void* dialog) : dialog_(dialog) {}

  bool OnHint(MUpdateBase& hint);
  // The profile shown: its grey values and their smallest and largest inside the image (as
  // IVImageProfile gives them; smallest above largest when no sample lies inside).
  void SetProfile(std::vector<uint16_t> samples, uint16_t smallest, uint16_t largest);
  void DropProfile();
  void ToggleAutoScale() { autoScale_ = !autoScale_; }
  void Close();

  // The plot for the graph frame (left, top, right, bottom) and the height of the text "0".
  // The value range is [smallest, largest] with Auto Scale and [0, 4095] without, and [0, 4095]
  // too when the profile has no value inside the image (its smallest above its largest).
  Plot Layout(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t textHeight) const;
  // The labels' step: the first of 5, 10, 20, 25, 50, 100, 150, 200, 250, 300, 400, 500, 1000
  // with n / step at most `fit`, else 4096.
  static uint32_t LabelStep(uint32_t n, int32_t fit);

  bool HasData() const { return hasData_ && !samples_.empty(); }
  bool GetAutoScale() const { return autoScale_; }
  uint16_t GetThresholdLow() const { return thresholdLow_; }
  uint16_t GetThresholdHigh() const { return thresholdHigh_; }
  const MColor& GetThresholdColour() const { return thresholdColour_; }
  MHintDocument* GetDocument() const { return document_; }
  const std::vector<uint16_t>& GetSamples() const { return samples_; }

 private:
  const void* dialog_;
  bool hasData_ = false;
  std::vector<uint16_t> samples_;
  uint16_t rangeLow_ = 0;
  uint16_t rangeHigh_ = 0;
  uint16_t thresholdLow_ = 0;
  uint16_t thresholdHigh_ = 0;
  MColor thresholdColour_;
  MHintDocument* document_ = nullptr;
  bool autoScale_ = true;
};
