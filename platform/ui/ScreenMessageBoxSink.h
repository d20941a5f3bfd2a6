#pragma once
// Message boxes on the screen: a modal GTK message dialog with the box's icon, buttons and
// default button, over the active window. While a modal script is installed (tests) the box
// goes to the script instead; a box left unanswered there gets its default button. With the
// environment variable VEXORA_ANSWER_BOXES set and not empty (tests that run the program as a
// process of its own), no box is shown: its text goes to standard error as one line
// "Message box: <text>" (line breaks as spaces) and it gets its default button.
#include <string>

#include "platform/MessageBoxService.h"

namespace vx::ui {

class ScreenMessageBoxSink final : public vx::platform::MessageBoxSink {
 public:
  int Show(const char* text, uint32_t style) override;

  // The caption of every box (the program's title).
  static void SetCaption(const char* caption);
  static const std::string& Caption();
};

}  // namespace vx::ui
