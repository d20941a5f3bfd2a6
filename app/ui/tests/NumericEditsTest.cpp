// The numeric edits: the keys each entry takes, Enter and the dialog keys, the private
// messages, and the writers, readers and data exchange with scales and the user's separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/NumericEdits.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// The parent of the edits under test. It records each WM_COMMAND before passing it on to CDialog,
// so a test can compare exactly which notifications an edit sent and in which order.
class Host : public CDialog {
 public:
  Host() : CDialog(9430) {}
  std::vector<std::pair<int, UINT>> commands_;  // control and notification code
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands_.emplace_back(int(LOWORD(wParam)), UINT(HIWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
};

class NumericEditsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp only leaves that function, so this one has to return by itself
    // before it touches any window.
    if (IsSkipped()) return;
    // A comma makes the expected texts independent of the machine's locale and lets the cases tell
    // the user's separator from a plain '.'. TearDown calls this again with 0, so the setting does
    // not reach other tests.
    OverrideDecimalSeparator(',');
    vx::ui::testing::Resources().Add(
        RT_DIALOG, 9430,
        vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9430\"><title>Values</title>"
                             "<size>300,160</size></object>"));
    // The dialog is found by its number, so the layout has to be registered before this call.
    ASSERT_TRUE(host_.Create(9430));
    host_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the host may have no window.
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    OverrideDecimalSeparator(0);
    UiTest::TearDown();
  }
  // Creates the edit as a visible child of the host. The row comes from id % 4: 1007 gives row 3
  // with its top at 100, 1008 gives row 0 with its top at 10, so edits with neighbouring ids do
  // not overlap.
  template <typename Edit>
  void Make(Edit& edit, UINT id) {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER,
                            CRect(10, 10 + 30 * int(id % 4), 200, 34 + 30 * int(id % 4)), &host_,
                            id));
  }
  static std::string Text(CWnd& edit) {
    CString text;
    edit.GetWindowText(text);
    return text.GetString();
  }
  Host host_;
};

// One key press: the text and selection before it, and the text and sound expected after it. Equal
// selection ends mean a bare caret; 1 to 2 in "12" selects the "2".
struct KeyCase {
  uint32_t mode;
  const char* text;
  int selStart, selEnd;
  UINT key;
  const char* result;  // the text after the key
  bool beep;
};

// Applies one case to an edit that already has a window. The mode is used only in the failure
// messages here; the caller has to construct the edit with it.
void RunKeys(CEdit& edit, const KeyCase& c) {
  edit.SetWindowText(c.text);
  edit.SetSel(c.selStart, c.selEnd);
  // Counted after the text and selection are set, so that only a beep caused by the key makes a
  // difference.
  const int beeps = MessageBeepCount();
  edit.SendMessage(WM_CHAR, c.key, 1);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(std::string(text.GetString()), c.result)
      << std::hex << c.mode << " '" << c.text << "' " << char(c.key);
  EXPECT_EQ(MessageBeepCount() != beeps, c.beep) << c.mode << " '" << c.text << "' " << c.key;
}

TEST_F(NumericEditsTest, EachEntryTakesItsKeys) {
  // The beep matters where the text stays the same: '-' typed at the start of "-12" is refused,
  // but typed over the selected '-' it replaces that sign with itself, and both leave "-12".
  const KeyCase cases[] = {
      {kEntryInteger, "12", 2, 2, '3', "123", false},
      {kEntryInteger, "12", 2, 2, 'x', "12", true},
      {kEntryInteger, "12", 2, 2, ',', "12", true},
      {kEntryInteger, "12", 0, 0, '-', "-12", false},
      {kEntryInteger, "12", 1, 1, '-', "12", true},     // not at the start
      {kEntryInteger, "-12", 0, 0, '-', "-12", true},   // a second one
      {kEntryInteger, "-12", 0, 1, '-', "-12", false},  // over the one there
      {kEntryInteger, "12", 1, 2, VK_BACK, "1", false},
      {kEntryDecimal, "1", 1, 1, ',', "1,", false},
      {kEntryDecimal, "1,5", 3, 3, ',', "1,5", true},   // a second separator
      {kEntryDecimal, "1,5", 1, 2, ',', "1,5", false},  // over the first
      {kEntryDecimal, "1", 1, 1, '.', "1", true},       // not the user's separator
      {kEntryHex, "1", 1, 1, 'a', "1A", false},
      {kEntryHex, "1", 1, 1, 'g', "1", true},
      {kEntryHex, "1", 1, 1, '-', "1", true},
      {0, "1", 1, 1, 'q', "1q", false},                        // no entry: anything
      {kEntryInteger | kEntryHex, "1", 1, 1, 'a', "1", true},  // integer comes first
  };
  for (const KeyCase& c : cases) {
    CIntEdit edit(c.mode);
    Make(edit, 1001);
    RunKeys(edit, c);
    // Destroyed in each round because the next edit is created under the same id.
    edit.DestroyWindow();
  }
}

TEST_F(NumericEditsTest, FloatAndFixedEditsFilterWithoutTheMessages) {
  // The mode is 0 in these rows only to fill the field; these edits are constructed without one
  // and filter by their class.
  const KeyCase floats[] = {
      {0, "2", 1, 1, ',', "2,", false},
      {0, "2,5", 3, 3, ',', "2,5", true},
      {0, "2", 1, 1, 'e', "2", true},
  };
  for (const KeyCase& c : floats) {
    CFloatEdit edit;
    Make(edit, 1002);
    RunKeys(edit, c);
    edit.DestroyWindow();
  }
  const KeyCase fixed[] = {
      {0, "7", 1, 1, '8', "78", false},
      {0, "7", 1, 1, ',', "7", false},  // dropped without a sound
      {0, "7", 0, 0, '-', "-7", false},
  };
  for (const KeyCase& c : fixed) {
    CFixedEdit edit;
    Make(edit, 1003);
    RunKeys(edit, c);
    edit.DestroyWindow();
  }
  // Neither answers the private messages: the caller's variables stay.
  CFloatEdit edit;
  Make(edit, 1002);
  // An arbitrary start value: the message carries a pointer to this variable, so an edit that
  // answered would overwrite the 77.
  uint32_t mode = 77;
  edit.SendMessage(kIntEditGetMode, 0, LPARAM(&mode));
  EXPECT_EQ(mode, 77u);
}

TEST_F(NumericEditsTest, EnterAndTheDialogKeys) {
  struct Case {
    uint32_t mode;
    std::vector<std::pair<int, UINT>> commands;
    UINT dialogCode;  // includes DLGC_WANTALLKEYS
  };
  const Case cases[] = {
      {kEntryInteger | kEditAllKeys, {{1004, EN_CHANGE}}, DLGC_WANTALLKEYS},
      {kEntryInteger | kEditEnterNotifies, {{1004, kEditEnterCode}}, 0},
      {kEntryInteger | kEditAllKeys | kEditEnterNotifies,
       {{1004, kEditEnterCode}},
       DLGC_WANTALLKEYS},
  };
  for (const Case& c : cases) {
    CIntEdit edit(c.mode);
    Make(edit, 1004);
    edit.SetWindowText("5");
    // Drops what creating the edit and setting its text sent, leaving only the commands caused by
    // Enter.
    host_.commands_.clear();
    edit.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    std::vector<std::pair<int, UINT>> commands;
    // EN_CHANGE is left out of the comparison for modes with kEditEnterNotifies. In the first case
    // it is itself the command expected from Enter, so there it stays.
    for (auto command : host_.commands_)
      if (command.second != EN_CHANGE || (c.mode & kEditEnterNotifies) == 0)
        commands.push_back(command);
    EXPECT_EQ(commands, c.commands) << c.mode;
    // Only this one bit is compared, so the edit may report other dialog codes too. The CNoDefEdit
    // below must return exactly DLGC_WANTALLKEYS.
    EXPECT_EQ(UINT(edit.SendMessage(WM_GETDLGCODE)) & DLGC_WANTALLKEYS, c.dialogCode) << c.mode;
    if (c.mode & kEditAllKeys) {
      edit.SendMessage(WM_CHAR, VK_RETURN, 1);  // Enter never goes into the text
      EXPECT_EQ(Text(edit), "5");
    }
    edit.DestroyWindow();
  }
  CNoDefEdit plain;
  Make(plain, 1005);
  EXPECT_EQ(UINT(plain.SendMessage(WM_GETDLGCODE)), DLGC_WANTALLKEYS);
}

TEST_F(NumericEditsTest, WritersAndReadersUseScalesAndTheSeparator) {
  CIntEdit edit;
  Make(edit, 1006);
  SetEditFloat(&edit, 1.5f, 4);
  EXPECT_EQ(Text(edit), "1,5000");
  // The writer itself switches the edit to decimal entry. The mask compares the low byte alone and
  // ignores flags above it.
  EXPECT_EQ(edit.GetMode() & 0xFF, kEntryDecimal);
  edit.SetWindowText("2,25");
  float f = 0;
  EXPECT_TRUE(GetEditFloat(&edit, f));
  EXPECT_FLOAT_EQ(f, 2.25f);

  // A scale multiplies on writing and divides on reading: 0.0015 * 1000 is shown as "1,500", and
  // "2" is read back as 2 / 1000 = 0.002.
  const float scale = 1000;
  edit.SendMessage(kIntEditSetFloatScale, 0, LPARAM(&scale));
  SetEditFloat(&edit, 0.0015f, 3);
  EXPECT_EQ(Text(edit), "1,500");
  edit.SetWindowText("2");
  GetEditFloat(&edit, f);
  EXPECT_FLOAT_EQ(f, 0.002f);

  // The double functions follow this scale, and the 1000 set before has no part in the result: 3.0
  // * 0.5 gives "1,5", and 1.5 / 0.5 gives 3.0 again.
  const double doubleScale = 0.5;
  edit.SendMessage(kIntEditSetDoubleScale, 0, LPARAM(&doubleScale));
  SetEditDouble(&edit, 3.0, 1);
  EXPECT_EQ(Text(edit), "1,5");
  double d = 0;
  GetEditDouble(&edit, d);
  EXPECT_DOUBLE_EQ(d, 3.0);

  // The scales set above do not touch integers: -42 is written as it is, and the edit changes to
  // integer entry.
  SetEditInt(&edit, -42);
  EXPECT_EQ(Text(edit), "-42");
  EXPECT_EQ(edit.GetMode() & 0xFF, kEntryInteger);
  struct Case {
    const char* text;
    int32_t value;
    uint32_t unsignedValue;
  };
  // Reading stops at the first character that is no digit, and a text without digits gives 0. "-1"
  // wraps to 0xFFFFFFFF when read as unsigned, while a number that is too large stops at INT32_MAX
  // in both readers.
  const Case cases[] = {
      {"17", 17, 17}, {"-1", -1, 0xFFFFFFFFu}, {"", 0, 0},
      {"abc", 0, 0},  {"12x4", 12, 12},        {"99999999999", INT32_MAX, 0x7FFFFFFFu},
  };
  for (const Case& c : cases) {
    edit.SetWindowText(c.text);
    // Starting from 5, which no case expects, shows a reader that returns TRUE without storing
    // anything.
    int32_t value = 5;
    uint32_t unsignedValue = 5;
    EXPECT_TRUE(GetEditInt(&edit, value));
    EXPECT_TRUE(GetEditUInt(&edit, unsignedValue));
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(unsignedValue, c.unsignedValue) << c.text;
  }
  // Hexadecimal entry stays hexadecimal and reads up to the first other character.
  edit.SetMode(kEntryHex);
  SetEditUInt(&edit, 0xBEEF);
  EXPECT_EQ(Text(edit), "BEEF");
  EXPECT_EQ(edit.GetMode(), kEntryHex);
  // SetWindowText puts in the 'z' that hexadecimal entry would refuse as a key. Reading takes
  // "1f", 1 * 16 + 15 = 31.
  edit.SetWindowText("1fz9");
  uint32_t hex = 0;
  GetEditUInt(&edit, hex);
  EXPECT_EQ(hex, 0x1Fu);
}

TEST_F(NumericEditsTest, DataExchangeShowsAndReadsTheValues) {
  CIntEdit count, size;
  Make(count, 1007);
  Make(size, 1008);
  uint32_t n = 12;
  float mm = 0.25f;
  {
    // FALSE carries the variables into the controls; the TRUE exchange below carries the texts
    // back into the same variables.
    CDataExchange show(&host_, FALSE);
    DDX_UIntEdit(&show, 1007, n);
    DDX_FloatEdit(&show, 1008, mm, 4);
  }
  EXPECT_EQ(Text(count), "12");
  EXPECT_EQ(Text(size), "0,2500");
  // A negative text does not fail the unsigned exchange: -3 is stored wrapped, as 4294967293.
  count.SetWindowText("-3");
  size.SetWindowText("7,5");
  CDataExchange save(&host_, TRUE);
  DDX_UIntEdit(&save, 1007, n);
  DDX_FloatEdit(&save, 1008, mm, 4);
  EXPECT_FALSE(save.HasFailed());
  EXPECT_EQ(n, uint32_t(-3));
  EXPECT_FLOAT_EQ(mm, 7.5f);
  // Nothing is checked on this edit; it adds a hexadecimal entry to the saved picture.
  CIntEdit hex(kEntryHex);
  Make(hex, 1009);
  SetEditUInt(&hex, 0xC0FFEE);
  vx::ui::testing::SavePicture(&host_, "numeric_edits");
}

}  // namespace
