#include "platform/MessageBoxService.h"

namespace vx::platform {
namespace {

TerminalMessageBoxSink& TerminalSink() {
  static TerminalMessageBoxSink sink;
  return sink;
}

MessageBoxSink* g_sink = nullptr;  // null: the terminal sink

const char* IconKind(uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return "Error";
    case MB_ICONQUESTION:
      return "Question";
    case MB_ICONEXCLAMATION:
      return "Warning";
    case MB_ICONINFORMATION:
      return "Information";
    default:
      return "Message";
  }
}

const char* ButtonName(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    default:
      return "?";
  }
}

}  // namespace

std::vector<int> MessageBoxButtons(uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int DefaultMessageBoxAnswer(uint32_t style) {
  const std::vector<int> buttons = MessageBoxButtons(style);
  const size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

TerminalMessageBoxSink::TerminalMessageBoxSink(std::FILE* stream, std::string prefix)
    : stream_(stream), prefix_(prefix.empty() ? prefix : prefix + ": ") {}

int TerminalMessageBoxSink::Show(const char* text, uint32_t style) {
  std::FILE* out = stream_ ? stream_ : stderr;
  const int answer = DefaultMessageBoxAnswer(style);
  std::fprintf(out, "%s%s: %s\n", prefix_.c_str(), IconKind(style), text ? text : "");
  if (MessageBoxButtons(style).size() > 1)
    std::fprintf(out, "  [answered %s]\n", ButtonName(answer));
  std::fflush(out);
  return answer;
}

void ScriptMessageBoxSink::Answer(int buttonId) { answers_.push_back(buttonId); }

int ScriptMessageBoxSink::Show(const char* text, uint32_t style) {
  int answer = DefaultMessageBoxAnswer(style);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  boxes_.push_back(
      Box{text ? text : "", style, style & MB_ICONMASK, MessageBoxButtons(style), answer});
  return answer;
}

int ShowMessageBox(const char* text, uint32_t style) {
  return CurrentMessageBoxSink().Show(text ? text : "", style);
}

MessageBoxSink& CurrentMessageBoxSink() {
  if (g_sink) return *g_sink;
  return TerminalSink();
}

MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink) {
  MessageBoxSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

}  // namespace vx::platform
