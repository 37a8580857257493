// Test facility: synthetic mouse clicks and keys on the controls of a window (through
// the same path as real input), lookup of open windows, and grabbing a window to PNG.
#pragma once
#include "platform/dui/GuiApp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace DuiLib::uitest {

// Qt on its offscreen platform, the GUI thread set up and skins read from
// `resourcePath`: what a program that only drives skins needs first. False on failure.
bool StartOffscreen(const std::wstring& resourcePath);

// Lays the window out now (so control positions are current).
void Layout(CWindowWnd* wnd);
CControlUI* FindControl(CWindowWnd* wnd, LPCTSTR name);

// Press and release of the left button at a control's centre; false when the control
// is missing or not visible. The window's message handling runs before this returns.
bool Click(CWindowWnd* wnd, LPCTSTR controlName);
bool DoubleClick(CWindowWnd* wnd, LPCTSTR controlName);
bool RightClick(CWindowWnd* wnd, LPCTSTR controlName);
// The same on row `index` of a list (or child `index` of any container), scrolled into view first.
bool ClickItem(CWindowWnd* wnd, LPCTSTR containerName, int index);
bool DoubleClickItem(CWindowWnd* wnd, LPCTSTR containerName, int index);
bool ClickAt(CWindowWnd* wnd, POINT pt);
bool DoubleClickAt(CWindowWnd* wnd, POINT pt);
// Left button down, moves with it held, and up, one by one or as a whole drag from
// `from` to `to` in `steps` even moves (at least one).
bool ButtonDownAt(CWindowWnd* wnd, POINT pt);
bool MoveHeldTo(CWindowWnd* wnd, POINT pt);
bool ButtonUpAt(CWindowWnd* wnd, POINT pt);
bool Drag(CWindowWnd* wnd, POINT from, POINT to, int steps = 4);
// Mouse wheel over a control or a point: one notch per step, negative steps turn it
// down. It reaches what lies under the pointer, an open native edit included, and
// whatever that leaves goes on to the window.
bool Wheel(CWindowWnd* wnd, LPCTSTR controlName, int steps);
bool WheelAt(CWindowWnd* wnd, POINT pt, int steps);
bool MoveMouse(CWindowWnd* wnd, POINT pt);
// Key press and release (a virtual key) for whatever has the keyboard focus in the
// window, together or one at a time.
bool PressKey(CWindowWnd* wnd, UINT vk);
bool KeyDown(CWindowWnd* wnd, UINT vk);
bool KeyUp(CWindowWnd* wnd, UINT vk);
// Types characters into whatever has the keyboard focus in the window (a native edit while one is open).
bool TypeText(CWindowWnd* wnd, const std::wstring& text);

// What a skin is put through: the window is laid out and painted, then the pointer, the
// wheel both ways, a double click, keys and drags go over each visible control under
// `root` (at most `maxControls`, depth first), and it is painted again. Stops when the
// window closes.
void DriveControls(CWindowWnd* wnd, CControlUI* root, std::size_t maxControls);
// A skin's whole road: creates the window, holds it at cx by cy (the skin's own size,
// limits and scale give way), waits until it is active, drives every control it shows
// and destroys it. False when the window was not created.
bool ExerciseWindow(CWindowWnd* wnd, int cx, int cy, std::size_t maxControls);

// Windows created and not destroyed, and one by its window name ("pownd") or class name.
std::vector<CWindowWnd*> OpenWindows();
CWindowWnd* FindWindow(LPCTSTR windowNameOrClass);
// Waits (running the event loop) until such a window is open; null after `realMs`.
CWindowWnd* WaitForWindow(LPCTSTR windowNameOrClass, int realMs = 10000);
// Runs `fn` on the GUI thread from the event loop after `delayRealMs`, inside
// whatever loop runs then (nested modal loops included).
void RunLater(std::function<void()> fn, int delayRealMs = 0);

// Waits (running the event loop) until the window's top-level window is the active one:
// only then does the keyboard focus move, with its focus-in and focus-out, inside it.
bool WaitUntilActive(CWindowWnd* wnd, int realMs = 10000);

// Paints the window's client area as it is now (into a picture of the test's own).
void Paint(CWindowWnd* wnd);
// The colour (0xFFRRGGBB) of one pixel of the window's client area as it paints now;
// 0 outside it.
DWORD PixelAt(CWindowWnd* wnd, POINT pt);
// How many pixels of a rectangle of the client area have that colour (0xFFRRGGBB).
int CountPixels(CWindowWnd* wnd, const RECT& rc, DWORD colour);

// Saves a picture of the window's top-level window; false when it cannot.
bool GrabToPng(CWindowWnd* wnd, const std::string& path);

}  // namespace DuiLib::uitest
