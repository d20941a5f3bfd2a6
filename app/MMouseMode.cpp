/*
 * Supplies the neutral defaults that concrete modes override. A press that returns false leaves
 * the button uncaptured in MMouseModeManager, so a mode that wants drags and the release must
 * override the press and return true. AppendPopupMenu differs by answering true, because false
 * would refuse the popup.
 */
#include "app/MMouseMode.h"

bool MMouseMode::AppendPopupMenu(CMenu&) { return true; }
bool MMouseMode::SetCursor(IVEngine&, int32_t, int32_t, float) { return false; }
bool MMouseMode::LButtonDown(IVEngine&, uint32_t, int32_t, int32_t, float) { return false; }
void MMouseMode::LButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) {}
void MMouseMode::LButtonDblClk(IVEngine&, uint32_t, int32_t, int32_t, float) {}
bool MMouseMode::RButtonDown(IVEngine&, uint32_t, int32_t, int32_t, float) { return false; }
void MMouseMode::RButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) {}
void MMouseMode::MouseMove(IVEngine&, uint32_t, int32_t, int32_t, float) {}
void MMouseMode::LButtonDrag(IVEngine&, uint32_t, int32_t, int32_t, float) {}
void MMouseMode::RButtonDrag(IVEngine&, uint32_t, int32_t, int32_t, float) {}
bool MMouseMode::OnCommand(uint32_t, IVEngine&) { return false; }
bool MMouseMode::OnUpdateCommand(CCmdUI&, IVEngine&) { return false; }
void MMouseMode::CancelDrag() {}
