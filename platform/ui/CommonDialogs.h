#pragma once
// The desktop's common dialogs: choosing files (CFileDialog) and a colour (CColorDialog),
// each run modally with DoModal → IDOK or IDCANCEL. Under a modal script the script answers
// them (the chosen paths, the chosen colour) instead of the desktop's dialog.
#include <string>
#include <vector>

#include "platform/ui/CDialog.h"

struct POSITION__;
using POSITION = POSITION__*;

// File dialog flags.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
  DWORD Flags = 0;
  const char* lpstrInitialDir = nullptr;  // null: the current directory
  const char* lpstrTitle = nullptr;       // null: "Open" or "Save As"
  DWORD nFilterIndex = 1;                 // 1-based; the filter chosen after the run
};

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  // filter: pairs of description and patterns, each part ended by "|", the list by "||"
  // ("Projects (*.vpj)|*.vpj|All Files (*.*)|*.*||"); several patterns are split by ";".
  // defaultExtension (with or without its dot) is added to a chosen name without one.
  explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                       const char* fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       const char* filter = nullptr, CWnd* parent = nullptr);

  intptr_t DoModal() override;

  // The first chosen file: its path, its name, its extension (without the dot), its name
  // without the extension, and its folder.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Every chosen file (several with OFN_ALLOWMULTISELECT).
  const std::vector<std::string>& GetPathNames() const { return chosen_; }
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& position) const;

  // The filter as wxWidgets' wildcard ("A|*.a;*.b|B|*.c").
  static std::string WildcardOf(const char* filter);

  OPENFILENAME m_ofn;

 private:
  bool open_;
  std::string extension_;
  std::string fileName_;
  std::string filter_;
  std::vector<std::string> chosen_;
};

// Colour dialog flags.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;  // 16 custom colours kept by the caller, or null
  DWORD Flags = 0;
};

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)

 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

  // On IDOK the chosen colour, and the custom colours the user defined, are kept.
  intptr_t DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }

  CHOOSECOLOR m_cc;

 private:
  CWnd* parent_;
};
