#pragma once
// MUpdateBase: the base of the update hints, the one channel by which documents, views, frames,
// bars, pages and visualisation objects tell each other of every change.
//
// A sender builds a hint on its stack (or keeps one as a member for a series), fills it, calls
// Send and destroys it when Send returns; reference counting is not used for these temporaries.
// The hint carries its sender and its document: the sender is the address by which a component
// names itself (the same `this` when it sends and when it tests IsSentBy), or null; the document
// is the one the hint concerns, or null until Send fills it in.
//
// Registered as "MUpdateBase", base "MDynBase", abstract (no create function). The hint classes
// derive from it; Write and Read of the hint base write and read nothing.
//
// Single-threaded: the user-interface thread builds, sends and handles every hint.
#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "objects/HintRouting.h"

class MUpdateBase : public virtual MDynBase {
 public:
  static MDynClass classMUpdateBase;

  // Sender and document null.
  MUpdateBase() = default;
  MUpdateBase(const void* sender, MHintDocument* document) : sender_(sender), document_(document) {}

  // Stores both. The one operation of the hint interface: every hint class shares it.
  virtual void SetSource(const void* sender, MHintDocument* document);
  // SetSource with a null sender.
  void SetDocument(MHintDocument* document) { SetSource(nullptr, document); }
  // SetSource with the other hint's sender and document.
  void SetSourceFrom(const MUpdateBase& other) { SetSource(other.sender_, other.document_); }

  const void* GetSender() const { return sender_; }
  MHintDocument* GetDocument() const { return document_; }
  // True when `component` (never null) sent the hint: receivers that send hints of their own use
  // it to drop what they sent themselves.
  bool IsSentBy(const void* component) const {
    return component != nullptr && sender_ == component;
  }

  // Delivers the hint, synchronously:
  //   1. a hint without a document is given the main window's active document, with a null
  //      sender (nothing changes when there is no main window or no active document);
  //   2. the document, when the hint has one, receives it (MHintDocument::SendUpdate);
  //   3. then the main window, when there is one, receives it (MHintWindow::OnHint).
  // Without a document the hint reaches only the main window; without a main window only the
  // document and its views; with neither, nobody. The main window is looked up again after the
  // document's delivery, so a reaction that closed it is not called. Reports nothing. A hint
  // may be sent more than once; Send changes nothing but the source of step 1.
  void Send();

  // The main window of the program, which app/ sets when its main frame exists and clears
  // before the frame goes; null in a batch run, where hints reach documents only.
  static void SetMainWindow(MHintWindow* window);
  static MHintWindow* GetMainWindow();

  // --- Registry operations -------------------------------------------------------------------
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

 private:
  const void* sender_ = nullptr;
  MHintDocument* document_ = nullptr;
};
