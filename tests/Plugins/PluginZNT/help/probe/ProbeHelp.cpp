// A help control of the tests' own in place of the system's "hhctrl.ocx": its export
// number 14 records each call and answers PROBE_HELP_WINDOW.
#include <cstring>

#include "probe/ProbeHelp.h"

namespace {
ProbeHelpCall g_last = {};
}  // namespace

extern "C" HWND WINAPI ProbeHtmlHelp(HWND hOwner, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
    ++g_last.nCalls;
    g_last.hOwner = hOwner;
    g_last.szFile[0] = '\0';
    if (pszFile) std::strncat(g_last.szFile, pszFile, MAX_PATH - 1);
    g_last.uCommand = uCommand;
    g_last.dwData = dwData;
    return PROBE_HELP_WINDOW;
}

extern "C" const ProbeHelpCall* __cdecl ProbeLastHelpCall() { return &g_last; }
