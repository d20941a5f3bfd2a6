#pragma once
// The save dialog of the dental text exports (implants, polylines, reslices): default extension
// "txt", the given default file name, the filter "*.txt", read-only box hidden and the overwrite
// prompt, over `owner` (null: the main window).
#include <string>

class CWnd;

// → the chosen path; empty when the user cancelled.
std::string AskDentalExportPath(const char* fileName, CWnd* owner = nullptr);
