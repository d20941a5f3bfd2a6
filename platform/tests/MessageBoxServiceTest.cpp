/*
 * Checks how a style word turns into buttons and a default answer, how a box is printed or
 * recorded, and which sink receives it. Both sinks end in the same rule: when no answer has been
 * queued, or none can be, the style's default button answers. The terminal sink writes to a stream
 * it is given, so its output can be read back from a temporary file. The installed sink outlives a
 * single call, so the routing test puts back the state with none installed before it ends.
 */
#include "platform/MessageBoxService.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vx::platform {
namespace {

struct StyleCase {
  uint32_t style;
  std::vector<int> buttons;
  int defaultAnswer;
};

TEST(MessageBoxService, ButtonsAndDefaultAnswerFollowTheStyle) {
  // The default-button bits act as a zero-based position in the button list: MB_DEFBUTTON2 picks
  // index 1, which is IDNO for MB_YESNO. A position past the end falls back to the first button,
  // so MB_DEFBUTTON3 on Yes/No gives IDYES. An undefined button set such as 0x7 is treated as a
  // lone OK.
  const StyleCase cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OK | MB_ICONHAND, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},  // style 292
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
      // A default beyond the buttons shown, and button sets Windows does not define.
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},
      {MB_OK | 0x300, {IDOK}, IDOK},
      {0x7, {IDOK}, IDOK},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(MessageBoxButtons(c.style), c.buttons);
    EXPECT_EQ(DefaultMessageBoxAnswer(c.style), c.defaultAnswer);
  }
  // 4 for the button set, 0x20 for the icon and 0x100 for the default button add up to 292, so the
  // constants have to keep their Windows values.
  EXPECT_EQ(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 292u);
}

std::string ShowOnTerminal(const char* text, uint32_t style, int* answer) {
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  TerminalMessageBoxSink sink(stream);
  *answer = sink.Show(text, style);
  // The position after Show is the number of bytes the sink wrote, so it has to be taken before
  // the rewind.
  std::string written(static_cast<size_t>(std::ftell(stream)), '\0');
  // A stream open for both writing and reading needs a repositioning call between the two.
  std::rewind(stream);
  written.resize(std::fread(written.data(), 1, written.size(), stream));
  std::fclose(stream);
  return written;
}

// The boxes with several buttons get a second line naming the answer, while a lone OK gets none.
// Null text prints as empty text, which leaves the blank after "Warning:" in place.
TEST(MessageBoxService, TerminalSinkPrintsIconKindAndTextAndAnswersTheDefault) {
  struct Case {
    const char* text;
    uint32_t style;
    const char* written;
    int answer;
  } const cases[] = {
      {"Disk full", MB_ICONHAND, "Error: Disk full\n", IDOK},
      {"Slice 3 of 10", MB_ICONEXCLAMATION, "Warning: Slice 3 of 10\n", IDOK},
      {"Done", MB_ICONINFORMATION, "Information: Done\n", IDOK},
      {"Plain", MB_OK, "Message: Plain\n", IDOK},
      {"Two\nlines", MB_ICONINFORMATION, "Information: Two\nlines\n", IDOK},
      {"Delete the mask?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
       "Question: Delete the mask?\n  [answered No]\n", IDNO},
      {"Save?", MB_YESNOCANCEL | MB_ICONQUESTION, "Question: Save?\n  [answered Yes]\n", IDYES},
      {nullptr, MB_ICONEXCLAMATION, "Warning: \n", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Zero is no button's value, so an answer that was never set fails the comparison.
    int answer = 0;
    EXPECT_EQ(ShowOnTerminal(c.text, c.style, &answer), c.written);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(MessageBoxService, ScriptSinkRecordsEveryBoxAndAnswersFromItsQueue) {
  ScriptMessageBoxSink sink;
  // Answers leave the queue in the order they were added, one for each box shown.
  sink.Answer(IDNO);
  sink.Answer(IDCANCEL);
  EXPECT_EQ(sink.Show("first", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(sink.Show("second", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  EXPECT_EQ(sink.PendingAnswers(), 0u);
  // The queue is empty: the default button answers.
  EXPECT_EQ(sink.Show("third", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(sink.Show(nullptr, MB_ICONHAND), IDOK);

  const auto& boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "first");
  EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].icon, MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].icon, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[1].buttons, (std::vector<int>{IDOK, IDCANCEL}));
  // The third box had no icon bits in its style, so its icon is recorded as 0.
  EXPECT_EQ(boxes[2].icon, 0u);
  EXPECT_EQ(boxes[2].answer, IDNO);
  EXPECT_EQ(boxes[3].text, "");
  EXPECT_EQ(boxes[3].icon, MB_ICONHAND);
  EXPECT_EQ(boxes[3].buttons, (std::vector<int>{IDOK}));
}

TEST(MessageBoxService, BoxesGoToTheInstalledSinkUntilItIsRemoved) {
  ScriptMessageBoxSink outer;
  ScriptMessageBoxSink inner;
  {
    ScopedMessageBoxSink useOuter(outer);
    EXPECT_EQ(&CurrentMessageBoxSink(), &outer);
    {
      // Scopes nest: when this one ends, the outer sink receives boxes again, as the next call
      // shows.
      ScopedMessageBoxSink useInner(inner);
      inner.Answer(IDRETRY);
      EXPECT_EQ(ShowMessageBox("inner", MB_RETRYCANCEL), IDRETRY);
    }
    ShowMessageBox("outer", MB_OK);
  }
  ASSERT_EQ(inner.Boxes().size(), 1u);
  EXPECT_EQ(inner.Boxes()[0].text, "inner");
  ASSERT_EQ(outer.Boxes().size(), 1u);
  EXPECT_EQ(outer.Boxes()[0].text, "outer");

  // With no sink installed the terminal sink on stderr takes the boxes.
  EXPECT_NE(dynamic_cast<TerminalMessageBoxSink*>(&CurrentMessageBoxSink()), nullptr);
  // The setter returns the sink it replaces, and null stands for the terminal fallback rather than
  // a pointer to it.
  EXPECT_EQ(SetMessageBoxSink(&outer), nullptr);
  EXPECT_EQ(SetMessageBoxSink(nullptr), &outer);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("batch", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Message: batch\n  [answered No]\n");
}

}  // namespace
}  // namespace vx::platform
