#include "platform/ui/ScreenMessageBoxSink.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/ModalScript.h"
#include "platform/ui/WindowSystem.h"

namespace vx::ui {
namespace {

std::string& CaptionText() {
  static std::string caption;
  return caption;
}

long IconStyle(uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return wxICON_ERROR;
    case MB_ICONQUESTION:
      return wxICON_QUESTION;
    case MB_ICONEXCLAMATION:
      return wxICON_WARNING;
    case MB_ICONINFORMATION:
      return wxICON_INFORMATION;
    default:
      return 0;
  }
}

}  // namespace

int ScreenMessageBoxSink::Show(const char* text, uint32_t style) {
  const std::vector<int> buttons = vx::platform::MessageBoxButtons(style);
  const int defaultAnswer = vx::platform::DefaultMessageBoxAnswer(style);
  ModalRun run;
  run.kind = ModalRun::Kind::kMessageBox;
  run.text = text != nullptr ? text : "";
  run.style = style;
  if (ModalScript::Active()) {
    if (ModalScript::Run(run) && !run.answered)
      ReportUnscriptedModal("the message box \"" + run.text + "\" was left unanswered");
    return run.answered ? run.result : defaultAnswer;
  }
  const char* answer = std::getenv("VEXORA_ANSWER_BOXES");
  if (answer != nullptr && *answer != '\0') {
    std::string line = run.text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "Message box: %s\n", line.c_str());
    return defaultAnswer;
  }

  // Two or three buttons of the box become the dialog's OK/Cancel or Yes/No/Cancel buttons,
  // labelled with the box's own buttons.
  long wxStyle = IconStyle(style) | wxCENTRE;
  std::vector<int> answers;  // the box's answer for wx's OK, Cancel, Yes, No
  const bool threeButtons = buttons.size() == 3;
  if (buttons.size() == 1) {
    wxStyle |= wxOK;
  } else if (threeButtons) {
    wxStyle |= wxYES_NO | wxCANCEL;
  } else {
    wxStyle |= wxOK | wxCANCEL;
  }
  if (buttons.size() > 1 && defaultAnswer == buttons[1])
    wxStyle |= threeButtons ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (parent != nullptr && !parent->IsShown()) parent = nullptr;
  wxMessageDialog dialog(parent, ToWx(run.text.c_str()), ToWx(Caption().c_str()), wxStyle);
  auto label = [](int id) -> wxString {
    switch (id) {
      case IDOK:
        return "OK";
      case IDCANCEL:
        return "Cancel";
      case IDABORT:
        return "&Abort";
      case IDRETRY:
        return "&Retry";
      case IDIGNORE:
        return "&Ignore";
      case IDYES:
        return "&Yes";
      case IDNO:
        return "&No";
      default:
        return "?";
    }
  };
  if (threeButtons) {
    dialog.SetYesNoCancelLabels(label(buttons[0]), label(buttons[1]), label(buttons[2]));
  } else if (buttons.size() == 2) {
    dialog.SetOKCancelLabels(label(buttons[0]), label(buttons[1]));
  }
  const int result = dialog.ShowModal();
  switch (result) {
    case wxID_OK:
    case wxID_YES:
      return buttons[0];
    case wxID_NO:
      return buttons.size() > 1 ? buttons[1] : buttons[0];
    case wxID_CANCEL:
      return buttons.back();
    default:
      return defaultAnswer;
  }
}

void ScreenMessageBoxSink::SetCaption(const char* caption) {
  CaptionText() = caption != nullptr ? caption : "";
}

const std::string& ScreenMessageBoxSink::Caption() { return CaptionText(); }

}  // namespace vx::ui
