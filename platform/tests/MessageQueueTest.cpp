/*
 * Checks a first-in, first-out message queue, the accessor that gives a thread its queue, and the
 * slot holding the current message handler. The thread queue and the handler slot outlive a single
 * test, so each test that touches them leaves them empty again.
 */
#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

TEST(MessageQueue, RemovesMessagesInTheOrderTheyWerePosted) {
  MessageQueue queue;
  queue.Post({0x10, 0x0100, 65, 0});
  // The negative lParam has to come back as -1, so the field must stay signed.
  queue.Post({0x20, 0x0111, 32771, -1});
  queue.Post({0, 0x0400, 0, 42});
  EXPECT_EQ(queue.Count(), 3u);

  Message m{};
  ASSERT_TRUE(queue.Remove(m));
  EXPECT_EQ(m.window, 0x10u);
  EXPECT_EQ(m.message, 0x0100u);
  EXPECT_EQ(m.wParam, 65u);
  ASSERT_TRUE(queue.Remove(m));
  EXPECT_EQ(m.window, 0x20u);
  EXPECT_EQ(m.message, 0x0111u);
  EXPECT_EQ(m.wParam, 32771u);
  EXPECT_EQ(m.lParam, -1);
  ASSERT_TRUE(queue.Remove(m));
  EXPECT_EQ(m.message, 0x0400u);
  EXPECT_EQ(m.lParam, 42);
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(MessageQueue, RemovingFromAnEmptyQueueLeavesTheMessageAlone) {
  MessageQueue queue;
  // Four different non-zero values reveal any field that a failed Remove overwrites.
  Message m{7, 8, 9, 10};
  EXPECT_FALSE(queue.Remove(m));
  EXPECT_EQ(m.window, 7u);
  EXPECT_EQ(m.message, 8u);
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(m.lParam, 10);

  queue.Post({1, 2, 3, 4});
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_FALSE(queue.Remove(m));
}

TEST(MessageQueue, TheThreadQueueIsOneQueue) {
  MessageQueue& queue = ThreadMessageQueue();
  EXPECT_EQ(&queue, &ThreadMessageQueue());
  queue.Post({0, 0x0400, 0, 0});
  // A count of 1 relies on the thread queue having been empty when the test began.
  EXPECT_EQ(ThreadMessageQueue().Count(), 1u);
  queue.Clear();
}

struct NullHandler : MessageHandler {
  void DispatchMessage(const Message&) override {}
};

// Each call returns the handler it displaces, which lets a caller restore it later. Passing null
// empties the slot.
TEST(MessageQueue, InstallingAHandlerAnswersThePreviousOne) {
  NullHandler first, second;
  EXPECT_EQ(CurrentMessageHandler(), nullptr);
  EXPECT_EQ(SetMessageHandler(&first), nullptr);
  EXPECT_EQ(CurrentMessageHandler(), &first);
  EXPECT_EQ(SetMessageHandler(&second), &first);
  EXPECT_EQ(SetMessageHandler(nullptr), &second);
  EXPECT_EQ(CurrentMessageHandler(), nullptr);
}

}  // namespace
}  // namespace vx::platform
