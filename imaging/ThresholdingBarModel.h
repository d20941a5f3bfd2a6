#pragma once
// ThresholdingBarModel: the state and rules of the Thresholding bar without its window. The bar
// shows the range (low, high) of the running threshold operation in its Min and Max edits and
// in its range control, and sends every change as a preview; Apply makes the range the current
// mask's thresholds, Cancel returns to the values the operation started with.
//
// Hints in (OnHint; the bar's own hints are dropped):
//  - MUpdateMouseThreshold (not temporary): the operation starts on the hint's mask: the range
//    becomes the mask's pair 0; a mask never thresholded on a scale whose maximum is below 2000
//    starts at (maximum / 3, 4095) instead, sent at once as a preview. Nothing is pending.
//  - any other mode hint (not temporary): with a change pending, the bar asks kEndQuestion
//    (Yes applies, No cancels: Answer).
//  - code 29 (grey window): the scale's maximum becomes slot 1 (clamped into 0 .. 4095).
//  - code 8 naming the bar's document: the document, the pending change and the saved range
//    are dropped, so nothing of a closed project reaches the next one.
// Hints out (MUpdateBase::Send, the bar as sender, the remembered document): code 4 sub-code 0
// (slot 0 low, slot 1 high) for a preview, 1 for Apply, 2 for Cancel (slot 0 and 1 the saved
// range, slot 2 the mask's saved thresholded flag). Without a document nothing is sent and the
// range is not changed by ApplyValues.
//
// Values are whole numbers of int32: typed text is parsed with saturation (ParseValue), and
// ApplyValues clamps both ends into 0 .. 4095 ("40000" becomes 4095, never a wrapped 16-bit
// number).
#include <cstdint>

#include "imaging/ThresholdScale.h"
#include "objects/MColor.h"

class MHintDocument;
class MUpdateBase;

class ThresholdingBarModel {
 public:
  static constexpr const char* kEndQuestion =
      "This will end the threshold operation. Do you want to apply the current values ?";
  static constexpr int32_t kLargestValue = ThresholdScale::kLargestValue;

  // What a hint asks of the bar's window.
  enum class Reaction {
    kNone,     // nothing to show
    kRefresh,  // the edits, the control's range, values and colour from the model
    kAsk,      // ask kEndQuestion and pass the answer to Answer
  };

  // `bar` is the address by which the bar names itself as a sender (never null).
  explicit ThresholdingBarModel(const void* bar) : bar_(bar) {}

  Reaction OnHint(MUpdateBase& hint);
  // The answer to kEndQuestion: Yes applies the shown range, No cancels; nothing is pending
  // afterwards.
  void Answer(bool apply);

  // A change of the range: with a document, low below 0 becomes 0, high above 4095 becomes
  // 4095, and a low above high becomes high; then the preview is sent and the change is
  // pending. Without a document nothing changes.
  void ApplyValues(int32_t low, int32_t high);
  // A step of the low (or high) spin button from `position` by `delta`: a negative value
  // becomes 0; the other end follows when they cross; then ApplyValues.
  void SpinLow(int32_t position, int32_t delta);
  void SpinHigh(int32_t position, int32_t delta);
  // The edits' texts on loss of focus (ParseValue each), then ApplyValues.
  void TakeTexts(const char* lowText, const char* highText);
  // Apply with values the bar has validated to 0 .. 4095: nothing pending; with a document the
  // range goes out as code 4 sub-code 1 and becomes the shown range.
  void Apply(int32_t low, int32_t high);
  // Cancel: nothing pending; with a document the saved range goes out as code 4 sub-code 2 and
  // becomes the shown range.
  void Cancel();

  // A typed number: optional spaces and sign, digits; a value beyond int32 saturates, text
  // that is no number reads 0.
  static int32_t ParseValue(const char* text);

  int32_t GetLow() const { return low_; }
  int32_t GetHigh() const { return high_; }
  bool IsPending() const { return pending_; }
  MHintDocument* GetDocument() const { return document_; }
  uint16_t GetSavedLow() const { return savedLow_; }
  uint16_t GetSavedHigh() const { return savedHigh_; }
  uint8_t GetSavedThresholded() const { return savedThresholded_; }
  // The scale's maximum (code 29) and the current mask's colour (the tool hint).
  uint16_t GetMaximum() const { return maximum_; }
  const MColor& GetColour() const { return colour_; }

 private:
  void Send(int32_t subCode, int32_t low, int32_t high, bool withFlag);

  const void* bar_;
  bool pending_ = false;
  MHintDocument* document_ = nullptr;
  uint16_t savedLow_ = 0;
  uint16_t savedHigh_ = 0;
  uint8_t savedThresholded_ = 0;
  int32_t low_ = 0;
  int32_t high_ = 0;
  uint16_t maximum_ = kLargestValue;
  MColor colour_;
};
