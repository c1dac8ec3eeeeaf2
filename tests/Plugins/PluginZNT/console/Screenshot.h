// The pictures of make screenshots: a window shown at the screen's corner, its thread's
// messages run until it has painted, and its picture saved as a PNG file.
#pragma once

#include <windows.h>

#include <functional>

// Runs this thread's messages for ms, or until the condition holds; whether it held
// (true when there is none).
bool PumpMessages(DWORD ms, const std::function<bool()>& until = nullptr);
void ShowAtCorner(HWND hWnd);
// Shows the window at the corner, lets it paint and saves it as pszFolder\pszName.png;
// prints the path and the result. False when no file was written.
bool Photograph(HWND hWnd, const char* pszFolder, const char* pszName);
