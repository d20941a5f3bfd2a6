#include "foundation/MessagePump.h"

#include "platform/MessageQueue.h"

void PumpMessages() {
  using namespace vx::platform;
  MessageQueue& queue = ThreadMessageQueue();
  // Handlers run nested in this loop and may install another handler, so it is asked for anew
  // for every message.
  if (MessageHandler* handler = CurrentMessageHandler()) handler->UpdateMainWindow();
  Message message;
  while (queue.Remove(message)) {
    MessageHandler* handler = CurrentMessageHandler();
    if (!handler) continue;
    if (handler->TranslateAccelerator(kMainAcceleratorTable, message)) continue;
    handler->TranslateMessage(message);
    handler->DispatchMessage(message);
  }
}
