// BrowseForFolder: the shell's folder browser, answering with a file-system path.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "framework/String.h"

// Shows the folder browser owned by hWndOwner, rooted at the desktop, with the title and
// the BIF_ flags given (BIF_EDITBOX adds a box for typing a path). True and strPath set when
// the user picks a folder that has a file-system path (a drive's ends in a backslash);
// false and strPath untouched when the browser is cancelled or the folder has no such path.
bool BrowseForFolder(HWND hWndOwner, const char* pszTitle, UINT ulFlags, CString& strPath);
