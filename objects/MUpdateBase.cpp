/*
 * Routes a hint to its document and then to the main window through one window pointer shared by
 * all hints, which is not owned here. The source stored by SetSource decides the route, and Send
 * fills in a missing document before it delivers.
 */
#include "objects/MUpdateBase.h"

MDynClass MUpdateBase::classMUpdateBase = MDynClass::Register("MUpdateBase", nullptr, "MDynBase");

namespace {

// Constant initialisation makes this null before any dynamic initialiser runs.
constinit MHintWindow* g_mainWindow = nullptr;

}  // namespace

void MUpdateBase::SetSource(const void* sender, MHintDocument* document) {
  sender_ = sender;
  document_ = document;
}

void MUpdateBase::Send() {
  if (document_ == nullptr) {
    MHintDocument* active = g_mainWindow != nullptr ? g_mainWindow->GetActiveDocument() : nullptr;
    // The document found here stays in the hint, so sending it again reaches the same document
    // even if another has become active.
    if (active != nullptr) SetSource(nullptr, active);
  }
  if (document_ != nullptr) document_->SendUpdate(*this);
  if (g_mainWindow != nullptr) g_mainWindow->OnHint(*this);
}

void MUpdateBase::SetMainWindow(MHintWindow* window) { g_mainWindow = window; }

MHintWindow* MUpdateBase::GetMainWindow() { return g_mainWindow; }

const MDynClass* MUpdateBase::GetDynClass() const { return &classMUpdateBase; }

void* MUpdateBase::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateBase ? static_cast<MUpdateBase*>(this)
                                         : MDynBase::Cast(descriptor);
}
