#pragma once
// Edit controls that restrict what the user types and convert between numbers and text for the
// dialogs' data exchange.
//
// CIntEdit's mode word chooses the entry (tested in this order): 0x1 integer (digits, and a
// minus sign at the start), 0x2 decimal (also the user's decimal separator, once), 0x4
// hexadecimal (digits and A to F, shown in capitals); without one every key passes. A
// refused key beeps (MB_ICONASTERISK). Mode 0x10000 takes every key (Enter sends EN_CHANGE to
// the parent instead of going into the text); mode 0x20000 makes Enter send the notification
// 0x602. Decimal values are shown and read through a scale factor. The private messages below
// let the data exchange read and change the mode and the scales of any control that answers
// them (each returns 0, the lParam points to the caller's variable).
//
// CFloatEdit: decimal entry with its own copy of the separator; CFixedEdit: signed whole
// numbers, other keys dropped silently; neither answers the private messages. CNoDefEdit: a
// plain edit that takes every key, so that Enter, Escape and arrows reach it in a dialog.
#include <cstdint>

#include "platform/ui/CEdit.h"

class CDataExchange;

inline constexpr UINT kIntEditGetMode = WM_USER + 1;         // uint32_t*
inline constexpr UINT kIntEditSetMode = WM_USER + 2;         // const uint32_t*
inline constexpr UINT kIntEditGetFloatScale = WM_USER + 3;   // float*
inline constexpr UINT kIntEditSetFloatScale = WM_USER + 4;   // const float*
inline constexpr UINT kIntEditGetDoubleScale = WM_USER + 5;  // double*
inline constexpr UINT kIntEditSetDoubleScale = WM_USER + 6;  // const double*

inline constexpr uint32_t kEntryInteger = 0x1;
inline constexpr uint32_t kEntryDecimal = 0x2;
inline constexpr uint32_t kEntryHex = 0x4;
inline constexpr uint32_t kEditAllKeys = 0x10000;
inline constexpr uint32_t kEditEnterNotifies = 0x20000;
// The notification that Enter sends in mode kEditEnterNotifies.
inline constexpr UINT kEditEnterCode = 0x602;

// The user's decimal separator (the first character of the locale's radix), as the numeric
// edits read it when they are made; a non-zero override stands in for the locale.
char UserDecimalSeparator();
void OverrideDecimalSeparator(char separator);

class CIntEdit : public CEdit {
  DECLARE_DYNAMIC(CIntEdit)

 public:
  CIntEdit();
  explicit CIntEdit(uint32_t mode);

  uint32_t GetMode() const { return mode_; }
  void SetMode(uint32_t mode) { mode_ = mode; }

 protected:
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  UINT OnGetDlgCode();
  LRESULT OnGetMode(WPARAM, LPARAM variable);
  LRESULT OnSetMode(WPARAM, LPARAM variable);
  LRESULT OnGetFloatScale(WPARAM, LPARAM variable);
  LRESULT OnSetFloatScale(WPARAM, LPARAM variable);
  LRESULT OnGetDoubleScale(WPARAM, LPARAM variable);
  LRESULT OnSetDoubleScale(WPARAM, LPARAM variable);
  DECLARE_MESSAGE_MAP()

  // Whether the key may go into the text under integer or decimal entry (separator 0: none).
  bool AcceptsNumberKey(UINT key, char separator);

 private:
  uint32_t mode_ = kEntryInteger;
  float floatScale_ = 1.0f;
  double doubleScale_ = 1.0;
};

class CFloatEdit : public CIntEdit {
  DECLARE_DYNAMIC(CFloatEdit)

 public:
  CFloatEdit();

 protected:
  void OnChar(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  char separator_;
};

class CFixedEdit : public CIntEdit {
  DECLARE_DYNAMIC(CFixedEdit)

 public:
  CFixedEdit() = default;

 protected:
  void OnChar(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

class CNoDefEdit : public CEdit {
  DECLARE_DYNAMIC(CNoDefEdit)

 public:
  CNoDefEdit() = default;

 protected:
  UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()
};

// Writers and readers of numeric edits (through the private messages and the window text).
// An integer writer makes the entry integer unless the control is in hexadecimal entry; a
// decimal writer makes it decimal and shows value x scale with `decimals` decimals and the
// user's separator. Readers take what the text holds (a leading number; nothing numeric is 0)
// and always succeed.
void SetEditInt(CWnd* edit, int32_t value);
void SetEditUInt(CWnd* edit, uint32_t value);
void SetEditFloat(CWnd* edit, float value, int decimals);
void SetEditDouble(CWnd* edit, double value, int decimals);
BOOL GetEditInt(CWnd* edit, int32_t& value);
BOOL GetEditUInt(CWnd* edit, uint32_t& value);
BOOL GetEditFloat(CWnd* edit, float& value);
BOOL GetEditDouble(CWnd* edit, double& value);

void DDX_IntEdit(CDataExchange* exchange, int id, int32_t& value);
void DDX_UIntEdit(CDataExchange* exchange, int id, uint32_t& value);
void DDX_FloatEdit(CDataExchange* exchange, int id, float& value, int decimals);
void DDX_DoubleEdit(CDataExchange* exchange, int id, double& value, int decimals);
