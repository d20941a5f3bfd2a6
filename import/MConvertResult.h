#pragma once
// MConvertResult: what a conversion of an import-tree entry came to. Converted; declined, when
// the user answered No to a question of the conversion (nothing was written and there is
// nothing to report); or failed, with the reason as a sentence for the user's message.
#include "foundation/MString.h"

class MConvertResult {
 public:
  enum class Outcome { kConverted, kDeclined, kFailed };

  static MConvertResult Converted() { return MConvertResult(Outcome::kConverted); }
  static MConvertResult Declined() { return MConvertResult(Outcome::kDeclined); }
  // `reason` is plain text, never a format.
  static MConvertResult Failed(const char* reason) {
    MConvertResult result(Outcome::kFailed);
    result.reason_ = reason;
    return result;
  }
  static MConvertResult Failed(const MString& reason) { return Failed(reason.c_str()); }

  Outcome GetOutcome() const { return outcome_; }
  // The failure's reason; empty unless failed.
  const MString& GetReason() const { return reason_; }
  // True only when converted: a declined or failed entry converted nothing.
  explicit operator bool() const { return outcome_ == Outcome::kConverted; }

 private:
  explicit MConvertResult(Outcome outcome) : outcome_(outcome) {}

  Outcome outcome_;
  MString reason_;
};
