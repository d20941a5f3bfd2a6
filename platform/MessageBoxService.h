#pragma once
// The one service every message box of the program goes through. Where a box appears depends
// on the installed sink: the screen (window layer), the terminal in batch runs (the default),
// or a script in tests.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBoxStyles.h"

namespace vx::platform {

// The button ids a box of `style` shows, left to right. An unknown button set shows OK alone.
std::vector<int> MessageBoxButtons(uint32_t style);

// The id of the default button of `style` (MB_DEFBUTTONn); a default beyond the buttons shown
// falls back to the first button.
int DefaultMessageBoxAnswer(uint32_t style);

// What a box is shown on. Show is modal: it returns once the user has pressed a button and
// answers that button's id.
class MessageBoxSink {
 public:
  virtual ~MessageBoxSink() = default;
  virtual int Show(const char* text, uint32_t style) = 0;
};

// Batch runs: writes the icon kind and the text to a stream (stderr unless given) and answers
// the default button. A box with more than one button adds a line naming the answer, so a log
// shows which way each question went. With a prefix every box's line begins with it and ": "
// ("jobs/head.job: Warning: ..."), written in one piece with the rest of the line.
class TerminalMessageBoxSink final : public MessageBoxSink {
 public:
  explicit TerminalMessageBoxSink(std::FILE* stream = nullptr, std::string prefix = "");
  int Show(const char* text, uint32_t style) override;

 private:
  std::FILE* stream_;  // null: stderr at the time of the box
  std::string prefix_;
};

// Tests: records every box and answers from a queue of scripted answers; once the queue is
// empty a box gets its default button.
class ScriptMessageBoxSink final : public MessageBoxSink {
 public:
  struct Box {
    std::string text;
    uint32_t style;
    uint32_t icon;             // style & MB_ICONMASK
    std::vector<int> buttons;  // MessageBoxButtons(style)
    int answer;
  };

  // Queues the answer for the next box not yet answered.
  void Answer(int buttonId);
  int Show(const char* text, uint32_t style) override;

  const std::vector<Box>& Boxes() const { return boxes_; }
  size_t PendingAnswers() const { return answers_.size(); }

 private:
  std::deque<int> answers_;
  std::vector<Box> boxes_;
};

// Shows a box through the current sink and answers the button pressed. A null text shows an
// empty box.
int ShowMessageBox(const char* text, uint32_t style);

// The sink boxes go to now: the one installed last, else the terminal sink on stderr.
MessageBoxSink& CurrentMessageBoxSink();

// Installs `sink` (not owned; null restores the terminal sink) and returns the previous one
// (null when it was the terminal sink).
MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink);

// Installs a sink for the lifetime of the object and restores the previous one afterwards.
class ScopedMessageBoxSink {
 public:
  explicit ScopedMessageBoxSink(MessageBoxSink& sink) : previous_(SetMessageBoxSink(&sink)) {}
  ~ScopedMessageBoxSink() { SetMessageBoxSink(previous_); }
  ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
  ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

 private:
  MessageBoxSink* previous_;
};

}  // namespace vx::platform
