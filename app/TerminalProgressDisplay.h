#pragma once
// Progress on a terminal, for runs without windows: one line with the status text, a bar and
// the percentage, redrawn in place with a carriage return and cleared when the last run ends.
// On a stream that is not a terminal (a log file, a pipe) each new status text of an open run
// is written once as a plain line and percentages are left out, so redirected output holds no
// redrawn lines.
//
// Messages written to the same terminal in between (warnings on standard error) go between
// HideLine and ShowLine, so that they stand on lines of their own under a progress line that
// comes back after them.
#include <cstdio>
#include <string>

#include "app/ProgressDisplay.h"

class TerminalProgressDisplay : public ProgressDisplay {
 public:
  // Draws on the stream, which must stay open while the display is in use.
  explicit TerminalProgressDisplay(FILE* stream = stdout);

  // True when the stream is a terminal.
  bool IsShowing() const override { return isTerminal_; }
  void Show(const ProgressReport& report) override;

  // The line for a status text and a percentage on a terminal of the given width: the text
  // (control characters as spaces, cut to fit), then " [####      ]  42%". At most
  // columns - 1 characters, so that the cursor never wraps onto a new line; the bar narrows
  // and then goes on narrow terminals, the percentage stays.
  static std::string ComposeLine(const char* text, int percentage, int columns);

  // Clears the progress line from the terminal and keeps it for ShowLine; nothing on a stream
  // that is not a terminal or when no line is drawn.
  void HideLine();
  // Draws the line HideLine took away again.
  void ShowLine();

 private:
  // The terminal's width in columns; 80 when it does not say.
  int Columns() const;
  // Replaces the line on the screen by `line`.
  void Draw(const std::string& line);

  FILE* stream_;
  bool isTerminal_;
  std::string drawn_;   // the line now on the screen; empty when none is
  std::string hidden_;  // the line HideLine cleared
  std::string logged_;  // the status text last written as a plain line
};
