#include "foundation/MessageBoxes.h"

#include <cstdio>

#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"
#include "resources/StringTable.h"

namespace {

// The box text of `format` with `arguments`, cut after kMessageTextSize - 1 characters.
struct BoxText {
  char text[kMessageTextSize];

  BoxText(const char* format, va_list arguments) __attribute__((format(printf, 2, 0))) {
    text[0] = '\0';
    if (format && std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
  }
};

// The resource text used as a format; empty when the table has no such string.
const char* ResourceFormat(uint32_t stringId) {
  const char* text = vx::resources::FindString(stringId);
  return text ? text : "";
}

int Show(const BoxText& box, uint32_t style) { return vx::platform::ShowMessageBox(box.text, style); }

[[noreturn]] void ShowFatal(const BoxText& box) {
  Show(box, MB_ICONHAND);
  vx::platform::FatalExit(kFatalBoxExitCode);
}

}  // namespace

int MessageBoxV(uint32_t style, const char* format, va_list arguments) {
  return Show(BoxText(format, arguments), style);
}

int MessageBoxF(uint32_t style, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const BoxText box(format, arguments);
  va_end(arguments);
  return Show(box, style);
}

int MessageBoxRes(uint32_t style, uint32_t stringId, ...) {
  va_list arguments;
  va_start(arguments, stringId);
  const BoxText box(ResourceFormat(stringId), arguments);
  va_end(arguments);
  return Show(box, style);
}

int WarningBox(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const BoxText box(format, arguments);
  va_end(arguments);
  return Show(box, MB_ICONEXCLAMATION);
}

void WarningBoxRes(uint32_t stringId, ...) {
  va_list arguments;
  va_start(arguments, stringId);
  const BoxText box(ResourceFormat(stringId), arguments);
  va_end(arguments);
  Show(box, MB_ICONEXCLAMATION);
}

int InfoBox(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const BoxText box(format, arguments);
  va_end(arguments);
  return Show(box, MB_ICONINFORMATION);
}

void InfoBoxRes(uint32_t stringId, const char* argument) {
  MessageBoxRes(MB_ICONINFORMATION, stringId, argument);
}

void FatalErrorBox(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const BoxText box(format, arguments);
  va_end(arguments);
  ShowFatal(box);
}

void FatalErrorBoxRes(uint32_t stringId, ...) {
  va_list arguments;
  va_start(arguments, stringId);
  const BoxText box(ResourceFormat(stringId), arguments);
  va_end(arguments);
  ShowFatal(box);
}
