// Basic integer and handle types shared by the whole program.
#pragma once
#include <cstdint>

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

namespace qm { class Window; }
// A window handle: the layer's own window object (see Window.h). Null is "no window".
using HWND = qm::Window*;
