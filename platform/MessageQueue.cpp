#include "platform/MessageQueue.h"

namespace vx::platform {
namespace {
MessageHandler* g_handler = nullptr;
}

void MessageQueue::Post(const Message& message) { messages_.push_back(message); }

bool MessageQueue::Remove(Message& message) {
  if (messages_.empty()) return false;
  message = messages_.front();
  messages_.pop_front();
  return true;
}

MessageQueue& ThreadMessageQueue() {
  thread_local MessageQueue queue;
  return queue;
}

MessageHandler* CurrentMessageHandler() { return g_handler; }

MessageHandler* SetMessageHandler(MessageHandler* handler) {
  MessageHandler* previous = g_handler;
  g_handler = handler;
  return previous;
}

}  // namespace vx::platform
