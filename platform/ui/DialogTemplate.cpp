#include "platform/ui/DialogTemplate.h"

#include <wx/mstream.h>
#include <wx/statbox.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <map>

#include "platform/ui/NativeControls.h"

namespace vx::ui {

wxString XrcName(UINT id) { return wxString::Format("%u", id); }

namespace {
// The first 16-bit id wxWidgets does not take as it is, and the last one that fits into its own
// range below it.
constexpr UINT kFirstCarried = 0x7FFF;
constexpr UINT kLastCarried = kFirstCarried + UINT(wxID_AUTO_HIGHEST - wxID_AUTO_LOWEST);
}  // namespace

int WxCommandId(UINT id) {
  if (id >= kFirstCarried && id <= kLastCarried) return wxID_AUTO_HIGHEST - int(id - kFirstCarried);
  return int(id);
}

UINT CommandIdOfWx(int id) {
  if (id >= wxID_AUTO_LOWEST && id <= wxID_AUTO_HIGHEST)
    return kFirstCarried + UINT(wxID_AUTO_HIGHEST - id);
  return UINT(id);
}

namespace {

// The entries of a menu layout take their ids in wxWidgets' form.
void NameMenuEntries(wxXmlNode* node) {
  for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    unsigned long id = 0;
    if (child->GetAttribute("class") == "wxMenuItem" && child->GetAttribute("name").ToULong(&id) &&
        id <= 0xFFFF) {
      child->DeleteAttribute("name");
      child->AddAttribute("name", wxString::Format("%d", WxCommandId(UINT(id))));
    }
    NameMenuEntries(child);
  }
}

}  // namespace

namespace {
// The titles of the objects of the layouts loaded.
std::map<std::pair<uint32_t, UINT>, std::string>& Titles() {
  static std::map<std::pair<uint32_t, UINT>, std::string> titles;
  return titles;
}
}  // namespace

std::string XrcTitle(uint32_t type, UINT id) {
  if (LoadXrcResource(type, id).empty()) return std::string();
  auto it = Titles().find({type, id});
  return it != Titles().end() ? it->second : std::string();
}

namespace {
// The class of each layout loaded, by type and id.
std::map<std::pair<uint32_t, UINT>, std::string>& Loaded() {
  static std::map<std::pair<uint32_t, UINT>, std::string> loaded;
  return loaded;
}
}  // namespace

void ForgetXrcResources() {
  for (const auto& [key, rootClass] : Loaded())
    wxXmlResource::Get()->Unload(wxString::Format("vx-%u-%u", key.first, key.second));
  Loaded().clear();
  Titles().clear();
}

std::string LoadXrcResource(uint32_t type, UINT id, std::string* message) {
  auto& loaded = Loaded();
  auto known = loaded.find({type, id});
  if (known != loaded.end()) return known->second;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!vx::platform::FindResource(nullptr, id, type, data, size)) {
    if (message != nullptr) *message = "The program has no resource " + std::to_string(id) + ".";
    return std::string();
  }
  wxMemoryInputStream stream(data, size);
  auto document = std::make_unique<wxXmlDocument>();
  if (!document->Load(stream) || document->GetRoot() == nullptr) {
    if (message != nullptr) *message = "Resource " + std::to_string(id) + " is no XRC layout.";
    return std::string();
  }
  // The class of the object named by the id.
  std::string rootClass;
  for (wxXmlNode* node = document->GetRoot()->GetChildren(); node != nullptr;
       node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE || node->GetAttribute("name") != XrcName(id))
      continue;
    rootClass = std::string(node->GetAttribute("class").utf8_str());
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
      if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "title")
        Titles()[{type, id}] = std::string(child->GetNodeContent().utf8_str());
  }
  if (rootClass.empty()) {
    if (message != nullptr)
      *message = "Resource " + std::to_string(id) + " defines no object of its id.";
    return std::string();
  }
  if (type == RT_MENU) NameMenuEntries(document->GetRoot());
  const wxString name = wxString::Format("vx-%u-%u", type, id);
  if (!wxXmlResource::Get()->LoadDocument(document.release(), name)) {
    if (message != nullptr) *message = "Resource " + std::to_string(id) + " cannot be loaded.";
    return std::string();
  }
  loaded[{type, id}] = rootClass;
  return rootClass;
}

void WrapTemplateControls(wxWindow* root) {
  for (wxWindow* child : root->GetChildren()) {
    if (child->IsTopLevel()) continue;
    // The box of a static-box sizer holds the controls it frames, where a dialog's group box is
    // only their sibling: it stays without a handle, so that its controls are the dialog's own
    // (found by id, reporting to the dialog).
    const bool framing =
        dynamic_cast<wxStaticBox*>(child) != nullptr && !child->GetChildren().empty();
    if (HandleOf(child) == nullptr && !framing) {
      const wxString name = child->GetName();
      long id = 0;
      if (!name.empty() && name.ToLong(&id)) WrapNativeControl(child, int(id));
    }
    WrapTemplateControls(child);
  }
}

}  // namespace vx::ui
