#pragma once
// Names from data or typed by the user that become one component of a path: no directory
// separator ('/', '\'), no ':', no control byte, not "." or "..", not empty, at most 255 bytes.
#include <string>

// Whether `name` is one plain file-name component.
bool IsPlainFileName(const std::string& name);
// `name` made one plain component: every separator, ':' and control byte becomes '_', leading
// dots are dropped and the name is cut to 255 bytes; `fallback` when nothing is left.
std::string PlainFileName(const char* name, const char* fallback);
