#include "platform/ui/CMenu.h"

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/WindowSystem.h"

// A menu: a bar of menus or one menu, owned by this record until a frame or a parent menu takes
// it.
struct HMENU__ {
  wxMenuBar* bar = nullptr;
  wxMenu* menu = nullptr;
  bool owned = true;
  std::unique_ptr<CMenu> object;  // FromHandle's object
};

namespace {

std::map<const void*, std::unique_ptr<HMENU__>>& Menus() {
  static std::map<const void*, std::unique_ptr<HMENU__>> menus;
  return menus;
}

HMENU RecordOf(wxMenu* menu) {
  if (menu == nullptr) return nullptr;
  std::unique_ptr<HMENU__>& record = Menus()[menu];
  if (!record) {
    record = std::make_unique<HMENU__>();
    record->menu = menu;
    record->owned = false;
  }
  return record.get();
}

HMENU NewRecord(wxMenuBar* bar, wxMenu* menu) {
  auto record = std::make_unique<HMENU__>();
  record->bar = bar;
  record->menu = menu;
  HMENU h = record.get();
  Menus()[bar != nullptr ? static_cast<const void*>(bar) : static_cast<const void*>(menu)] =
      std::move(record);
  return h;
}

// The entry of a command id, or of a position, of a menu (a bar's positions are its menus).
wxMenuItem* ItemOf(HMENU h, UINT which, UINT flags) {
  if (h == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (h->menu == nullptr || which >= h->menu->GetMenuItemCount()) return nullptr;
    return h->menu->FindItemByPosition(which);
  }
  const int id = vx::ui::WxCommandId(which);
  if (h->bar != nullptr) return h->bar->FindItem(id);
  return h->menu != nullptr ? h->menu->FindItem(id) : nullptr;
}

wxString LabelOf(const char* text) { return vx::ui::ToWx(text != nullptr ? text : ""); }

// A check can only be set on a check entry: the entry becomes one where it stands.
wxMenuItem* MakeCheckable(wxMenuItem* item) {
  if (item == nullptr || item->IsCheckable()) return item;
  wxMenu* menu = item->GetMenu();
  size_t position = 0;
  menu->FindChildItem(item->GetId(), &position);
  const int id = item->GetId();
  const wxString label = item->GetItemLabel();
  const bool enabled = item->IsEnabled();
  menu->Destroy(item);
  wxMenuItem* check = menu->InsertCheckItem(position, id, label);
  check->Enable(enabled);
  return check;
}

}  // namespace

namespace vx::ui {
wxMenuBar* MenuBarOf(HMENU menu) { return menu != nullptr ? menu->bar : nullptr; }
HMENU MenuHandleOf(wxMenu* menu) { return RecordOf(menu); }
}  // namespace vx::ui

CMenu::~CMenu() {
  HMENU h = m_hMenu;
  if (h != nullptr && h->object.get() != this && h->owned) DestroyMenu();
}

BOOL CMenu::CreateMenu() {
  if (m_hMenu != nullptr) return FALSE;
  m_hMenu = NewRecord(new wxMenuBar, nullptr);
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu != nullptr) return FALSE;
  m_hMenu = NewRecord(nullptr, new wxMenu);
  return TRUE;
}

BOOL CMenu::LoadMenu(UINT id) {
  if (m_hMenu != nullptr) return FALSE;
  const std::string kind = vx::ui::LoadXrcResource(RT_MENU, id);
  if (kind == "wxMenuBar") {
    wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(nullptr, vx::ui::XrcName(id));
    if (bar == nullptr) return FALSE;
    m_hMenu = NewRecord(bar, nullptr);
    return TRUE;
  }
  if (kind == "wxMenu") {
    wxMenu* menu = wxXmlResource::Get()->LoadMenu(vx::ui::XrcName(id));
    if (menu == nullptr) return FALSE;
    m_hMenu = NewRecord(nullptr, menu);
    return TRUE;
  }
  return FALSE;
}

BOOL CMenu::DestroyMenu() {
  HMENU h = m_hMenu;
  if (h == nullptr) return FALSE;
  m_hMenu = nullptr;
  const void* key = h->bar != nullptr ? static_cast<const void*>(h->bar) : h->menu;
  if (h->owned) {
    delete h->bar;
    if (h->bar == nullptr) delete h->menu;
  }
  Menus().erase(key);
  return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
  if (m_hMenu != nullptr || menu == nullptr) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (menu == nullptr) return nullptr;
  if (!menu->object) {
    menu->object = std::make_unique<CMenu>();
    menu->object->m_hMenu = menu;
  }
  return menu->object.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  return InsertMenu(GetMenuItemCount(), flags | MF_BYPOSITION, id, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char* text) {
  HMENU h = m_hMenu;
  if (h == nullptr) return FALSE;
  if (h->bar != nullptr) {
    if (!(flags & MF_POPUP)) return FALSE;
    auto* sub = reinterpret_cast<HMENU>(id);
    if (sub == nullptr || sub->menu == nullptr) return FALSE;
    const size_t count = h->bar->GetMenuCount();
    const bool done = position >= count ? h->bar->Append(sub->menu, LabelOf(text))
                                        : h->bar->Insert(position, sub->menu, LabelOf(text));
    if (done) sub->owned = false;
    return done ? TRUE : FALSE;
  }
  if (h->menu == nullptr) return FALSE;
  const size_t count = h->menu->GetMenuItemCount();
  if (!(flags & MF_BYPOSITION)) {
    size_t found = count;
    if (h->menu->FindChildItem(vx::ui::WxCommandId(position), &found) == nullptr) found = count;
    position = UINT(found);
  }
  const size_t at = std::min<size_t>(position, count);
  wxMenuItem* item = nullptr;
  if (flags & MF_SEPARATOR) {
    item = h->menu->InsertSeparator(at);
  } else if (flags & MF_POPUP) {
    auto* sub = reinterpret_cast<HMENU>(id);
    if (sub == nullptr || sub->menu == nullptr) return FALSE;
    item = h->menu->Insert(at, wxID_ANY, LabelOf(text), sub->menu);
    sub->owned = false;
  } else if (flags & MF_CHECKED) {
    item = h->menu->InsertCheckItem(at, vx::ui::WxCommandId(UINT(id)), LabelOf(text));
    item->Check(true);
  } else {
    item = h->menu->Insert(at, vx::ui::WxCommandId(UINT(id)), LabelOf(text));
  }
  if (item != nullptr && (flags & (MF_GRAYED | MF_DISABLED))) item->Enable(false);
  return item != nullptr ? TRUE : FALSE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  wxMenuItem* item = ItemOf(m_hMenu, position, flags);
  if (item == nullptr) return FALSE;
  item->GetMenu()->Destroy(item);
  return TRUE;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
  wxMenuItem* item = ItemOf(m_hMenu, id, enable & MF_BYPOSITION);
  if (item == nullptr) return 0xFFFFFFFF;
  const UINT previous = item->IsEnabled() ? MF_ENABLED : MF_GRAYED;
  item->Enable((enable & (MF_GRAYED | MF_DISABLED)) == 0);
  return previous;
}

UINT CMenu::CheckMenuItem(UINT id, UINT check) {
  wxMenuItem* item = ItemOf(m_hMenu, id, check & MF_BYPOSITION);
  if (item == nullptr) return 0xFFFFFFFF;
  const UINT previous = item->IsCheckable() && item->IsChecked() ? MF_CHECKED : MF_UNCHECKED;
  const bool on = (check & MF_CHECKED) != 0;
  if (on || item->IsCheckable()) MakeCheckable(item)->Check(on);
  return previous;
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const {
  wxMenuItem* item = ItemOf(m_hMenu, id, flags);
  if (item == nullptr) return 0xFFFFFFFF;
  UINT state = 0;
  if (!item->IsEnabled()) state |= MF_GRAYED;
  if (item->IsCheckable() && item->IsChecked()) state |= MF_CHECKED;
  if (item->IsSeparator()) state |= MF_SEPARATOR;
  if (item->IsSubMenu()) state |= MF_POPUP;
  return state;
}

UINT CMenu::GetMenuItemCount() const {
  if (m_hMenu == nullptr) return 0;
  if (m_hMenu->bar != nullptr) return UINT(m_hMenu->bar->GetMenuCount());
  return m_hMenu->menu != nullptr ? UINT(m_hMenu->menu->GetMenuItemCount()) : 0;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (m_hMenu == nullptr || m_hMenu->menu == nullptr || position < 0) return 0xFFFFFFFF;
  wxMenuItem* item = ItemOf(m_hMenu, UINT(position), MF_BYPOSITION);
  if (item == nullptr) return 0xFFFFFFFF;
  if (item->IsSubMenu()) return 0xFFFFFFFF;
  return item->IsSeparator() ? 0 : vx::ui::CommandIdOfWx(item->GetId());
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  text.Empty();
  if (m_hMenu != nullptr && m_hMenu->bar != nullptr && (flags & MF_BYPOSITION)) {
    if (id >= m_hMenu->bar->GetMenuCount()) return 0;
    text = vx::ui::FromWx(m_hMenu->bar->GetMenuLabel(id)).c_str();
    return text.GetLength();
  }
  wxMenuItem* item = ItemOf(m_hMenu, id, flags);
  if (item == nullptr) return 0;
  text = vx::ui::FromWx(item->GetItemLabel()).c_str();
  return text.GetLength();
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, const char* text) {
  wxMenuItem* item = ItemOf(m_hMenu, position, flags);
  if (item == nullptr) return FALSE;
  if (text != nullptr) item->SetItemLabel(LabelOf(text));
  if (!(flags & MF_POPUP) && !(flags & MF_SEPARATOR) && id != 0)
    item->SetId(vx::ui::WxCommandId(UINT(id)));
  item->Enable((flags & (MF_GRAYED | MF_DISABLED)) == 0);
  return TRUE;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (m_hMenu == nullptr || position < 0) return nullptr;
  if (m_hMenu->bar != nullptr) {
    if (size_t(position) >= m_hMenu->bar->GetMenuCount()) return nullptr;
    return FromHandle(RecordOf(m_hMenu->bar->GetMenu(size_t(position))));
  }
  wxMenuItem* item = ItemOf(m_hMenu, UINT(position), MF_BYPOSITION);
  return item != nullptr && item->IsSubMenu() ? FromHandle(RecordOf(item->GetSubMenu())) : nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  (void)rect;
  HMENU h = m_hMenu;
  if (h == nullptr || h->menu == nullptr || owner == nullptr || !owner->IsWindow()) return FALSE;
  owner->SendMessage(WM_INITMENUPOPUP, WPARAM(h), 0);
  int chosen = 0;
  vx::ui::ModalRun run;
  run.kind = vx::ui::ModalRun::Kind::kPopupMenu;
  for (wxMenuItem* item : h->menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      run.items.emplace_back(0, std::string());
    } else {
      run.items.emplace_back(item->IsSubMenu() ? 0 : vx::ui::CommandIdOfWx(item->GetId()),
                             vx::ui::FromWx(item->GetItemLabelText()));
    }
  }
  if (vx::ui::ModalScript::Active()) {
    if (vx::ui::ModalScript::Run(run)) {
      if (run.answered) {
        chosen = run.result;
      } else {
        vx::ui::ReportUnscriptedModal("the popup menu was left unanswered");
      }
    }
    // A disabled entry cannot be chosen.
    wxMenuItem* item = chosen != 0 ? h->menu->FindItem(vx::ui::WxCommandId(UINT(chosen))) : nullptr;
    if (item == nullptr || !item->IsEnabled()) chosen = 0;
  } else {
    wxWindow* window = vx::ui::WxOf(owner->m_hWnd);
    const wxPoint at = window->ScreenToClient(wxPoint(x, y));
    chosen = window->GetPopupMenuSelectionFromUser(*h->menu, at);
    chosen = chosen == wxID_NONE ? 0 : int(vx::ui::CommandIdOfWx(chosen));
  }
  if (flags & TPM_RETURNCMD) return chosen;
  if (chosen != 0) owner->PostMessage(WM_COMMAND, MAKEWPARAM(uint32_t(chosen), 0), 0);
  return chosen != 0 ? TRUE : FALSE;
}
