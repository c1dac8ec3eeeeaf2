// Saving a window's picture, frame included, as a PNG file: a GDI copy of the window
// into a bitmap, encoded by the system's imaging component (WIC).
#pragma once

#include <windows.h>

// Paints the window and its children first. S_OK, or the failing HRESULT (the error of a
// file that cannot be written, E_INVALIDARG for a window that is not shown).
HRESULT SaveWindowPng(HWND hWnd, const char* pszPath);
