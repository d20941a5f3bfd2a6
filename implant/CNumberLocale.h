#pragma once
// CNumberLocale: while one lives, the calling thread formats and reads numbers in the C locale
// (a point as decimal separator), whatever locale the process runs in. The text exports of
// planning geometry are read by other programs that expect that form. When the C locale cannot
// be made the thread's locale stays as it is.
#include <locale.h>

class CNumberLocale {
 public:
  CNumberLocale() : c_(::newlocale(LC_NUMERIC_MASK, "C", locale_t(0))) {
    if (c_ != locale_t(0)) previous_ = ::uselocale(c_);
  }
  ~CNumberLocale() {
    if (c_ == locale_t(0)) return;
    ::uselocale(previous_);
    ::freelocale(c_);
  }
  CNumberLocale(const CNumberLocale&) = delete;
  CNumberLocale& operator=(const CNumberLocale&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = locale_t(0);
};
