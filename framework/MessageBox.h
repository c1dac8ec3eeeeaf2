// AfxMessageBox: the framework's message box.
#pragma once

#include <windows.h>

// Shows a message box owned by hWndOwner and returns the button chosen (IDOK, IDYES, ...),
// 0 when the box cannot be shown. Without a caption the box takes the application's name,
// or the module's file name without its extension when the application has none.
int AfxMessageBox(HWND hWndOwner, const char* pszText, UINT nType = MB_OK, const char* pszCaption = nullptr);
