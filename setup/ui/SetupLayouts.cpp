// The dialog layouts of the two setup programs, compiled in: their template ids collide with
// the program's, and the uninstaller still opens its dialogs after it has deleted the tree.
#include "setup/ui/SetupLayouts.h"

#include <cstring>
#include <string>

namespace vx::setup::ui {
namespace {

// One compiled-in dialog: its resource id and the XRC text (wxWidgets' XML resource format) that
// describes it. The id is the number a page window passes to its base class, for example 133 for
// the directory page, and it is repeated as the name of the layout's root object. The controls
// carry their ids as names too, so 1013 in layout 133 has to stay equal to
// CPageDirectoryWnd::kPath; after a change on one side only, the page's Load and Store would no
// longer reach the control.
struct Layout {
  // Unique within one table but not between the two: 130 is the question asked on leaving the
  // installer in kInstall, and the removal page in kUninstall. A second entry with the same id in
  // one table would never be reached, because FindLayout stops at the first match.
  uint32_t id;
  // A string literal, so the pointers handed out stay valid for the whole run and nobody has to
  // free them. An XML declaration must be the very first thing in its document, so each text
  // starts directly after the opening bracket, without a line break or blank before it.
  const char* xrc;
};

// clang-format off
const Layout kInstall[] = {
    {102, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="102"><title>Install</title><style>wxCAPTION|wxSYSTEM_MENU|wxCLOSE_BOX</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText" name="1006"><label></label><size>200,400</size></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxPanel" name="1005"><size>440,400</size><style>wxBORDER_THEME</style></object></object></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="vxOwnerDrawButton" name="1007"><label>&lt; Back</label><size>96,32</size></object></object><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="vxOwnerDrawButton" name="1004"><label>Next &gt;</label><size>96,32</size></object></object><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="vxOwnerDrawButton" name="2"><label>E&amp;xit</label><size>96,32</size></object></object></object></object></object></object></resource>)xrc"},
    {129, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="129"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1015"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>The following steps are involved :</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1033"><value></value><size>420,216</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object></object></object></resource>)xrc"},
    {130, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="130"><title>Exit Install</title><style>wxCAPTION|wxSYSTEM_MENU|wxCLOSE_BOX</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>The installation process is not finished yet !</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>You may run the Install program at a later time to complete the installation.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>To continue installing the program, click Resume.
To quit the Install program, click Exit Install.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="2"><label>&amp;Resume</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="1"><label>E&amp;xit Install</label></object></object></object></object></object></object></resource>)xrc"},
    {132, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="132"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Installing Files.
You can cancel the copy process by using the Cancel button.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Source:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1010"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Target:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1009"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Copy Progress:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxGauge" name="1008"><range>100</range><style>wxGA_HORIZONTAL</style></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1021"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object></object></object></resource>)xrc"},
    {133, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="133"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1016"><value></value><size>420,54</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>To install in a different directory, enter a new directory name or select an existing directory out of the list below.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;Target Directory:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1013"></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;Directories:</label></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="vxTreeCtrl" name="1000"><size>420,150</size><winstyle>0x00800037</winstyle></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1022"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxCheckBox" name="1038"><label>Install demo data files</label></object></object></object></object></resource>)xrc"},
    {134, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="134"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>The installation program will add program icons to the program folder listed below.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>To install into a different program folder, enter a new folder name or select an existing folder out of the list below.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;Program Folder:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1011"></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxCheckBox" name="1030"><label>&amp;Add Icons to Desktop</label></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Existing &amp;Folders:</label></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxListBox" name="1012"><size>-1,150</size><style>wxLB_SORT</style></object></object></object></object></resource>)xrc"},
    {135, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="135"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1017"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>How to start ?</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1019"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1020"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Contact Address:</label></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1037"><size>-1,80</size><style>wxTE_MULTILINE|wxTE_READONLY</style></object></object></object></object></resource>)xrc"},
    {136, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="136"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>In order to get Ombrix to work properly, the following tasks need to be performed:</label><wrap>420</wrap></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1040"><value>Creating backup of system files.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1041"><value>Installation of the Internet Support Modules.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1042"><value>Registration of the Ombrix components.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object></object></object></resource>)xrc"},
    {137, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="137"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>The Ombrix application requires your personal information. Please type your name, organization and dealer ID code.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;Name:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1025"></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;Organization:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1026"></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>&amp;DealerID:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1027"><maxlength>5</maxlength></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>If you don't know your dealer ID code, leave it as it is.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>On some systems, it might be required to install specific modules, which Ombrix requires for it's communication.</label><wrap>420</wrap></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxCheckBox" name="1034"><label>Force installation of communication modules.</label></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Do not install these modules when you have already Microsoft Internet Explorer V3.01 or above !</label><wrap>420</wrap></object></object></object></object></resource>)xrc"},
    {138, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="138"><title>Debug Information</title><style>wxCAPTION|wxSYSTEM_MENU|wxRESIZE_BORDER</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxListBox" name="1007"><size>600,240</size></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="2"><label>&amp;Close</label></object></object></object></object></object></object></resource>)xrc"},
    {139, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="139"><size>440,400</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1017"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>For more information, call the Quorvandeel Support Line and specify which errors have occurred.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Contact Address:</label></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1037"><size>-1,80</size><style>wxTE_MULTILINE|wxTE_READONLY</style></object></object></object></object></resource>)xrc"},
};

// The uninstaller's table, whose pages are 300 high where the installer's are 400. The ids 1005
// and 1006 occur twice: in 102 they are the page panel and the picture frame, in 130 the progress
// gauge and the final text, so a lookup must start from the right window. In the exit question 132
// the button that quits has id 1 (IDOK) and Resume has id 2 (IDCANCEL), as in the installer's 130.
// The step texts in 130 are placeholders that CPageRemoveWnd::Load replaces with marked lines.
const Layout kUninstall[] = {
    {102, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="102"><title>UnInstall</title><style>wxCAPTION|wxSYSTEM_MENU|wxCLOSE_BOX</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText" name="1006"><label></label><size>180,300</size></object></object><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxPanel" name="1005"><size>440,300</size><style>wxBORDER_THEME</style></object></object></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="vxOwnerDrawButton" name="1"><label>&amp;Continue</label><size>96,32</size></object></object><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="vxOwnerDrawButton" name="2"><label>E&amp;xit</label><size>96,32</size></object></object></object></object></object></object></resource>)xrc"},
    {130, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="130"><size>440,300</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1050"><value>1. Removing all the installed files.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1051"><value>2. Removing Program Folder and Program Icons</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1052"><value>3. Removing UnInstall program.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1053"><value>4. Removing all the application specific directories.</value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Progress Report:</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxGauge" name="1005"><range>100</range><style>wxGA_HORIZONTAL</style></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1006"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object></object></object></resource>)xrc"},
    {131, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxPanel" name="131"><size>440,300</size><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>Welcome to the Quorvandeel
UnInstall program !</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>If you want to procede, click the Continue button. To quit the UnInstall program without removing the application, click the Exit button.</label><wrap>420</wrap></object></object><object class="sizeritem"><option>0</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxTextCtrl" name="1003"><value></value><size>420,36</size><style>wxTE_MULTILINE|wxTE_READONLY|wxTE_NO_VSCROLL|wxBORDER_NONE</style><bg>wxSYS_COLOUR_BTNFACE</bg></object></object></object></object></resource>)xrc"},
    {132, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="132"><title>Exit UnInstall</title><style>wxCAPTION|wxSYSTEM_MENU|wxCLOSE_BOX</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>The uninstallation process is not complete. If you quit the UnInstall program now, the program will  be in an un-defined state.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>You may run the UnInstall program at a later time to complete the process. But the program you are removing may not work any longer.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxStaticText"><label>To continue removing the program, click Resume.
 To quit the UnInstall program, click Exit UnInstall.</label><wrap>420</wrap></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="2"><label>&amp;Resume</label></object></object><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="1"><label>E&amp;xit UnInstall</label></object></object></object></object></object></object></resource>)xrc"},
    {138, R"xrc(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0"><object class="wxDialog" name="138"><title>Debug Information</title><style>wxCAPTION|wxSYSTEM_MENU|wxRESIZE_BORDER</style><object class="wxBoxSizer"><orient>wxVERTICAL</orient><object class="sizeritem"><option>1</option><flag>wxALL|wxEXPAND</flag><border>4</border><object class="wxListBox" name="1007"><size>600,240</size></object></object><object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>6</border><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient><object class="sizeritem"><option>0</option><flag>wxALL</flag><border>4</border><object class="wxButton" name="2"><label>&amp;Close</label></object></object></object></object></object></object></resource>)xrc"},
};
// clang-format on

template <size_t N>
bool FindLayout(const Layout (&layouts)[N], uint32_t id, const uint8_t*& data, uint32_t& size) {
  // The array is taken by reference, so its length N is deduced and an entry can be added to
  // either table without a count to keep in step. The tables are short, so a plain walk in table
  // order is enough and they need not be sorted.
  for (const Layout& layout : layouts)
    if (layout.id == id) {
      // Hands out the literal itself, not a copy; the receiver may only read it.
      data = reinterpret_cast<const uint8_t*>(layout.xrc);
      // Counts the bytes of the XML text without the terminating NUL, so a parser that is given
      // `size` bytes ends right after the closing resource tag.
      size = static_cast<uint32_t>(std::strlen(layout.xrc));
      return true;
    }
  // On a miss `data` and `size` are left as the caller had them, so Find can pass the same two
  // references on to the next source.
  return false;
}

// The button pictures: Back (normal 4, disabled 0), Next (5, 1), Cancel (9, 8), Install
// (11, 10) and Exit (13, 12); the pictures 2, 3, 6 and 7 are empty. '#' is the picture's
// colour, the rest the mask colour.
constexpr int kPicture = SetupLayouts::kButtonPictureWidth, kPictures = 14;
// Rows run from top to bottom, one character to a pixel. The drawing loop reads kPicture
// characters from each of kPicture rows: a shorter string would be read past its end, and a
// missing row would be a null pointer. The tip is at column 2 of row 7 and the shaft ends at
// column 13; Next uses the same rows read backwards, which puts the tip at column 13.
const char* const kLeftArrow[kPicture] = {
    "................", "................", ".......#........", "......##........",
    ".....###........", "....##########..", "...###########..", "..############..",
    "...###########..", "....##########..", ".....###........", "......##........",
    ".......#........", "................", "................", "................"};
// The same from left to right and from top to bottom, so neither mirroring nor a wrong row order
// would show in this picture.
const char* const kCross[kPicture] = {
    "................", "................", "..##........##..", "..###......###..",
    "...###....###...", "....###..###....", ".....######.....", "......####......",
    "......####......", ".....######.....", "....###..###....", "...###....###...",
    "..###......###..", "..##........##..", "................", "................"};
// The only one of the four drawings that differs clearly between top and bottom: the low point of
// the mark is in row 11. If the row order in `put` and the sign of the height in the header ever
// disagree, the mark stands on its head, while the arrow and the door would merely move by one
// row.
const char* const kCheck[kPicture] = {
    "................", "................", ".............##.", "............###.",
    "...........###..", "..........###...", ".##......###....", ".###....###.....",
    "..###..###......", "...######.......", "....####........", ".....##.........",
    "................", "................", "................", "................"};
// A frame from column 1 to column 10 with an arrow through its right side: in row 7 the arrow runs
// from column 4 to column 11, one pixel beyond the frame. It is drawn as it stands, since
// mirroring would turn the arrow to the left.
const char* const kLeave[kPicture] = {
    "................", ".##########.....", ".#........#.....", ".#........#.....",
    ".#.....#..#.....", ".#.....##.#.....", ".#..#######.....", ".#..########....",
    ".#..#######.....", ".#.....##.#.....", ".#.....#..#.....", ".#........#.....",
    ".#........#.....", ".##########.....", "................", "................"};

// One drawing to be placed in the strip of button pictures: which shape, at which position, in
// which colour. The shape is only pointed to, so the normal and the disabled picture of a button
// share the same rows and differ in position and colour alone.
struct Picture {
  // Position in the strip, counted from 0 at the left; the picture starts at pixel index *
  // kPicture, so 9 starts at 144 with pictures 16 wide. It must stay below kPictures: nothing
  // checks it, and 14 would write into the neighbouring row or, for the top row, behind the
  // buffer.
  int index;
  const char* const* rows;
  // Reads each row from its right end; the order of the rows stays the same.
  bool mirrored;
  // In the usual order of red, green and blue; `put` turns it round for the bitmap.
  uint8_t red, green, blue;
};

// The packed DIB (a 24-bit BITMAPINFOHEADER image, bottom row first) of the button pictures.
const std::string& ButtonPictures() {
  // Built by the lambda at the first call and kept for the rest of the run; the language
  // guarantees that the initialisation happens once, even with several threads. Find hands out a
  // pointer into this string, so it must stay constant: a change to its length could move the
  // bytes away from under a caller.
  static const std::string dib = [] {
    const uint8_t grey = 128;
    // Each button has two entries, one in its own colour and one in grey for the disabled state.
    // The order of the entries does not matter, because each index occurs once and the pictures do
    // not overlap.
    const Picture pictures[] = {
        {4, kLeftArrow, false, 0, 0, 160},  {0, kLeftArrow, false, grey, grey, grey},
        {5, kLeftArrow, true, 0, 0, 160},   {1, kLeftArrow, true, grey, grey, grey},
        {9, kCross, false, 192, 0, 0},      {8, kCross, false, grey, grey, grey},
        {11, kCheck, false, 0, 128, 0},     {10, kCheck, false, grey, grey, grey},
        {13, kLeave, false, 128, 0, 0},     {12, kLeave, false, grey, grey, grey},
    };
    // With pictures 16 wide this gives 16 * 14 = 224 pixels and 224 * 3 = 672 bytes to a row. The
    // rows of a DIB must fill whole groups of 4 bytes; 672 does, so no padding is added. Another
    // size may need it: 15-pixel pictures would give 630 bytes, which is not a multiple of 4, and
    // the rows would appear slanted.
    const uint32_t width = kPicture * kPictures, rowBytes = width * 3;
    // 672 * 16 = 10752 bytes for the pixels alone; the header is made separately and put in front
    // at the end.
    std::string bits(size_t(rowBytes) * kPicture, '\0');
    // Sets one pixel, with x counted from the left of the whole strip and y from the top. There is
    // no range check, so the callers must keep x below `width` and y below kPicture.
    auto put = [&](uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
      // Turns the row number round, since the bitmap stores its bottom row first: y = 0 goes to
      // the last row, at byte 15 * 672 = 10080, and y = 15 to byte 0. The pixel at x = 71, y = 2
      // lies at 13 * 672 + 71 * 3 = 8949.
      char* pixel = &bits[size_t(kPicture - 1 - y) * rowBytes + size_t(x) * 3];
      // A 24-bit DIB stores blue first, then green, then red; in the order of the parameters the
      // blue arrows would come out red.
      pixel[0] = char(b);
      pixel[1] = char(g);
      pixel[2] = char(r);
    };
    // Fills the whole strip with the mask colour before anything is drawn. It has to come first,
    // because the drawings set only their '#' pixels and rely on the rest being there already; the
    // positions without a drawing keep this colour throughout.
    for (uint32_t y = 0; y < kPicture; ++y)
      for (uint32_t x = 0; x < width; ++x) put(x, y, 0, 128, 128);
    // Copies the '#' pixels to their place in the strip. The Back arrow has one at column 7 of row
    // 2, and with index 4 it lands at x = 4 * 16 + 7 = 71. For the Next arrow the same character
    // is met at x = 15 - 7 = 8, so with index 5 it lands at 5 * 16 + 8 = 88. Only the column is
    // mirrored, y is used unchanged.
    for (const Picture& picture : pictures)
      for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
          if (picture.rows[y][picture.mirrored ? kPicture - 1 - x : x] == '#')
            put(uint32_t(picture.index * kPicture + x), uint32_t(y), picture.red, picture.green,
                picture.blue);
    // The 40 bytes of a BITMAPINFOHEADER, all zero to begin with. The fields not set below keep
    // that zero, which is valid for each of them: no compression, no stated resolution and no
    // colour table.
    std::string header(40, '\0');
    // Writes `value` at byte offset `at`, lowest byte first, as the bitmap format requires. Going
    // byte by byte makes the result independent of the processor's byte order and of any padding
    // in a struct. The width 224 becomes E0 00 00 00, and the image size 10752 (hex 2A00) becomes
    // 00 2A 00 00. `bytes` must match the width of the field, or the neighbouring field is
    // overwritten.
    auto field = [&](size_t at, uint32_t value, int bytes) {
      for (int k = 0; k < bytes; ++k) header[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    // biSize, the header's own length, by which a reader recognises this kind of header and finds
    // the end of it.
    field(0, 40, 4);
    field(4, width, 4);
    // A positive height declares the rows as stored from the bottom up, which is what `put` does;
    // the two must be changed together.
    field(8, kPicture, 4);
    // The number of planes, which the format fixes at 1. This field and the next are 2 bytes wide,
    // unlike the others set here.
    field(12, 1, 2);
    // 24 bits to a pixel, matching the three bytes that `put` writes.
    field(14, 24, 2);
    // The size of the pixel data without the header; offset 20 leaves out the compression field at
    // 16, which stays zero.
    field(20, uint32_t(bits.size()), 4);
    // The pixels follow the header directly, because a 24-bit image needs no colour table in
    // between. There is no BITMAPFILEHEADER either: a bitmap resource consists of the info header
    // and what follows it, whereas a .bmp file would begin with 14 more bytes. The total is 40 +
    // 10752 = 10792 bytes.
    return header + bits;
  }();
  return dib;
}

}  // namespace

// Looks a resource up in three steps: the layouts of the running program, then the button
// pictures, then the fallback source. What is compiled in therefore wins over a fallback resource
// of the same type and id. On success `data` points to memory that belongs to the source and must
// be neither freed nor changed by the caller.
bool SetupLayouts::Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const {
  if (type == RT_DIALOG) {
    // The program decides which table is searched, and the other one is never consulted. Id 132
    // gives the copy page in the installer but the exit question in the uninstaller, so a wrong
    // program_ would open a valid but unsuitable dialog instead of failing.
    bool found = program_ == Program::kInstall ? FindLayout(kInstall, id, data, size)
                                               : FindLayout(kUninstall, id, data, size);
    // A dialog id that is not in the table is not an error yet: the bitmap test below does not
    // apply to it, so the search goes on to the fallback.
    if (found) return true;
  }
  // Only this one bitmap id is answered here; other bitmaps and all other resource types go
  // straight on to the fallback.
  if (type == RT_BITMAP && id == kButtonPictures) {
    // Bound by reference on purpose: a copy would be destroyed on return and leave `data` pointing
    // to freed memory. The first request for the pictures also builds them.
    const std::string& dib = ButtonPictures();
    data = reinterpret_cast<const uint8_t*>(dib.data());
    // Taken from the string and not with strlen as for the layouts, because the bitmap contains
    // zero bytes, the first of them right after the leading 40.
    size = static_cast<uint32_t>(dib.size());
    return true;
  }
  // Without a fallback the answer is false, and `data` and `size` are still as the caller passed
  // them. With one, its result is returned as it is, for dialogs missing from the table as well as
  // for everything else.
  return fallback_ && fallback_->Find(type, id, data, size);
}

}  // namespace vx::setup::ui
