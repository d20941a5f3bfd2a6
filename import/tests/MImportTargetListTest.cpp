// What the target tree of the import shows of an import tree, and how far a Remove reaches:
// never past the removed item's root item, so other volumes' project groups stay listed.
#include "import/MImportTargetList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "import/MMediumEntry.h"

namespace {

// Adds a child of class T labelled `label` → it.
template <typename T>
T* Add(MTreeNode& parent, const char* label, bool group = false) {
  auto child = std::make_unique<T>(label);
  child->label = label;
  if (group) child->kindFlags |= MTreeNode::kProjectGroup;
  T* made = child.get();
  parent.AddChild(std::move(child));
  return made;
}

std::vector<std::string> Labels(const std::vector<MTreeNode*>& nodes) {
  std::vector<std::string> labels;
  for (const MTreeNode* node : nodes) labels.push_back(node->label.c_str());
  return labels;
}

// Two volumes: A with group A1 (a1, a2) and an unchecked group A2 (a3); B with groups B1 (b1)
// and B2 (b2). Every image but a3 is checked.
class MImportTargetListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MMediumVolume* a = Add<MMediumVolume>(root_, "A");
    a1_ = Add<MMediumDirectory>(*a, "A1", true);
    first_ = Add<MMediumFileEntry>(*a1_, "a1");
    second_ = Add<MMediumFileEntry>(*a1_, "a2");
    Add<MMediumFileEntry>(*Add<MMediumDirectory>(*a, "A2", true), "a3");
    MMediumVolume* b = Add<MMediumVolume>(root_, "B");
    b1_ = Add<MMediumDirectory>(*b, "B1", true);
    Add<MMediumFileEntry>(*b1_, "b1")->SetChecked(true);
    Add<MMediumFileEntry>(*Add<MMediumDirectory>(*b, "B2", true), "b2")->SetChecked(true);
    first_->SetChecked(true);
    second_->SetChecked(true);
  }

  MTreeNode root_;
  MMediumDirectory* a1_ = nullptr;
  MMediumDirectory* b1_ = nullptr;
  MMediumFileEntry* first_ = nullptr;
  MMediumFileEntry* second_ = nullptr;
};

TEST_F(MImportTargetListTest, TheRootItemsAreTheCheckedProjectGroups) {
  EXPECT_EQ(Labels(MImportTargetList::ProjectGroups(root_)),
            (std::vector<std::string>{"A1", "B1", "B2"}));
  EXPECT_EQ(Labels(MImportTargetList::CheckedChildren(*a1_)),
            (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(MImportTargetListTest, RemovingTheLastImageOfAGroupTakesOnlyThatGroupsItem) {
  // Another checked image keeps the project item.
  EXPECT_EQ(MImportTargetList::Remove({first_, a1_}), 1u);
  EXPECT_EQ(Labels(MImportTargetList::CheckedChildren(*a1_)), std::vector<std::string>{"a2"});
  EXPECT_EQ(Labels(MImportTargetList::ProjectGroups(root_)),
            (std::vector<std::string>{"A1", "B1", "B2"}));
  // The only checked image takes its project item with it, and the walk ends there: volume A
  // holds nothing checked now, and B's groups stay listed.
  EXPECT_EQ(MImportTargetList::Remove({second_, a1_}), 2u);
  EXPECT_EQ(Labels(MImportTargetList::ProjectGroups(root_)),
            (std::vector<std::string>{"B1", "B2"}));
  // A group item removed as a whole; nothing to remove for an empty path.
  EXPECT_EQ(MImportTargetList::Remove({b1_}), 1u);
  EXPECT_EQ(Labels(MImportTargetList::ProjectGroups(root_)), std::vector<std::string>{"B2"});
  EXPECT_EQ(MImportTargetList::Remove({}), 0u);
}

}  // namespace
