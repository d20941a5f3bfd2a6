#include "platform/ui/NativeControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/ui/CWnd.h"

namespace vx::ui {
namespace {

// A read-only text shows what the program put there: like a static text it takes neither the
// focus (by Tab, at a dialog's start or by a click) nor a caret. GTK would otherwise give its text
// view both.
void MakeTextPassive(wxTextCtrl* text) {
  text->DisableFocusFromKeyboard();
  GtkWidget* widget = text->GetHandle();
  if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
    widget = gtk_bin_get_child(GTK_BIN(widget));
  if (widget == nullptr) return;
  gtk_widget_set_can_focus(widget, FALSE);
  if (GTK_IS_TEXT_VIEW(widget)) gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(widget), FALSE);
}

bool IsCheckable(wxWindow* window) {
  return dynamic_cast<wxCheckBox*>(window) != nullptr ||
         dynamic_cast<wxRadioButton*>(window) != nullptr;
}

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  wxWindow* wx = h->window;
  switch (message) {
    case BM_GETCHECK:
      if (auto* check = dynamic_cast<wxCheckBox*>(wx)) {
        if (check->Is3State())
          return check->Get3StateValue() == wxCHK_UNDETERMINED ? BST_INDETERMINATE
                 : check->IsChecked()                          ? BST_CHECKED
                                                               : BST_UNCHECKED;
        return check->IsChecked() ? BST_CHECKED : BST_UNCHECKED;
      }
      if (auto* radio = dynamic_cast<wxRadioButton*>(wx))
        return radio->GetValue() ? BST_CHECKED : BST_UNCHECKED;
      return BST_UNCHECKED;
    case BM_SETCHECK:
      if (auto* check = dynamic_cast<wxCheckBox*>(wx)) {
        if (check->Is3State()) {
          check->Set3StateValue(wParam == BST_INDETERMINATE ? wxCHK_UNDETERMINED
                                : wParam != 0               ? wxCHK_CHECKED
                                                            : wxCHK_UNCHECKED);
        } else {
          check->SetValue(wParam != 0);
        }
      } else if (auto* radio = dynamic_cast<wxRadioButton*>(wx)) {
        radio->SetValue(wParam != 0);
      }
      return 0;
    case BM_CLICK:
      // As the user's click: a check box toggles, a radio button is checked, then BN_CLICKED.
      if (auto* check = dynamic_cast<wxCheckBox*>(wx)) {
        check->SetValue(!check->IsChecked());
      } else if (auto* radio = dynamic_cast<wxRadioButton*>(wx)) {
        radio->SetValue(true);
      }
      SendCommandToParent(h, BN_CLICKED);
      return 0;
    case WM_SETTEXT:
      // The caption is the native control's label: the button draws what it was given, also
      // when it came from a dialog layout.
      wx->SetLabel(ToWx(lParam != 0 ? reinterpret_cast<const char*>(lParam) : ""));
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      h->text = FromWx(wx->GetLabel());
      return NativeProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
      if (IsCheckable(wx)) return DLGC_BUTTON;
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    default:
      return NativeProc(h, message, wParam, lParam);
  }
}

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* edit = dynamic_cast<wxTextCtrl*>(h->window);
  if (edit == nullptr) return NativeProc(h, message, wParam, lParam);
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  switch (message) {
    case EM_GETSEL:
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = DWORD(from);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = DWORD(to);
      return MAKELRESULT(uint32_t(from), uint32_t(to));
    case EM_SETSEL: {
      const long last = edit->GetLastPosition();
      long start = long(intptr_t(wParam)), end = long(lParam);
      if (start < 0) {
        edit->SetInsertionPoint(edit->GetInsertionPoint());
        return 0;
      }
      if (end < 0 || end > last) end = last;
      if (start > last) start = last;
      edit->SetSelection(start, end);
      return 0;
    }
    case EM_REPLACESEL:
      edit->WriteText(ToWx(reinterpret_cast<const char*>(lParam)));
      return 0;
    case EM_SCROLLCARET:
      // A one-line entry keeps its caret in view by itself (and moving there would drop the
      // selection).
      if (edit->IsMultiLine()) edit->ShowPosition(edit->GetInsertionPoint());
      return TRUE;
    case EM_LIMITTEXT:
      edit->SetMaxLength(static_cast<unsigned long>(wParam));
      return 0;
    case WM_SETFOCUS:
      NativeProc(h, message, wParam, lParam);
      SendCommandToParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NativeProc(h, message, wParam, lParam);
      SendCommandToParent(h, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      if (h->event != nullptr && h->eventMessage == WM_CHAR) break;
      // A character sent by the program (not typed on the keyboard): the edit takes it as it
      // would a typed one.
      if (wParam == VK_BACK) {
        if (to > from) {
          edit->Remove(from, to);
        } else if (from > 0) {
          edit->Remove(from - 1, from);
        }
      } else if (wParam == VK_RETURN) {
        if (edit->IsMultiLine()) edit->WriteText("\n");
      } else if (wParam >= 0x20 && wParam != 0x7F && wParam < 0x100) {
        const char text[2] = {char(wParam), 0};
        edit->WriteText(ToWx(text));
      }
      return 0;
    case WM_KEYDOWN:
      if (h->event != nullptr && h->eventMessage == WM_KEYDOWN) break;
      if (wParam == VK_DELETE) {
        if (to > from) {
          edit->Remove(from, to);
        } else if (from < edit->GetLastPosition()) {
          edit->Remove(from, from + 1);
        }
      } else if (wParam == VK_HOME) {
        edit->SetInsertionPoint(0);
      } else if (wParam == VK_END) {
        edit->SetInsertionPointEnd();
      } else if (wParam == VK_LEFT && from > 0) {
        edit->SetInsertionPoint(from - 1);
      } else if (wParam == VK_RIGHT && to < edit->GetLastPosition()) {
        edit->SetInsertionPoint(to + 1);
      }
      return 0;
    default:
      break;
  }
  return NativeProc(h, message, wParam, lParam);
}

void SendScroll(HWND h, UINT code, int position) {
  HWND parent = ParentOf(h);
  if (parent == nullptr) return;
  const UINT message = (h->style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  Deliver(parent, message, MAKEWPARAM(code, uint32_t(position)), LPARAM(h));
}

void BindSlider(wxSlider* slider, HWND h) {
  struct Kind {
    wxEventTypeTag<wxScrollEvent> type;
    UINT code;
  };
  const Kind kinds[] = {
      {wxEVT_SCROLL_LINEUP, TB_LINEUP},
      {wxEVT_SCROLL_LINEDOWN, TB_LINEDOWN},
      {wxEVT_SCROLL_PAGEUP, TB_PAGEUP},
      {wxEVT_SCROLL_PAGEDOWN, TB_PAGEDOWN},
      {wxEVT_SCROLL_THUMBTRACK, TB_THUMBTRACK},
      {wxEVT_SCROLL_THUMBRELEASE, TB_THUMBPOSITION},
      {wxEVT_SCROLL_TOP, TB_TOP},
      {wxEVT_SCROLL_BOTTOM, TB_BOTTOM},
      {wxEVT_SCROLL_CHANGED, TB_ENDTRACK},
  };
  (void)h;
  for (const Kind& kind : kinds) {
    slider->Bind(kind.type, [slider, kind](wxScrollEvent& event) {
      HWND handle = HandleOf(slider);
      if (handle == nullptr) return event.Skip();
      SendScroll(handle, kind.code, slider->GetValue());
    });
  }
}

LRESULT SpinProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return NativeProc(h, message, wParam, lParam);
}

void BindSpin(wxSpinButton* spin) {
  auto step = [spin](int delta) {
    return [spin, delta](wxSpinEvent& event) {
      event.Veto();
      HWND h = HandleOf(spin);
      if (h == nullptr) return;
      // Win32 spin buttons count up with the up arrow unless the range is inverted.
      const bool inverted = h->rangeLow > h->rangeHigh;
      const int d = inverted ? -delta : delta;
      NMUPDOWN change;
      change.iPos = h->position;
      change.iDelta = d;
      if (SendNotifyToParent(h, UDN_DELTAPOS, &change.hdr) != 0 || !IsLive(h)) return;
      const int low = std::min(h->rangeLow, h->rangeHigh);
      const int high = std::max(h->rangeLow, h->rangeHigh);
      // As Win32's: the step goes from the position the notification named, so a parent that
      // set the position itself meanwhile (through the buddy's text) is not stepped twice.
      int position = change.iPos + change.iDelta;
      if (position < low) position = (h->style & UDS_WRAP) ? high : low;
      if (position > high) position = (h->style & UDS_WRAP) ? low : high;
      h->position = position;
      if (IsLive(h->buddy) && (h->style & UDS_SETBUDDYINT)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", position);
        ::SendMessage(h->buddy, WM_SETTEXT, 0, LPARAM(text));
      }
      HWND parent = ParentOf(h);
      if (parent != nullptr)
        Deliver(parent, (h->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(SB_THUMBPOSITION, uint32_t(position)), LPARAM(h));
    };
  };
  spin->Bind(wxEVT_SPIN_UP, step(1));
  spin->Bind(wxEVT_SPIN_DOWN, step(-1));
}

}  // namespace

DWORD NativeStyleOf(const wxWindow* window) {
  DWORD style = WS_CHILD | WS_TABSTOP;
  if (window->IsShown()) style |= WS_VISIBLE;
  const long wx = window->GetWindowStyleFlag();
  if (dynamic_cast<const wxCheckBox*>(window) != nullptr) return style | BS_AUTOCHECKBOX;
  if (dynamic_cast<const wxRadioButton*>(window) != nullptr)
    return style | BS_AUTORADIOBUTTON | ((wx & wxRB_GROUP) ? WS_GROUP : 0);
  if (dynamic_cast<const wxStaticBox*>(window) != nullptr)
    return WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
  if (dynamic_cast<const wxButton*>(window) != nullptr) return style | BS_PUSHBUTTON;
  if (dynamic_cast<const wxTextCtrl*>(window) != nullptr) {
    style |= ES_AUTOHSCROLL | WS_BORDER;
    if (wx & wxTE_MULTILINE) style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    if (wx & wxTE_READONLY) style = (style | ES_READONLY) & ~DWORD(WS_TABSTOP);
    if (wx & wxTE_PASSWORD) style |= ES_PASSWORD;
    if (wx & wxTE_RIGHT) style |= ES_RIGHT;
    if (wx & wxTE_CENTRE) style |= ES_CENTER;
    return style;
  }
  if (dynamic_cast<const wxStaticText*>(window) != nullptr) {
    style = WS_CHILD | (window->IsShown() ? WS_VISIBLE : 0);
    if (wx & wxALIGN_CENTRE_HORIZONTAL) return style | SS_CENTER;
    if (wx & wxALIGN_RIGHT) return style | SS_RIGHT;
    return style | SS_LEFT;
  }
  if (dynamic_cast<const wxOwnerDrawnComboBox*>(window) != nullptr)
    return style | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
  if (dynamic_cast<const wxComboBox*>(window) != nullptr)
    return style | ((wx & wxCB_READONLY) ? CBS_DROPDOWNLIST : CBS_DROPDOWN) |
           ((wx & wxCB_SORT) ? CBS_SORT : 0);
  if (dynamic_cast<const wxChoice*>(window) != nullptr)
    return style | CBS_DROPDOWNLIST | ((wx & wxCB_SORT) ? CBS_SORT : 0);
  if (dynamic_cast<const wxListBox*>(window) != nullptr) {
    style |= LBS_NOTIFY | WS_BORDER | WS_VSCROLL;
    if (wx & wxLB_EXTENDED) style |= LBS_EXTENDEDSEL;
    if (wx & wxLB_MULTIPLE) style |= LBS_MULTIPLESEL;
    if (wx & wxLB_SORT) style |= LBS_SORT;
    return style;
  }
  if (dynamic_cast<const wxSlider*>(window) != nullptr)
    return style | ((wx & wxSL_VERTICAL) ? TBS_VERT : TBS_HORZ);
  if (dynamic_cast<const wxSpinButton*>(window) != nullptr)
    return style | ((wx & wxSP_HORIZONTAL) ? UDS_HORZ : 0) | ((wx & wxSP_WRAP) ? UDS_WRAP : 0);
  return style;
}

HWND WrapNativeControl(wxWindow* window, int id) {
  WNDPROC proc = NativeProc;
  const char* className = "Static";
  if (dynamic_cast<wxButton*>(window) != nullptr || IsCheckable(window) ||
      dynamic_cast<wxStaticBox*>(window) != nullptr) {
    proc = ButtonProc;
    className = "Button";
  } else if (dynamic_cast<wxTextCtrl*>(window) != nullptr) {
    proc = EditProc;
    className = "Edit";
  } else if (dynamic_cast<wxChoice*>(window) != nullptr ||
             dynamic_cast<wxComboBox*>(window) != nullptr ||
             dynamic_cast<wxOwnerDrawnComboBox*>(window) != nullptr) {
    className = "ComboBox";
  } else if (dynamic_cast<wxListBox*>(window) != nullptr) {
    className = "ListBox";
  } else if (dynamic_cast<wxGauge*>(window) != nullptr) {
    className = "msctls_progress32";
  } else if (dynamic_cast<wxSlider*>(window) != nullptr) {
    className = "msctls_trackbar32";
  } else if (dynamic_cast<wxSpinButton*>(window) != nullptr) {
    proc = SpinProc;
    className = "msctls_updown32";
  }
  HWND h = CreateHandle(window, WindowKind::kNative, proc, className, NativeStyleOf(window), 0, id);
  if (auto* button = dynamic_cast<wxButton*>(window)) {
    button->Bind(wxEVT_BUTTON, [button](wxCommandEvent&) {
      if (HWND handle = HandleOf(button)) SendCommandToParent(handle, BN_CLICKED);
    });
  } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
    check->Bind(wxEVT_CHECKBOX, [check](wxCommandEvent&) {
      if (HWND handle = HandleOf(check)) SendCommandToParent(handle, BN_CLICKED);
    });
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
    radio->Bind(wxEVT_RADIOBUTTON, [radio](wxCommandEvent&) {
      if (HWND handle = HandleOf(radio)) SendCommandToParent(handle, BN_CLICKED);
    });
  } else if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
    if (!edit->IsEditable()) MakeTextPassive(edit);
    edit->Bind(wxEVT_TEXT, [edit](wxCommandEvent&) {
      if (HWND handle = HandleOf(edit)) SendCommandToParent(handle, EN_CHANGE);
    });
  } else if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
    combo->Bind(wxEVT_COMBOBOX, [combo](wxCommandEvent&) {
      if (HWND handle = HandleOf(combo)) SendCommandToParent(handle, CBN_SELCHANGE);
    });
    combo->Bind(wxEVT_TEXT, [combo](wxCommandEvent&) {
      if (HWND handle = HandleOf(combo)) SendCommandToParent(handle, CBN_EDITCHANGE);
    });
    combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [combo](wxCommandEvent&) {
      if (HWND handle = HandleOf(combo)) SendCommandToParent(handle, CBN_DROPDOWN);
    });
    combo->Bind(wxEVT_COMBOBOX_CLOSEUP, [combo](wxCommandEvent&) {
      if (HWND handle = HandleOf(combo)) SendCommandToParent(handle, CBN_CLOSEUP);
    });
  } else if (auto* owner = dynamic_cast<wxOwnerDrawnComboBox*>(window)) {
    owner->Bind(wxEVT_COMBOBOX, [owner](wxCommandEvent&) {
      if (HWND handle = HandleOf(owner)) SendCommandToParent(handle, CBN_SELCHANGE);
    });
    owner->Bind(wxEVT_COMBOBOX_DROPDOWN, [owner](wxCommandEvent&) {
      if (HWND handle = HandleOf(owner)) SendCommandToParent(handle, CBN_DROPDOWN);
    });
  } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
    choice->Bind(wxEVT_CHOICE, [choice](wxCommandEvent&) {
      if (HWND handle = HandleOf(choice)) SendCommandToParent(handle, CBN_SELCHANGE);
    });
  } else if (auto* list = dynamic_cast<wxListBox*>(window)) {
    list->Bind(wxEVT_LISTBOX, [list](wxCommandEvent&) {
      if (HWND handle = HandleOf(list)) SendCommandToParent(handle, LBN_SELCHANGE);
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [list](wxCommandEvent&) {
      if (HWND handle = HandleOf(list)) SendCommandToParent(handle, LBN_DBLCLK);
    });
  } else if (auto* gauge = dynamic_cast<wxGauge*>(window)) {
    h->rangeHigh = gauge->GetRange();
    h->position = gauge->GetValue();
  } else if (auto* slider = dynamic_cast<wxSlider*>(window)) {
    h->rangeLow = slider->GetMin();
    h->rangeHigh = slider->GetMax();
    BindSlider(slider, h);
  } else if (auto* spin = dynamic_cast<wxSpinButton*>(window)) {
    // Win32's default range of a spin button: 100 at the bottom, 0 at the top.
    h->rangeLow = 100;
    h->rangeHigh = 0;
    h->position = 0;
    spin->SetRange(-1000000, 1000000);
    spin->SetValue(0);
    BindSpin(spin);
  }
  return h;
}

}  // namespace vx::ui
