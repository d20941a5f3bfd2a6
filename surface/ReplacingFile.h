#pragma once
// The replacing file lives in the platform layer; the label files and the glyph font tool still
// name it from here.
#include "platform/ReplacingFile.h"

using vx::platform::ReplacingFile;
