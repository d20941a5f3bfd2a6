/*
 * Collects the checked nodes that the target tree shows and clears checks from an item upwards.
 * The returned pointers are borrowed from the import tree.
 */
#include "import/MImportTargetList.h"

#include "import/MTreeNode.h"

namespace {

// A node goes in before its descendants, and the search also continues below groups and unchecked
// nodes.
void CollectGroups(MTreeNode& node, std::vector<MTreeNode*>& groups) {
  if (node.HasKind(MTreeNode::kProjectGroup) && node.IsAnyChecked()) groups.push_back(&node);
  for (size_t i = 0; i < node.GetChildCount(); ++i) CollectGroups(*node.GetChild(i), groups);
}

}  // namespace

std::vector<MTreeNode*> MImportTargetList::ProjectGroups(MTreeNode& root) {
  std::vector<MTreeNode*> groups;
  CollectGroups(root, groups);
  return groups;
}

std::vector<MTreeNode*> MImportTargetList::CheckedChildren(MTreeNode& node) {
  std::vector<MTreeNode*> children;
  for (size_t i = 0; i < node.GetChildCount(); ++i) {
    MTreeNode* child = node.GetChild(i);
    if (child->IsAnyChecked()) children.push_back(child);
  }
  return children;
}

size_t MImportTargetList::Remove(const std::vector<MTreeNode*>& itemPath) {
  if (itemPath.empty()) return 0;
  itemPath[0]->SetChecked(false);
  size_t removed = 1;
  // The lower node must be unchecked before its parent is asked, because the parent's answer
  // covers it. If itemPath[1] still has another checked child, the result is 1.
  while (removed < itemPath.size() && !itemPath[removed]->IsAnyChecked()) {
    itemPath[removed]->SetChecked(false);
    ++removed;
  }
  return removed;
}
