#pragma once
// GantryTiltModel: the state and rules of the "Gantry Tilt Correction" dialog without its
// window: the tilt now in effect (degrees), the tilt Cancel returns to, and the shown text
// ("%.4f").
//
// Hints in (OnHint; the dialog's own are dropped): code 22 (any sub-code) takes the hint's
// document and the tilt of slot 0 (a tilt that is not finite is ignored); the first tilt after
// the start, or after the document closed, is also the one Cancel returns to. Code 8 naming
// the dialog's document drops the document and that tilt, so Cancel in the next project returns
// to the next project's own tilt.
// Hints out (the dialog as sender, its document): Reverse code 22 sub-code 1 with the reversed
// tilt (float, slot 0), applied at once; OK and Cancel code 22 sub-code 2 with the final tilt.
// Without a document, or before any tilt arrived, nothing is sent.
#include <cfloat>

#include "foundation/MString.h"

class MHintDocument;
class MUpdateBase;

class GantryTiltModel {
 public:
  static constexpr float kNoTilt = FLT_MAX;

  // `dialog` is the address by which the dialog names itself as a sender (never null).
  explicit GantryTiltModel(const void* dialog) : dialog_(dialog) {}

  // → true when the shown text changed (the controls are refreshed).
  bool OnHint(MUpdateBase& hint);
  void Reverse();
  void Ok();
  void Cancel();

  float GetTilt() const { return tilt_; }
  float GetOriginalTilt() const { return originalTilt_; }
  const MString& GetText() const { return text_; }
  MHintDocument* GetDocument() const { return document_; }

 private:
  void Send(int32_t subCode, float tilt) const;
  void ShowTilt();

  const void* dialog_;
  float tilt_ = 0.0f;
  float originalTilt_ = kNoTilt;
  MHintDocument* document_ = nullptr;
  MString text_;
};
