#include "app/TerminalProgressDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kBarWidth = 20;
// Narrowest bar worth drawing; below it only the percentage is shown.
constexpr int kMinBarWidth = 5;
// Characters of text kept before the bar narrows.
constexpr int kMinTextWidth = 20;

// The text with control characters (line breaks, escapes), which would move the cursor off
// the line, as blanks; at most `limit` characters.
std::string Printable(const char* text, size_t limit) {
  std::string line;
  for (const char* c = text ? text : ""; *c && line.size() < limit; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    line += (byte < 0x20 || byte == 0x7F) ? ' ' : *c;
  }
  return line;
}

}  // namespace

TerminalProgressDisplay::TerminalProgressDisplay(FILE* stream)
    : stream_(stream), isTerminal_(stream != nullptr && isatty(fileno(stream)) == 1) {}

int TerminalProgressDisplay::Columns() const {
  winsize size{};
  if (ioctl(fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

std::string TerminalProgressDisplay::ComposeLine(const char* text, int percentage, int columns) {
  const int width = std::max(columns - 1, 0);

  char number[16];
  snprintf(number, sizeof number, " %3d%%", percentage);
  const std::string percent = number;

  const int room = width - static_cast<int>(percent.size()) - 3;  // " [" and "]"
  const int barWidth = std::min(kBarWidth, room - kMinTextWidth);
  std::string suffix;
  if (barWidth >= kMinBarWidth) {
    const int filled = barWidth * std::clamp(percentage, 0, 100) / 100;
    suffix = " [" + std::string(filled, '#') + std::string(barWidth - filled, ' ') + "]";
  }
  suffix += percent;

  const int textWidth = std::max(width - static_cast<int>(suffix.size()), 0);
  std::string line = Printable(text, static_cast<size_t>(textWidth));
  line += suffix;
  if (static_cast<int>(line.size()) > width) line.resize(width);
  return line;
}

void TerminalProgressDisplay::Draw(const std::string& line) {
  if (line == drawn_) return;
  std::string out = "\r" + line;
  if (line.size() < drawn_.size()) {
    // Blank what is left of the longer line, then return to the end of the new one.
    const size_t rest = drawn_.size() - line.size();
    out += std::string(rest, ' ') + "\r" + line;
  }
  fputs(out.c_str(), stream_);
  fflush(stream_);
  drawn_ = line;
}

void TerminalProgressDisplay::HideLine() {
  if (!isTerminal_ || drawn_.empty()) return;
  hidden_ = drawn_;
  Draw("");
}

void TerminalProgressDisplay::ShowLine() {
  if (!isTerminal_ || hidden_.empty()) return;
  Draw(hidden_);
  hidden_.clear();
}

void TerminalProgressDisplay::Show(const ProgressReport& report) {
  if (!isTerminal_) {
    if (!report.runOpen) {
      logged_.clear();
      return;
    }
    const std::string text = Printable(report.statusText, std::string::npos);
    if ((report.reason & kProgressText) != 0 && text != logged_) {
      fprintf(stream_, "%s\n", text.c_str());
      fflush(stream_);
      logged_ = text;
    }
    return;
  }
  hidden_.clear();
  if (!report.runOpen) {
    // "Ready." is the idle text of a status bar; on a terminal the line simply goes.
    Draw("");
    return;
  }
  Draw(ComposeLine(report.statusText, report.percentage, Columns()));
}
