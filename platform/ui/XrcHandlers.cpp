/*
 * Teaches wxWidgets' XRC loader to build controls that are made through window handles.
 * AddXrcHandlers registers the handlers; for each object node the loader asks CanHandle, which
 * compares the class name, and the match's DoCreateResource makes the control. That method reads
 * position, size and id from the node, creates the window, applies the common attributes through
 * Finish, and returns the wxWindow behind the handle, since the loader works with wx objects. The
 * shared base class holds the style parsing and the common attributes.
 */
#include "platform/ui/XrcHandlers.h"

#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <string>

#include "platform/ui/CCheckListBox.h"
#include "platform/ui/OwnerDrawButton.h"
#include "platform/ui/OwnerDrawCombo.h"
#include "platform/ui/ReportList.h"
#include "platform/ui/TreeWindow.h"
#include "platform/ui/WindowSystem.h"

namespace vx::ui {
namespace {

class Handler : public wxXmlResourceHandler {
 protected:
  // The Win32 style bits of <winstyle> (0x... or decimal), with the child and visibility bits.
  DWORD WinStyle() {
    const wxString text = GetParamValue("winstyle");
    // Base 0 lets the prefix choose the radix: "0x10" gives 16, "16" gives 16, but a leading zero
    // means octal, so "010" gives 8. A missing parameter is empty text and gives 0.
    DWORD style = DWORD(std::strtoul(text.utf8_str(), nullptr, 0));
    // These bits are added whatever the template says: "0x3" becomes 0x50010003, or 0x40010003
    // when the object is hidden.
    style |= WS_CHILD | WS_TABSTOP;
    if (!GetBool("hidden", false)) style |= WS_VISIBLE;
    return style;
  }

  // What every window of a template may have: enabled, tooltip, hidden.
  void Finish(wxWindow* window) {
    // Acts only on an explicit false; a template without <enabled> leaves the window as its
    // creation made it.
    if (HasParam("enabled") && !GetBool("enabled", true)) window->Enable(false);
    if (HasParam("tooltip")) window->SetToolTip(GetText("tooltip"));
    if (GetBool("hidden", false)) window->Hide();
  }
};

class OwnerDrawButtonHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxOwnerDrawButton"); }
  wxObject* DoCreateResource() override {
    const std::string label = FromWx(GetText("label"));
    HWND h = CreateOwnerDrawButton(m_parentAsWindow, GetPosition(), GetSize(), label.c_str(),
                                   WinStyle(), GetID());
    Finish(h->window);
    return h->window;
  }
};

class CustomHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxCustom"); }
  wxObject* DoCreateResource() override {
    const std::string className = std::string(GetParamValue("windowclass").utf8_str());
    const std::string label = FromWx(GetText("label"));
    HWND h = CreateWindowOfClass(className.c_str(), label.c_str(), WinStyle(), 0, m_parentAsWindow,
                                 GetPosition(), GetSize(), GetID(), nullptr, nullptr);
    // The class name comes from the template, so creation can fail; this must be caught before
    // Finish, because h->window is read there.
    if (h == nullptr) {
      ReportError(wxString::Format("window class \"%s\" cannot make its window",
                                   wxString::FromUTF8(className.c_str())));
      return nullptr;
    }
    Finish(h->window);
    return h->window;
  }
};

class OwnerDrawComboHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxOwnerDrawCombo"); }
  wxObject* DoCreateResource() override {
    HWND h = CreateOwnerDrawCombo(
        m_parentAsWindow, GetPosition(), GetSize(),
        WinStyle() | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, GetID());
    Finish(h->window);
    return h->window;
  }
};

class ReportListHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxReportList"); }
  wxObject* DoCreateResource() override {
    HWND h = CreateReportList(m_parentAsWindow, GetPosition(), GetSize(), WinStyle(), GetID());
    Finish(h->window);
    return h->window;
  }
};

class TreeHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxTreeCtrl"); }
  wxObject* DoCreateResource() override {
    HWND h = CreateTreeWindow(m_parentAsWindow, GetPosition(), GetSize(), WinStyle(), GetID());
    Finish(h->window);
    return h->window;
  }
};

class CheckListHandler : public Handler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "vxCheckListBox"); }
  wxObject* DoCreateResource() override {
    HWND h = CreateCheckList(m_parentAsWindow, GetPosition(), GetSize(), WinStyle(), GetID());
    Finish(h->window);
    return h->window;
  }
};

}  // namespace

void AddXrcHandlers(wxXmlResource& resources) {
  // The resource object takes ownership of each handler, so none is deleted here.
  resources.AddHandler(new OwnerDrawButtonHandler);
  resources.AddHandler(new CustomHandler);
  resources.AddHandler(new OwnerDrawComboHandler);
  resources.AddHandler(new ReportListHandler);
  resources.AddHandler(new TreeHandler);
  resources.AddHandler(new CheckListHandler);
}

}  // namespace vx::ui
