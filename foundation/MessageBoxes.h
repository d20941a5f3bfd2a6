#pragma once
// Modal message boxes with printf-style or string-resource texts. Every text is formatted into
// a 256-byte buffer: a longer text is cut after its first 255 characters. The string resource
// variants use the resource text as the format; a missing resource shows an empty text. All
// boxes go through the platform message-box service; the fatal ones then end the program
// through its fatal exit.
#include <cstdarg>
#include <cstdint>

#include "platform/MessageBoxStyles.h"

// Exit code of the process after a fatal box.
inline constexpr int kFatalBoxExitCode = 3;

// Size of the buffer box texts are formatted into (including the terminator).
inline constexpr int kMessageTextSize = 256;

// A box with the caller's style bits (buttons and icon); answers the button pressed.
int MessageBoxF(uint32_t style, const char* format, ...) __attribute__((format(printf, 2, 3)));
int MessageBoxV(uint32_t style, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));
int MessageBoxRes(uint32_t style, uint32_t stringId, ...);

// Exclamation icon (MB_ICONEXCLAMATION), OK button.
int WarningBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WarningBoxRes(uint32_t stringId, ...);

// Information icon (MB_ICONINFORMATION), OK button. InfoBoxRes formats exactly one argument.
int InfoBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InfoBoxRes(uint32_t stringId, const char* argument);

// Stop icon (MB_ICONHAND); once the box is closed the program ends with kFatalBoxExitCode.
[[noreturn]] void FatalErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalErrorBoxRes(uint32_t stringId, ...);
