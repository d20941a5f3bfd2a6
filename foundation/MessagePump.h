#pragma once
// Lets the windows repaint and react during a long operation on the user-interface thread.

// Repaints the main window, then removes and processes every message waiting in the thread's
// queue (accelerator keys of "IDR_MAINFRAME" first, else translated and dispatched), including
// the ones handlers post meanwhile. Returns as soon as the queue is empty; it never waits.
// Handlers run nested inside the caller's operation.
void PumpMessages();
