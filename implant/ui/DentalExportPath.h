#pragma once
// The save dialog of the dental text exports (implants, polylines, reslices): default extension
// "txt", the given default file name, the filter "*.txt", read-only box hidden and the overwrite
// prompt, over `owner` (null: the main window).
#include <functional>
#include <string>

class CWnd;
class MString;

// → the chosen path; empty when the user cancelled.
std::string AskDentalExportPath(const char* fileName, CWnd* owner = nullptr);
// Asks for the path, then writes the file with `write` (false and its message in `error` when
// it fails): a failure is shown in a warning box with that message; a cancelled dialog writes
// nothing and shows nothing.
void RunDentalExport(const char* fileName, CWnd* owner,
                     const std::function<bool(const char* path, MString* error)>& write);
