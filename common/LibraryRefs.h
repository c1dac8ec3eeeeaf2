// A library bound at run time and shared by reference count. The caller keeps the module
// handle, the count and whether the entries are bound in its own process-wide storage, and
// says how the library is found and how its entries are bound and unbound.
#pragma once

#include <windows.h>

// A further reference while loaded and bound. Otherwise load() gives the module (null: the
// load's error stays) and bind() takes its entries; when bind fails, the module is freed
// again and the lookup's error kept.
template <class Load, class Bind>
bool AcquireLibrary(HMODULE& hModule, int& nRefs, bool bBound, Load load, Bind bind) {
    if (nRefs > 0) {
        // A library that could not be freed holds its last reference unbound: counting one
        // more would hand out entries that are not implemented.
        if (!bBound) {
            ::SetLastError(ERROR_DLL_INIT_FAILED);
            return false;
        }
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
// reference is held, or when the module cannot be freed: it then stays loaded, and its
// reference counted, until a later release frees it; acquisitions fail meanwhile.
template <class Unbind>
bool ReleaseLibrary(HMODULE& hModule, int& nRefs, Unbind unbind) {
    if (nRefs <= 0) return false;
    if (nRefs == 1) {
        unbind();
        if (!::FreeLibrary(hModule)) return false;
        hModule = nullptr;
    }
    --nRefs;
    return true;
}
