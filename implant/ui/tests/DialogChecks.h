#pragma once
// What the implant dialog tests share: the program's layouts given as resources, a list's
// texts and selection, a radio button's check, a click, and the check that OK refuses a text
// with a message and the focus on its field.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/MessageBoxService.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace dialog_checks {

// Adds the program's layouts of the dialogs `ids` to the test's resources.
inline void AddLayouts(std::initializer_list<UINT> ids) {
  for (UINT id : ids) {
    const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
    ASSERT_FALSE(layout.empty()) << id;
    vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
  }
}

// The texts of list `id` and its selection (-1: none).
inline std::vector<std::string> Entries(CWnd& dialog, UINT id, int& selected) {
  auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
  selected = list->GetCurSel();
  return vx::ui::testing::ComboTexts(*list);
}

// The selected text of list `id`, empty when none is selected.
inline std::string Selected(CWnd& dialog, UINT id) {
  int selected = -1;
  const std::vector<std::string> texts = Entries(dialog, id, selected);
  return selected < 0 ? std::string() : texts[size_t(selected)];
}

inline bool Checked(CWnd& dialog, UINT id) {
  return dialog.GetDlgItem(int(id))->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

inline bool Enabled(CWnd& dialog, UINT id) {
  return dialog.GetDlgItem(int(id))->IsWindowEnabled() != FALSE;
}

inline void Click(CWnd& dialog, UINT id) { dialog.GetDlgItem(int(id))->SendMessage(BM_CLICK); }

// Types `text` into field `id` and presses OK: the dialog stays open with `message` in one new
// message box and the focus on the field.
inline void ExpectRefused(CWnd& dialog, const vx::platform::ScriptMessageBoxSink& boxes, UINT id,
                          const char* text, const std::string& message) {
  SCOPED_TRACE(text);
  const size_t before = boxes.Boxes().size();
  dialog.SetDlgItemText(int(id), text);
  Click(dialog, IDOK);
  ASSERT_EQ(boxes.Boxes().size(), before + 1);
  EXPECT_EQ(boxes.Boxes().back().text, message);
  EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(int(id))->m_hWnd);
  EXPECT_TRUE(dialog.IsWindowVisible());
}

}  // namespace dialog_checks
