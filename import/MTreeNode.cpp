#include "import/MTreeNode.h"

MTreeNode::MTreeNode() = default;

MTreeNode::MTreeNode(const MTreeNode& other)
    : label(other.label),
      checked(other.checked),
      kindFlags(other.kindFlags),
      isContainer(other.isContainer),
      itemRecord(other.itemRecord),
      parent_(other.parent_) {
  for (const auto& child : other.children_) AddChild(child->Clone());
}

MTreeNode::~MTreeNode() = default;

std::unique_ptr<MTreeNode> MTreeNode::Clone() const { return std::make_unique<MTreeNode>(*this); }

void MTreeNode::DeleteChildren() { children_.clear(); }

bool MTreeNode::Expand() { return false; }

bool MTreeNode::CanExpand() { return true; }

void MTreeNode::AddChild(std::unique_ptr<MTreeNode> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

std::unique_ptr<MTreeNode> MTreeNode::RemoveChild(size_t index) {
  if (index >= children_.size()) return nullptr;
  std::unique_ptr<MTreeNode> child = std::move(children_[index]);
  children_.erase(children_.begin() + std::ptrdiff_t(index));
  child->parent_ = nullptr;
  return child;
}

bool MTreeNode::IsAnyChecked() {
  if (children_.empty()) return checked != 0;
  checked = 0;
  for (const auto& child : children_) {
    if (child->IsAnyChecked()) {
      checked = 1;
      return true;
    }
  }
  return false;
}

void MTreeNode::SetChecked(bool flag) {
  checked = flag ? 1 : 0;
  if (flag && parent_ != nullptr) parent_->IsAnyChecked();
  for (const auto& child : children_) child->SetChecked(flag);
}
