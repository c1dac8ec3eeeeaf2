// The probe help control's record of the last HTML Help call, read by the help tests.
#pragma once

#include <windows.h>

struct ProbeHelpCall {
    LONG nCalls;  // calls since the probe was loaded
    HWND hOwner;
    char szFile[MAX_PATH];
    UINT uCommand;
    DWORD_PTR dwData;
};

// What the probe's help function answers: a window handle no real window has.
#define PROBE_HELP_WINDOW (reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7E570)))

typedef const ProbeHelpCall*(__cdecl* ProbeLastHelpCallFunc)();
