#pragma once
// The program-wide choices of how the next project window is laid out and how its views are
// numbered, without the windows.
//
// Layout value: 2 gives the 3-way layout (a large view on the left, two stacked on the right),
// 3 the 4-way layout (two columns of two). It is 2 at program start; the New Window commands
// set it before making a window, and every window that built its panes sets it back to 2, so
// each new window after a 4-way one is 3-way unless asked otherwise.
//
// View numbering: a project window sets the counter before its views are made; each view takes
// the next number in its initial update.
//
// Single-threaded: the user-interface thread makes the windows.
#include <cstdint>

inline constexpr uint16_t kChildLayout3Way = 2;
inline constexpr uint16_t kChildLayout4Way = 3;

uint16_t GetChildLayout();
void SetChildLayout(uint16_t layout);

void SetNextViewNumber(int32_t number);
// The counter's value, which then goes up by one.
int32_t TakeNextViewNumber();
