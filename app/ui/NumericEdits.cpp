/*
 * Filters the keys typed into numeric edits and converts between their text and numbers. The
 * OnChar handlers judge a key by the mode word or, in the derived classes, by a fixed rule, and
 * pass accepted keys to the plain edit through Default. The writers and readers reach mode and
 * scales only by the private messages, so a control that does not answer leaves the presets of the
 * caller in force. Decimal conversion uses the shared g_separator. The DDX functions choose reader
 * or writer by the direction of the exchange.
 */
#include "app/ui/NumericEdits.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/DataExchange.h"

IMPLEMENT_DYNAMIC(CIntEdit, CEdit)
IMPLEMENT_DYNAMIC(CFloatEdit, CIntEdit)
IMPLEMENT_DYNAMIC(CFixedEdit, CIntEdit)
IMPLEMENT_DYNAMIC(CNoDefEdit, CEdit)

namespace {

constexpr size_t kReadLimit = 50;  // characters of the text a reader looks at
constexpr size_t kHexLimit = 80;   // characters turned to capitals in hexadecimal entry

char g_override = 0;
// The separator of every CIntEdit and of the writers and readers, read when one is made.
char g_separator = '.';

// Numbers are converted in the C locale whatever locale the toolkit set for the program.
locale_t CLocale() {
  // Made once at the first use and kept for the rest of the program.
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

std::string Text(CWnd* edit, size_t limit) {
  CString text;
  edit->GetWindowText(text);
  std::string s = text.GetString();
  if (s.size() > limit) s.resize(limit);
  return s;
}

// C's atol on 32-bit longs: a leading number, clamped to the 32-bit range.
int32_t ParseLong(const std::string& text) {
  // strtoll itself saturates on overflow, so even a very long number reaches the clamp:
  // "99999999999" gives 2147483647.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// Stops at the first character that is no hex digit; "1F" gives 1 * 16 + 15 = 31. Beyond eight
// digits the unsigned value wraps and the last eight remain.
uint32_t ParseHex(const std::string& text) {
  uint32_t value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    value = value * 16 + uint32_t(digit);
  }
  return value;
}

// Only the first separator becomes a point. With ',' as separator "1,5" is parsed as 1.5.
double ParseDecimal(std::string text) {
  const size_t at = text.find(g_separator);
  if (at != std::string::npos) text[at] = '.';
  return strtod_l(text.c_str(), nullptr, CLocale());
}

std::string FormatDecimal(double value, int decimals) {
  // The largest double has 309 digits before the point, which leaves room for a sign and 88
  // decimals; snprintf cuts anything longer.
  char buffer[400];
  // uselocale switches the calling thread only, and the previous locale is put back right after
  // the formatting.
  locale_t previous = uselocale(CLocale());
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
  uselocale(previous);
  std::string text = buffer;
  const size_t at = text.find('.');
  if (at != std::string::npos) text[at] = g_separator;
  return text;
}

uint32_t ModeOf(CWnd* edit) {
  uint32_t mode = 0;
  edit->SendMessage(kIntEditGetMode, 0, LPARAM(&mode));
  return mode;
}

// Replaces the low byte, which holds the entry bits, and keeps the Enter and all-keys flags above
// it: 0x10004 set to integer entry becomes 0x10001.
void SetEntry(CWnd* edit, uint32_t entry) {
  const uint32_t mode = (ModeOf(edit) & ~0xFFu) | entry;
  edit->SendMessage(kIntEditSetMode, 0, LPARAM(&mode));
}

}  // namespace

// Falls back to the point when the locale cannot be made or has no radix character.
char UserDecimalSeparator() {
  if (g_override != 0) return g_override;
  locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
  if (user == locale_t(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, user);
  const char separator = radix != nullptr && radix[0] != '\0' ? radix[0] : '.';
  freelocale(user);
  return separator;
}

void OverrideDecimalSeparator(char separator) { g_override = separator; }

// CIntEdit.

BEGIN_MESSAGE_MAP(CIntEdit, CEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_MESSAGE(kIntEditGetMode, OnGetMode)
ON_MESSAGE(kIntEditSetMode, OnSetMode)
ON_MESSAGE(kIntEditGetFloatScale, OnGetFloatScale)
ON_MESSAGE(kIntEditSetFloatScale, OnSetFloatScale)
ON_MESSAGE(kIntEditGetDoubleScale, OnGetDoubleScale)
ON_MESSAGE(kIntEditSetDoubleScale, OnSetDoubleScale)
END_MESSAGE_MAP()

CIntEdit::CIntEdit() : CIntEdit(kEntryInteger) {}

// Every construction, also of a derived edit, refreshes the shared separator, and edits that exist
// already then use the new one.
CIntEdit::CIntEdit(uint32_t mode) : mode_(mode) { g_separator = UserDecimalSeparator(); }

bool CIntEdit::AcceptsNumberKey(UINT key, char separator) {
  if (key == VK_BACK || (key >= '0' && key <= '9')) return true;
  // Separator 0 refuses every non-digit but the minus sign. The cast keeps a separator above 127
  // from being sign-extended into a value no key has.
  if (key != '-' && (separator == 0 || key != UINT(static_cast<unsigned char>(separator))))
    return false;
  int start = 0, end = 0;
  GetSel(start, end);
  const std::string text = Text(this, SIZE_MAX);
  // The character may not stand outside the selection that the key replaces.
  const char wanted = key == '-' ? '-' : separator;
  // In "1.5" a second '.' is refused with the caret at the end, but accepted while the old '.' is
  // selected, because the key then replaces it.
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] == wanted && (int(k) < start || int(k) >= end)) return false;
  return key != '-' || start == 0;
}

void CIntEdit::OnChar(UINT key, UINT, UINT) {
  // OnKeyDown has already told the parent about this Enter; dropping the character keeps it out of
  // the text and avoids the beep.
  if ((mode_ & kEditAllKeys) && key == VK_RETURN) return;
  bool accepted = true;
  if (mode_ & kEntryInteger) {
    accepted = AcceptsNumberKey(key, 0);
  } else if (mode_ & kEntryDecimal) {
    accepted = AcceptsNumberKey(key, g_separator);
  } else if (mode_ & kEntryHex) {
    accepted = key == VK_BACK || std::isxdigit(int(key)) != 0;
  }
  if (!accepted) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  // The edit inserts the character here, so the capitals below can only be made afterwards.
  Default();
  // Repeats the priority of the tests above: hexadecimal counts only without an integer or decimal
  // bit. The window is checked again because handling the key may have ended it.
  if (!(mode_ & (kEntryInteger | kEntryDecimal)) && (mode_ & kEntryHex) && IsWindow()) {
    int start = 0, end = 0;
    GetSel(start, end);
    std::string text = Text(this, SIZE_MAX);
    for (size_t k = 0; k < text.size() && k < kHexLimit; ++k)
      text[k] = char(std::toupper(static_cast<unsigned char>(text[k])));
    // Setting the text resets the selection, which is why it was read before and is put back
    // after.
    SetWindowText(text.c_str());
    SetSel(start, end);
  }
}

void CIntEdit::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_RETURN && (mode_ & (kEditEnterNotifies | kEditAllKeys))) {
    // When both flags are set, the special notification wins over EN_CHANGE.
    const UINT code = (mode_ & kEditEnterNotifies) ? kEditEnterCode : EN_CHANGE;
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(uint32_t(GetDlgCtrlID()), code), LPARAM(m_hWnd));
    return;
  }
  Default();
}

UINT CIntEdit::OnGetDlgCode() {
  // Keeps a dialog from taking Enter for its default button before OnKeyDown sees it.
  if (mode_ & kEditAllKeys) return DLGC_WANTALLKEYS;
  return UINT(Default());
}

LRESULT CIntEdit::OnGetMode(WPARAM, LPARAM variable) {
  *reinterpret_cast<uint32_t*>(variable) = mode_;
  return 0;
}

LRESULT CIntEdit::OnSetMode(WPARAM, LPARAM variable) {
  mode_ = *reinterpret_cast<const uint32_t*>(variable);
  return 0;
}

LRESULT CIntEdit::OnGetFloatScale(WPARAM, LPARAM variable) {
  *reinterpret_cast<float*>(variable) = floatScale_;
  return 0;
}

LRESULT CIntEdit::OnSetFloatScale(WPARAM, LPARAM variable) {
  floatScale_ = *reinterpret_cast<const float*>(variable);
  return 0;
}

LRESULT CIntEdit::OnGetDoubleScale(WPARAM, LPARAM variable) {
  *reinterpret_cast<double*>(variable) = doubleScale_;
  return 0;
}

LRESULT CIntEdit::OnSetDoubleScale(WPARAM, LPARAM variable) {
  doubleScale_ = *reinterpret_cast<const double*>(variable);
  return 0;
}

// CFloatEdit, CFixedEdit and CNoDefEdit: their maps lead to the plain edit's.

BEGIN_MESSAGE_MAP(CFloatEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

CFloatEdit::CFloatEdit() : CIntEdit(kEntryDecimal), separator_(UserDecimalSeparator()) {}

// Judges by the separator stored at construction; the mode word is not consulted.
void CFloatEdit::OnChar(UINT key, UINT, UINT) {
  if (!AcceptsNumberKey(key, separator_)) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  Default();
}

BEGIN_MESSAGE_MAP(CFixedEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CFixedEdit::OnChar(UINT key, UINT, UINT) {
  if (AcceptsNumberKey(key, 0)) Default();
}

BEGIN_MESSAGE_MAP(CNoDefEdit, CEdit)
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT CNoDefEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

// Writers and readers.

void SetEditInt(CWnd* edit, int32_t value) {
  char text[16];
  // Hexadecimal entry stays as it is and shows the two's-complement pattern: -1 becomes
  // "FFFFFFFF".
  if (ModeOf(edit) & kEntryHex) {
    std::snprintf(text, sizeof text, "%X", uint32_t(value));
  } else {
    SetEntry(edit, kEntryInteger);
    std::snprintf(text, sizeof text, "%d", value);
  }
  edit->SetWindowText(text);
}

void SetEditUInt(CWnd* edit, uint32_t value) {
  char text[16];
  if (ModeOf(edit) & kEntryHex) {
    std::snprintf(text, sizeof text, "%X", value);
  } else {
    SetEntry(edit, kEntryInteger);
    std::snprintf(text, sizeof text, "%u", value);
  }
  edit->SetWindowText(text);
}

// The preset scale of 1 stays when the control gives none. Value 0.5 with scale 100 and one
// decimal shows "50.0".
void SetEditFloat(CWnd* edit, float value, int decimals) {
  SetEntry(edit, kEntryDecimal);
  float scale = 1.0f;
  edit->SendMessage(kIntEditGetFloatScale, 0, LPARAM(&scale));
  edit->SetWindowText(FormatDecimal(double(value * scale), decimals).c_str());
}

void SetEditDouble(CWnd* edit, double value, int decimals) {
  SetEntry(edit, kEntryDecimal);
  double scale = 1.0;
  edit->SendMessage(kIntEditGetDoubleScale, 0, LPARAM(&scale));
  edit->SetWindowText(FormatDecimal(value * scale, decimals).c_str());
}

BOOL GetEditInt(CWnd* edit, int32_t& value) {
  const std::string text = Text(edit, kReadLimit);
  // The hexadecimal branch undoes SetEditInt: "FFFFFFFF" reads back as -1.
  value = (ModeOf(edit) & kEntryHex) ? int32_t(ParseHex(text)) : ParseLong(text);
  return TRUE;
}

BOOL GetEditUInt(CWnd* edit, uint32_t& value) {
  int32_t read = 0;
  GetEditInt(edit, read);
  value = uint32_t(read);  // a minus sign gives the two's-complement pattern
  return TRUE;
}

BOOL GetEditFloat(CWnd* edit, float& value) {
  float scale = 1.0f;
  edit->SendMessage(kIntEditGetFloatScale, 0, LPARAM(&scale));
  // Dividing reverses the writer's multiplication: "50" with scale 100 gives 0.5.
  value = float(ParseDecimal(Text(edit, kReadLimit))) / scale;
  return TRUE;
}

BOOL GetEditDouble(CWnd* edit, double& value) {
  double scale = 1.0;
  edit->SendMessage(kIntEditGetDoubleScale, 0, LPARAM(&scale));
  value = ParseDecimal(Text(edit, kReadLimit)) / scale;
  return TRUE;
}

namespace {

// The common body of the DDX functions: saving reads the control into the variable, otherwise the
// variable is written to the control. Without a control the value stays untouched.
template <typename T, typename Get, typename Set>
void Exchange(CDataExchange* exchange, int id, T& value, Get get, Set set) {
  HWND control = exchange->PrepareEditCtrl(id);
  CWnd* edit = CWnd::FromHandle(control);
  if (edit == nullptr) return;
  if (exchange->m_bSaveAndValidate) {
    get(edit, value);
  } else {
    set(edit, value);
  }
}

}  // namespace

void DDX_IntEdit(CDataExchange* exchange, int id, int32_t& value) {
  Exchange(exchange, id, value, GetEditInt, SetEditInt);
}

void DDX_UIntEdit(CDataExchange* exchange, int id, uint32_t& value) {
  Exchange(exchange, id, value, GetEditUInt, SetEditUInt);
}

// The lambda carries the decimals, since Exchange calls its writer with the edit and the value
// only.
void DDX_FloatEdit(CDataExchange* exchange, int id, float& value, int decimals) {
  Exchange(exchange, id, value, GetEditFloat,
           [decimals](CWnd* edit, float v) { SetEditFloat(edit, v, decimals); });
}

void DDX_DoubleEdit(CDataExchange* exchange, int id, double& value, int decimals) {
  Exchange(exchange, id, value, GetEditDouble,
           [decimals](CWnd* edit, double v) { SetEditDouble(edit, v, decimals); });
}
