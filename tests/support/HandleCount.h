// The number of handles the test process holds open, for tests that show that none is left.
#pragma once

#include <windows.h>

// Wine answers GetProcessHandleCount with 0: there the handle values in use are counted
// instead (Wine gives out the lowest free ones, so a leak shows well below the bound).
inline DWORD HandleCount() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count != 0) return count;
    for (UINT_PTR value = 4; value < 0x4000; value += 4) {
        DWORD flags;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}
