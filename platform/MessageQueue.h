#pragma once
// The message queue of the user-interface thread and the handler its messages are dispatched
// to. The window layer installs the handler that routes messages to its windows; tests fill the
// queue and install their own.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace vx::platform {

using WindowHandle = uintptr_t;  // 0: no window (a message for the thread)

struct Message {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// First in, first out.
class MessageQueue {
 public:
  void Post(const Message& message);

  // Moves the oldest message to `message`; false, with `message` untouched, when the queue is
  // empty.
  bool Remove(Message& message);

  size_t Count() const { return messages_.size(); }
  void Clear() { messages_.clear(); }

 private:
  std::deque<Message> messages_;
};

// The calling thread's queue (the user-interface thread's for every caller in this program).
MessageQueue& ThreadMessageQueue();

// Name of the main frame's accelerator table.
inline constexpr const char* kMainAcceleratorTable = "IDR_MAINFRAME";

// What the windows do while messages are pumped. Without a handler there is no window: nothing
// is repainted and removed messages go nowhere.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // Repaints the main window now.
  virtual void UpdateMainWindow() {}
  // True when `message` is a keyboard shortcut of accelerator table `table` and was carried out
  // as its command; such a message is not dispatched.
  virtual bool TranslateAccelerator(const char* table, const Message& message) {
    (void)table;
    (void)message;
    return false;
  }
  // Turns key messages into character messages (posted to the queue).
  virtual void TranslateMessage(const Message& message) { (void)message; }
  // Delivers `message` to its window.
  virtual void DispatchMessage(const Message& message) = 0;
};

// The installed handler, or null.
MessageHandler* CurrentMessageHandler();

// Installs `handler` (not owned; null: none) and returns the previous one.
MessageHandler* SetMessageHandler(MessageHandler* handler);

}  // namespace vx::platform
