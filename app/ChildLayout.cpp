/*
 * Keeps both choices in file-local variables; after SetNextViewNumber(4), successive takes return
 * 4, then 5.
 */
#include "app/ChildLayout.h"

namespace {

uint16_t g_layout = kChildLayout3Way;
int32_t g_nextView = 0;

}  // namespace

uint16_t GetChildLayout() { return g_layout; }
void SetChildLayout(uint16_t layout) { g_layout = layout; }

void SetNextViewNumber(int32_t number) { g_nextView = number; }
int32_t TakeNextViewNumber() { return g_nextView++; }
