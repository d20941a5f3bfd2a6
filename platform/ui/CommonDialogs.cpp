/*
 * Runs a file or colour choice and keeps the result in the dialog object for the caller to read
 * afterwards. DoModal takes one of two paths: with a modal script active it fills a ModalRun and
 * copies the answer back, otherwise it builds the wxWidgets dialog, or cancels when there are no
 * windows. Both file paths end in one loop that completes missing extensions and fills chosen_,
 * from which the Get methods cut their parts. The settings in m_ofn and m_cc are read while
 * DoModal runs, so they must be set before it.
 */
#include "platform/ui/CommonDialogs.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>

#include <filesystem>

#include "platform/ui/ModalScript.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

namespace {

// Without a usable parent, the application's top window owns the dialog, but only while it is
// shown; otherwise the dialog gets no owner.
wxWindow* ParentWx(CWnd* parent) {
  if (wxWindow* wx = vx::ui::WxOf(HwndOf(parent))) return wx;
  if (wxTheApp != nullptr) {
    wxWindow* main = wxTheApp->GetTopWindow();
    if (main != nullptr && main->IsShown()) return main;
  }
  return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : open_(openFileDialog != FALSE),
      extension_(defaultExtension != nullptr ? defaultExtension : ""),
      fileName_(fileName != nullptr ? fileName : ""),
      filter_(filter != nullptr ? filter : "") {
  m_pParentWnd = parent;
  m_ofn.Flags = flags;
  // Stored without its dot because DoModal puts one in front itself: ".vpj" and "vpj" both end up
  // as "vpj".
  if (!extension_.empty() && extension_[0] == '.') extension_.erase(0, 1);
}

// Cuts the closing bars, since wxWidgets wants bars only between parts. "A|*.a||" first becomes
// "A|*.a|" in the loop, then "A|*.a". A null filter gives an empty string, for which DoModal uses
// the wxWidgets default.
std::string CFileDialog::WildcardOf(const char* filter) {
  std::string text = filter != nullptr ? filter : "";
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "||") == 0) text.pop_back();
  if (!text.empty() && text.back() == '|') text.pop_back();
  return text;
}

intptr_t CFileDialog::DoModal() {
  // Cleared first, so that after a cancelled run the getters return empty strings instead of the
  // files of an earlier run.
  chosen_.clear();
  const std::string title = m_ofn.lpstrTitle != nullptr ? m_ofn.lpstrTitle
                            : open_                     ? "Open"
                                                        : "Save As";
  std::vector<std::string> paths;
  if (vx::ui::ModalScript::Active()) {
    vx::ui::ModalRun run;
    run.kind = vx::ui::ModalRun::Kind::kFileDialog;
    run.text = title;
    run.style = m_ofn.Flags;
    if (vx::ui::ModalScript::Run(run) && !run.answered)
      vx::ui::ReportUnscriptedModal("the file dialog \"" + title + "\" was left unanswered");
    // An IDOK without paths counts as a cancel, so IDOK always leaves at least one entry in
    // chosen_.
    if (!run.answered || run.result != IDOK || run.paths.empty()) return IDCANCEL;
    paths = run.paths;
  } else {
    if (!vx::ui::HasWindows()) return IDCANCEL;
    long style = open_ ? wxFD_OPEN : wxFD_SAVE;
    if (open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
    if (open_ && (m_ofn.Flags & OFN_ALLOWMULTISELECT)) style |= wxFD_MULTIPLE;
    if (!open_ && (m_ofn.Flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
    const std::string wildcard = WildcardOf(filter_.c_str());
    wxFileDialog dialog(
        ParentWx(m_pParentWnd), vx::ui::ToWx(title.c_str()),
        vx::ui::PathToWx(m_ofn.lpstrInitialDir != nullptr ? m_ofn.lpstrInitialDir : ""),
        vx::ui::PathToWx(fileName_.c_str()),
        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr)
                         : vx::ui::ToWx(wildcard.c_str()),
        style);
    // The filter index is 1-based here and 0-based in wxWidgets, so 2 selects entry 1 and is
    // turned back into 2 after the run. With 0 the dialog keeps its own first choice.
    if (m_ofn.nFilterIndex >= 1) dialog.SetFilterIndex(int(m_ofn.nFilterIndex) - 1);
    if (dialog.ShowModal() != wxID_OK) return IDCANCEL;
    m_ofn.nFilterIndex = DWORD(dialog.GetFilterIndex() + 1);
    wxArrayString chosen;
    // A wxFileDialog opened for several files gives its result through GetPaths only; GetPath is
    // for single choice.
    if (style & wxFD_MULTIPLE) {
      dialog.GetPaths(chosen);
    } else {
      chosen.Add(dialog.GetPath());
    }
    for (const wxString& path : chosen) paths.push_back(vx::ui::PathFromWx(path));
  }
  for (std::string& path : paths) {
    // A name without an extension takes the default one.
    if (!extension_.empty() && !std::filesystem::path(path).has_extension())
      path += "." + extension_;
    chosen_.push_back(path);
  }
  return IDOK;
}

CString CFileDialog::GetPathName() const {
  return chosen_.empty() ? CString() : CString(chosen_.front().c_str());
}

CString CFileDialog::GetFileName() const {
  if (chosen_.empty()) return CString();
  return CString(std::filesystem::path(chosen_.front()).filename().string().c_str());
}

CString CFileDialog::GetFileExt() const {
  if (chosen_.empty()) return CString();
  const std::string ext = std::filesystem::path(chosen_.front()).extension().string();
  // extension() includes the dot, so the pointer moves one character on: ".txt" gives "txt". The
  // empty case is handled apart because there is no dot to skip.
  return CString(ext.empty() ? "" : ext.c_str() + 1);
}

CString CFileDialog::GetFileTitle() const {
  if (chosen_.empty()) return CString();
  return CString(std::filesystem::path(chosen_.front()).stem().string().c_str());
}

CString CFileDialog::GetFolderPath() const {
  if (chosen_.empty()) return CString();
  return CString(std::filesystem::path(chosen_.front()).parent_path().string().c_str());
}

POSITION CFileDialog::GetStartPosition() const {
  // A POSITION is no real pointer but the index plus one, so that null can mean the end.
  return chosen_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
  // With two files the position goes from 1 to 2 to null. A null position wraps to a huge index
  // here, and the test below catches it before chosen_ is read.
  const size_t index = size_t(reinterpret_cast<uintptr_t>(position)) - 1;
  if (position == nullptr || index >= chosen_.size()) {
    position = nullptr;
    return CString();
  }
  position =
      index + 1 < chosen_.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
  return CString(chosen_[index].c_str());
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : parent_(parent) {
  m_cc.rgbResult = initial;
  m_cc.Flags = flags;
}

intptr_t CColorDialog::DoModal() {
  // Without CC_RGBINIT the dialog starts from black, whatever colour the constructor was given.
  // That colour still stays in rgbResult if the user cancels.
  const COLORREF start = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0);
  if (vx::ui::ModalScript::Active()) {
    vx::ui::ModalRun run;
    run.kind = vx::ui::ModalRun::Kind::kColorDialog;
    run.text = "Color";
    run.style = m_cc.Flags;
    run.colour = start;
    if (vx::ui::ModalScript::Run(run) && !run.answered)
      vx::ui::ReportUnscriptedModal("the colour dialog was left unanswered");
    if (!run.answered || run.result != IDOK) return IDCANCEL;
    m_cc.rgbResult = run.colour;
    return IDOK;
  }
  if (!vx::ui::HasWindows()) return IDCANCEL;
  wxColourData data;
  data.SetChooseFull((m_cc.Flags & CC_FULLOPEN) != 0);
  data.SetColour(wxColour(GetRValue(start), GetGValue(start), GetBValue(start)));
  if (m_cc.lpCustColors != nullptr)
    for (int k = 0; k < 16; ++k) {
      const COLORREF c = m_cc.lpCustColors[k];
      data.SetCustomColour(k, wxColour(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  wxColourDialog dialog(ParentWx(parent_), &data);
  if (dialog.ShowModal() != wxID_OK) return IDCANCEL;
  const wxColourData& result = dialog.GetColourData();
  const wxColour chosen = result.GetColour();
  m_cc.rgbResult = RGB(chosen.Red(), chosen.Green(), chosen.Blue());
  if (m_cc.lpCustColors != nullptr)
    for (int k = 0; k < 16; ++k) {
      const wxColour c = result.GetCustomColour(k);
      // Slots without a valid colour leave the caller's entry as it was.
      if (c.IsOk()) m_cc.lpCustColors[k] = RGB(c.Red(), c.Green(), c.Blue());
    }
  return IDOK;
}
