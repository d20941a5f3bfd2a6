#pragma once
// Style bits of a message box and the ids of its buttons, with the Win32 values that callers
// combine and compare against (MB_YESNO | MB_ICONQUESTION, result == IDYES).
#include <cstdint>

// Button sets (low four bits of a style).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;

// Icons (bits 4 to 7).
inline constexpr uint32_t MB_ICONHAND = 16;
inline constexpr uint32_t MB_ICONQUESTION = 32;
inline constexpr uint32_t MB_ICONEXCLAMATION = 48;
inline constexpr uint32_t MB_ICONINFORMATION = 64;
inline constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
inline constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr uint32_t MB_ICONMASK = 0xF0;

// Which button is the default (bits 8 to 11).
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

// Answers: the id of the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
