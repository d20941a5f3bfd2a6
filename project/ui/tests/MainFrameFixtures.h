#pragma once
// What the project window tests share: the application object and the menu layout of the main
// window and of the document template.
#include <string>

#include "platform/ui/CWinApp.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace project_ui_test {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("Vexora Test") {}
};

// A menu bar `id` with File/Open... alone.
inline std::string MenuXrc(UINT id) {
  return vx::ui::testing::Xrc("<object class=\"wxMenuBar\" name=\"" + std::to_string(id) +
                              "\"><object class=\"wxMenu\"><label>_File</label>"
                              "<object class=\"wxMenuItem\" name=\"57601\"><label>_Open...</label>"
                              "</object></object></object>");
}

}  // namespace project_ui_test
