#include "app/TerminalProgressDisplay.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/MProgress.h"

namespace {

TEST(TerminalProgressDisplay, ComposeLine) {
  const struct {
    const char* text;
    int percentage, columns;
    std::string want;
  } cases[] = {
      {"Loading", 42, 80, "Loading [########            ]  42%"},
      {"Loading", 0, 80, "Loading [                    ]   0%"},
      {"Loading", 100, 80, "Loading [####################] 100%"},
      {"Past the end", 120, 80, "Past the end [####################] 120%"},
      {"Run back", -5, 80, "Run back [                    ]  -5%"},
      {"", 50, 80, " [##########          ]  50%"},
      {nullptr, 50, 80, " [##########          ]  50%"},
      {"Line\nbreak\r\x1b[2J\x7f", 10, 80, "Line break  [2J  [##                  ]  10%"},
      // 29 characters: the bar gives way to the text, the percentage stays.
      {"Reconstructing surface of the mask", 42, 30, "Reconstructing surface o  42%"},
      {"Slices", 42, 36, "Slices [##     ]  42%"},
      {"abc", 7, 1, ""},
      {"abc", 7, 0, ""},
  };
  for (const auto& c : cases) {
    const std::string line = TerminalProgressDisplay::ComposeLine(c.text, c.percentage, c.columns);
    EXPECT_EQ(line, c.want) << c.columns << " columns";
    EXPECT_LE(static_cast<int>(line.size()), c.columns > 0 ? c.columns - 1 : 0);
  }
}

TEST(TerminalProgressDisplay, LongTextIsCutToTheWidth) {
  const std::string text(300, 'x');
  const std::string line = TerminalProgressDisplay::ComposeLine(text.c_str(), 42, 80);
  ASSERT_EQ(line.size(), 79u);
  EXPECT_EQ(line.substr(line.size() - 28), " [########            ]  42%");
}

// Reads the whole file from its start.
std::string Contents(FILE* file) {
  std::string all;
  rewind(file);
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) all.append(buffer, n);
  return all;
}

TEST(TerminalProgressDisplay, WritesOnePlainLinePerNewTextWhenNotATerminal) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  TerminalProgressDisplay display(file);
  EXPECT_FALSE(display.IsShowing());
  MProgress p;
  p.SetDisplay(&display);
  p.Begin("Exporting 3DD", false);
  p.BeginStep(0, 10, nullptr);
  p.SetPosition(5);
  p.EndStep();
  p.BeginStep(0, 10, "slice %d\n", 2);
  p.Advance(3);
  p.BeginStep(0, 10, nullptr);  // nested: no new text
  p.EndStep();
  p.EndStep();
  p.BeginStep(0, 10, nullptr);
  p.EndStep();
  display.HideLine();  // nothing to hide in a log
  display.ShowLine();
  p.End();
  p.Begin("Exporting 3DD", false);  // the same text in a new run is written again
  p.End();
  EXPECT_EQ(Contents(file),
            "Exporting 3DD\n"
            "Exporting 3DD (slice 2 )\n"
            "Exporting 3DD : Pass 3\n"
            "Exporting 3DD\n");
  fclose(file);
}

// A pseudo-terminal of 60 columns in raw mode: what the display writes to the terminal side
// arrives unchanged on the controller side once the terminal side is closed.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) return;
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 24;
    ioctl(controller_, TIOCSWINSZ, &size);
    const int terminal = open(ptsname(controller_), O_RDWR | O_NOCTTY);
    if (terminal < 0) return;
    termios mode{};
    tcgetattr(terminal, &mode);
    cfmakeraw(&mode);
    tcsetattr(terminal, TCSANOW, &mode);
    terminal_ = fdopen(terminal, "w");
  }
  ~PseudoTerminal() {
    if (terminal_) fclose(terminal_);
    if (controller_ >= 0) close(controller_);
  }
  FILE* Terminal() const { return terminal_; }

  // Closes the terminal side and returns everything written to it.
  std::string CloseAndRead() {
    fclose(terminal_);
    terminal_ = nullptr;
    std::string all;
    char buffer[256];
    for (;;) {
      const ssize_t n = read(controller_, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the written data is drained
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }

 private:
  int controller_ = -1;
  FILE* terminal_ = nullptr;
};

TEST(TerminalProgressDisplay, RedrawsOneLineInPlaceOnATerminal) {
  PseudoTerminal pty;
  ASSERT_NE(pty.Terminal(), nullptr);
  TerminalProgressDisplay display(pty.Terminal());
  ASSERT_TRUE(display.IsShowing());

  MProgress p;
  p.SetDisplay(&display);
  p.Begin("Unloading Images", false);
  p.BeginStep(0.0, 2.0, nullptr);
  p.Advance(1.0);
  p.SetText("Done");
  p.End();

  const std::string first = TerminalProgressDisplay::ComposeLine("Unloading Images", 0, 60);
  const std::string half = TerminalProgressDisplay::ComposeLine("Unloading Images", 50, 60);
  const std::string done = TerminalProgressDisplay::ComposeLine("Done", 50, 60);
  const std::string erase = std::string(first.size() - done.size(), ' ');
  // The step repeats the line of Begin, which is not drawn again; the shorter line blanks the
  // rest of the longer one; the end of the run clears the line.
  const std::string want = "\r" + first + "\r" + half + "\r" + done + erase + "\r" + done + "\r" +
                           std::string(done.size(), ' ') + "\r";
  EXPECT_EQ(pty.CloseAndRead(), want);
}

TEST(TerminalProgressDisplay, AMessageStandsOnItsOwnLineUnderTheRedrawnLine) {
  PseudoTerminal pty;
  ASSERT_NE(pty.Terminal(), nullptr);
  TerminalProgressDisplay display(pty.Terminal());
  display.HideLine();  // no line yet: nothing written
  MProgress p;
  p.SetDisplay(&display);
  p.Begin("Converting", false);
  display.HideLine();
  fputs("Warning: a message\n", pty.Terminal());
  display.ShowLine();
  display.ShowLine();  // shown once
  p.End();

  const std::string line = TerminalProgressDisplay::ComposeLine("Converting", 0, 60);
  const std::string blank = "\r" + std::string(line.size(), ' ') + "\r";
  EXPECT_EQ(pty.CloseAndRead(), "\r" + line + blank + "Warning: a message\n\r" + line + blank);
}

}  // namespace
