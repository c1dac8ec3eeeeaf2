// A library bound at run time and shared by reference count. The caller keeps the module
// handle and the count in its own process-wide storage, and says how the library is found
// and how its entries are bound and unbound.
#pragma once

#include <windows.h>

// A further reference while loaded. Otherwise load() gives the module (null: the load's
// error stays) and bind() takes its entries; when bind fails, the module is freed again and
// the lookup's error kept.
template <class Load, class Bind>
bool AcquireLibrary(HMODULE& hModule, int& nRefs, Load load, Bind bind) {
    if (nRefs > 0) {
        ++nRefs;
        return true;
    }
    HMODULE hLoaded = load();
    if (!hLoaded) return false;
    if (!bind(hLoaded)) {
        DWORD dwError = ::GetLastError();
        ::FreeLibrary(hLoaded);
        ::SetLastError(dwError);
        return false;
    }
    hModule = hLoaded;
    nRefs = 1;
    return true;
}

// Drops one reference; the last unbinds the entries and frees the module. False when no
// reference is held or the module could not be freed; either way, after the last reference
// nothing is bound and the next acquisition loads anew.
template <class Unbind>
bool ReleaseLibrary(HMODULE& hModule, int& nRefs, Unbind unbind) {
    if (nRefs <= 0) return false;
    if (--nRefs > 0) return true;
    unbind();
    bool bFreed = ::FreeLibrary(hModule) != FALSE;
    hModule = nullptr;
    return bFreed;
}
