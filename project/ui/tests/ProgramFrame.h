#pragma once
// The program's main frame as the window tests make it: the program's application object with
// the project's document template, and the main frame from the program's own layout.
#include <memory>

#include "app/ui/CChildFrame.h"
#include "app/ui/CVexoraNTApp.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/CVxrNTView.h"

namespace project_ui_test {

// Gives `app` the project's document template and makes `frame` the app's main window, placed
// at 0,0 in 1200 x 900 and shown → false when the frame's layout cannot be loaded (`frame` is
// set all the same: CloseProgramFrame ends it).
inline bool OpenProgramFrame(CVexoraNTApp& app, CMainFrame*& frame) {
  app.AddDocTemplate(new CMultiDocTemplate(CVexoraNTApp::kProjectResource,
                                           RUNTIME_CLASS(CVexoraNTDoc), RUNTIME_CLASS(CChildFrame),
                                           RUNTIME_CLASS(CVxrNTView)));
  frame = new CMainFrame;
  if (!frame->LoadFrame(CVexoraNTApp::kMainFrameResource)) return false;
  app.m_pMainWnd = frame;
  frame->MoveWindow(0, 0, 1200, 900);
  frame->ShowWindow(SW_SHOW);
  vx::ui::FlushEvents();
  return true;
}

// Closes the frame with its windows and documents, then ends the application object (none: does
// nothing).
inline void CloseProgramFrame(std::unique_ptr<CVexoraNTApp>& app, CMainFrame* frame) {
  if (!app) return;
  vx::ui::testing::CloseApplication(*app, frame);
  vx::ui::FlushEvents();
  app.reset();
}

}  // namespace project_ui_test
