#include "slices/NodeChain.h"

#include <gtest/gtest.h>

#include <vector>

#include "slices/MSliceBox.h"

namespace {

struct Node {
  explicit Node(int v, std::vector<int>* deleted) : value(v), deletedValues(deleted) {}
  ~Node() { deletedValues->push_back(value); }
  int value;
  std::vector<int>* deletedValues;
  Node* next = nullptr;
};

struct List {
  MSliceBox box;
  int32_t count = 0;
  Node* head = nullptr;
};

class NodeChainTest : public ::testing::Test {
 protected:
  ~NodeChainTest() override { DeleteChain(list.head); }

  // Links new nodes of `values` in order at the head of `list`.
  void Fill(const std::vector<int>& values) {
    for (auto v = values.rbegin(); v != values.rend(); ++v) {
      Node* node = new Node(*v, &deleted);
      node->next = list.head;
      list.head = node;
      ++list.count;
    }
  }
  static std::vector<int> ValuesOf(const Node* head) {
    std::vector<int> values;
    for (; head != nullptr; head = head->next) values.push_back(head->value);
    return values;
  }

  std::vector<int> deleted;
  List list;
};

TEST_F(NodeChainTest, DeleteChainDeletesEveryNodeFromTheFirst) {
  Fill({1, 2, 3});
  DeleteChain(list.head->next);
  EXPECT_EQ(deleted, (std::vector<int>{2, 3}));
  list.head->next = nullptr;
  DeleteChain<Node>(nullptr);
  EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(NodeChainTest, TailAppendAndReverse) {
  EXPECT_EQ(ChainTail(list.head), nullptr);
  ReverseChain(list.head);
  EXPECT_EQ(list.head, nullptr);

  AppendChain(list.head, new Node(1, &deleted));
  EXPECT_EQ(ValuesOf(list.head), (std::vector<int>{1}));
  Node* more = new Node(2, &deleted);
  more->next = new Node(3, &deleted);
  AppendChain(list.head, more);
  EXPECT_EQ(ValuesOf(list.head), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ChainTail(list.head)->value, 3);

  ReverseChain(list.head);
  EXPECT_EQ(ValuesOf(list.head), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ChainTail(list.head)->value, 1);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(NodeChainTest, RemoveNodeUnlinksDeletesAndCounts) {
  struct Case {
    int previousIndex;      // -1: remove the head
    int expectedFollowing;  // -1: none follows
    std::vector<int> left;
  } const cases[] = {
      {-1, 2, {2, 3}},
      {0, 3, {1, 3}},
      {1, -1, {1, 2}},
  };
  for (const Case& c : cases) {
    DeleteChain(list.head);
    list = List();
    deleted.clear();
    Fill({1, 2, 3});
    Node* previous = nullptr;
    for (int i = 0; i <= c.previousIndex; ++i) previous = previous ? previous->next : list.head;
    Node* node = previous ? previous->next : list.head;
    const int removed = node->value;
    Node* following = RemoveNode(list, previous, node);
    EXPECT_EQ(following ? following->value : -1, c.expectedFollowing) << removed;
    EXPECT_EQ(ValuesOf(list.head), c.left) << removed;
    EXPECT_EQ(list.count, 2) << removed;
    EXPECT_EQ(deleted, std::vector<int>{removed});
  }
}

TEST_F(NodeChainTest, TakeChainOfHandsEverythingOverAndEmptiesTheSource) {
  Fill({4, 5});
  list.box.Extend(7, -2);
  List to;
  TakeChainOf(to, list);
  EXPECT_EQ(ValuesOf(to.head), (std::vector<int>{4, 5}));
  EXPECT_EQ(to.count, 2);
  EXPECT_EQ(to.box.maxX, 7);
  EXPECT_EQ(to.box.minY, -2);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.box.IsEmpty());
  DeleteChain(to.head);
  EXPECT_EQ(deleted, (std::vector<int>{4, 5}));
}

}  // namespace
