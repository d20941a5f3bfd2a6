#include "foundation/MDynClass.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kMarker1 = 0xfea29c5e;
constexpr uint32_t kMarker2 = 0x1f385cad;

// The registry lives in storage that is zero when the program is loaded, so the first
// descriptor constructed, in whichever translation unit, finds the marker words unset and builds
// the state; the order of static initialisation does not matter.
struct RegistryState {
  MDynClass* root;
  // Descriptors with at least one base not registered yet.
  MArray<MDynClass*>* pending;
  int32_t liveCount;
  uint32_t marker1;
  uint32_t marker2;
};

constinit RegistryState g_registry = {nullptr, nullptr, 0, 0, 0};

bool RegistryExists()
{
  return g_registry.marker1 == kMarker1 && g_registry.marker2 == kMarker2;
}

void CopyBounded(char* target, const char* text, int maximum)
{
  std::memset(target, 0, size_t(maximum) + 1);
  if (text != nullptr)
    std::strncpy(target, text, size_t(maximum));
}

}  // namespace

MDynClass MDynClass::Register(const char* name, CreateFunction create, const char* base1,
                              const char* base2, const char* base3, const char* base4)
{
  const char* const bases[4] = {base1, base2, base3, base4};
  return MDynClass(name, nullptr, 0, 0, create, bases);
}

MDynClass MDynClass::RegisterTagged(const char* name, const char* tag, uint8_t major,
                                    uint8_t minor, CreateFunction create, const char* base1,
                                    const char* base2, const char* base3, const char* base4)
{
  const char* const bases[4] = {base1, base2, base3, base4};
  return MDynClass(name, tag, major, minor, create, bases);
}

MDynClass::MDynClass() : m_major(0), m_minor(0), m_create(nullptr)
{
  CopyBounded(m_name, "MDynBase", kMaxNameLength);
  CopyBounded(m_tag, nullptr, kMaxTagLength);
  ++g_registry.liveCount;
}

MDynClass::MDynClass(const char* name, const char* tag, uint8_t major, uint8_t minor,
                     CreateFunction create, const char* const bases[4])
    : m_major(0), m_minor(0), m_create(nullptr)
{
  if (RegistryExists()) {
    ++g_registry.liveCount;
  } else {
    // The root's own count stands for this first descriptor.
    auto* pending = new (std::nothrow) MArray<MDynClass*>;
    g_registry.liveCount = 0;
    auto* root = pending != nullptr ? new (std::nothrow) MDynClass : nullptr;
    if (root == nullptr) {
      delete pending;
      g_registry = {nullptr, nullptr, 0, 0, 0};
    } else {
      g_registry.root = root;
      g_registry.pending = pending;
      g_registry.marker1 = kMarker1;
      g_registry.marker2 = kMarker2;
    }
  }

  CopyBounded(m_name, name, kMaxNameLength);
  CopyBounded(m_tag, tag, kMaxTagLength);
  if (HasTag()) {
    m_major = major;
    m_minor = minor;
  }
  m_create = create;

  if (!RegistryExists())
    return;
  ResolveWaitingClasses();
  LinkBases(bases);
}

MDynClass::~MDynClass()
{
  // The root is destroyed below, after the state has been cleared, and so returns here.
  if (!RegistryExists())
    return;
  if (--g_registry.liveCount != 0)
    return;
  MDynClass* root = g_registry.root;
  MArray<MDynClass*>* pending = g_registry.pending;
  g_registry = {nullptr, nullptr, 0, 0, 0};
  delete root;
  delete pending;
}

void MDynClass::ResolveWaitingClasses()
{
  MArray<MDynClass*>& pending = *g_registry.pending;
  uint32_t i = 0;
  while (i < pending.GetCount()) {
    MDynClass* waiting = *pending.GetAt(i);
    for (uint32_t k = 0; k < waiting->m_unresolvedNames.GetCount(); ++k) {
      if (std::strcmp(*waiting->m_unresolvedNames.GetAt(k), m_name) != 0)
        continue;
      m_derived.Insert(waiting, 0, kGrowBy);
      *waiting->m_bases.GetAt(*waiting->m_unresolvedSlots.GetAt(k)) = this;
      waiting->m_unresolvedNames.RemoveAt(k, kShrinkAt);
      waiting->m_unresolvedSlots.RemoveAt(k, kShrinkAt);
      break;
    }
    if (waiting->IsPending())
      ++i;
    else
      pending.RemoveAt(i, kShrinkAt);
  }
}

void MDynClass::LinkBases(const char* const bases[4])
{
  MArray<MDynClass*>& pending = *g_registry.pending;
  for (int k = 0; k < 4; ++k) {
    const char* baseName = bases[k];
    if (baseName == nullptr)
      continue;
    auto named = [baseName](const MDynClass& d) { return std::strcmp(d.m_name, baseName) == 0; };
    MDynClass* base = g_registry.root->Walk(named, kSearchDerived);
    for (uint32_t i = 0; base == nullptr && i < pending.GetCount(); ++i)
      base = (*pending.GetAt(i))->Walk(named, kSearchDerived);
    // A base found in this class's own subtree would close a cycle in the tree: such a name
    // stays unresolved.
    if (base != nullptr &&
        Walk([base](const MDynClass& d) { return &d == base; }, kSearchDerived) != nullptr)
      base = nullptr;

    if (base != nullptr) {
      base->m_derived.Insert(this, 0, kGrowBy);
      m_bases.Insert(base, 0, kGrowBy);
      continue;
    }
    if (!IsPending())
      pending.Insert(this, 0, kGrowBy);
    m_unresolvedSlots.Insert(m_bases.GetCount(), 0, kGrowBy);
    m_bases.Insert(nullptr, 0, kGrowBy);
    MString unresolved;
    unresolved = baseName;
    m_unresolvedNames.Insert(unresolved, 0, kGrowBy);
  }
}

template <class Matches>
MDynClass* MDynClass::Walk(const Matches& matches, uint32_t flags)
{
  if (matches(*this))
    return this;
  if ((flags & kSearchBases) != 0) {
    for (uint32_t i = 0; i < m_bases.GetCount(); ++i) {
      MDynClass* base = *m_bases.GetAt(i);
      if (base == nullptr)
        continue;
      if (MDynClass* hit = base->Walk(matches, kSearchBases))
        return hit;
    }
  }
  if ((flags & kSearchDerived) != 0) {
    for (uint32_t i = 0; i < m_derived.GetCount(); ++i) {
      if (MDynClass* hit = (*m_derived.GetAt(i))->Walk(matches, kSearchDerived))
        return hit;
    }
  }
  return nullptr;
}

// Descriptors are never const objects (registration keeps extending them), so the const
// lookups may walk them through the changeable form.
const MDynClass* MDynClass::FindByName(const char* name, uint32_t flags) const
{
  if (name == nullptr)
    return nullptr;
  return const_cast<MDynClass*>(this)->Walk(
      [name](const MDynClass& d) { return std::strcmp(d.m_name, name) == 0; }, flags);
}

const MDynClass* MDynClass::Find(const MDynClass* descriptor, uint32_t flags) const
{
  if (descriptor == nullptr)
    return nullptr;
  return const_cast<MDynClass*>(this)->Walk(
      [descriptor](const MDynClass& d) { return &d == descriptor; }, flags);
}

const MDynClass* MDynClass::FindByTag(const char* tag, uint32_t flags) const
{
  if (tag == nullptr || tag[0] == '\0')
    return nullptr;
  return const_cast<MDynClass*>(this)->Walk(
      [tag](const MDynClass& d) { return std::strncmp(d.m_tag, tag, kMaxTagLength) == 0; },
      flags);
}

const MDynClass* MDynClass::FindClassByTag(const char* tag)
{
  const MDynClass* root = GetRoot();
  return root != nullptr ? root->FindByTag(tag, kSearchDerived) : nullptr;
}

const MDynClass* MDynClass::FindByTagFromRoot(const char* tag)
{
  return FindClassByTag(tag);
}

void MDynClass::Visit(Visitor visit, void* context) const
{
  if (visit != nullptr)
    visit(*this, context);
  for (uint32_t i = 0; i < m_derived.GetCount(); ++i)
    (*m_derived.GetAt(i))->Visit(visit, context);
}

void MDynClass::WalkTree(const MDynClass* start, Visitor visit, void* context)
{
  if (!RegistryExists())
    return;
  const MArray<MDynClass*>& pending = *g_registry.pending;
  for (uint32_t i = 0; i < pending.GetCount(); ++i)
    (*pending.GetAt(i))->Visit(visit, context);
  (start != nullptr ? start : g_registry.root)->Visit(visit, context);
}

namespace {

MDynBase* CreateFound(const MDynClass* found)
{
  if (found == nullptr || found->GetCreateFunction() == nullptr)
    return nullptr;
  return found->GetCreateFunction()();
}

}  // namespace

MDynBase* MDynClass::CreateByClass(const MDynClass* descriptor)
{
  const MDynClass* root = GetRoot();
  return root != nullptr ? CreateFound(root->Find(descriptor, kSearchDerived)) : nullptr;
}

MDynBase* MDynClass::CreateByName(const char* name)
{
  const MDynClass* root = GetRoot();
  return root != nullptr ? CreateFound(root->FindByName(name, kSearchDerived)) : nullptr;
}

MDynBase* MDynClass::CreateByTag(const char* tag)
{
  const MDynClass* root = GetRoot();
  return root != nullptr ? CreateFound(root->FindByTag(tag, kSearchDerived)) : nullptr;
}

const MDynClass* MDynClass::GetRoot()
{
  return RegistryExists() ? g_registry.root : nullptr;
}
