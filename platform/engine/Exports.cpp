// The library's exports, generated from the entry table: the entries with a meaning forward
// to the engine, every other one answers E_NOTIMPL.
#include <windows.h>

#include <new>

#include "platform/engine/Engine.h"

namespace {

template <class T>
T* Ptr(DWORD dwValue) {
    return reinterpret_cast<T*>(static_cast<UINT_PTR>(dwValue));
}

// One tag type per export; an entry with a meaning specialises CEntry for its tag.
#define ZNT_ENGINE_ENTRY(name, argc) struct name##Tag;
#include "sdk/engine/EngineEntries.h"

template <class Tag>
struct CEntry {
    template <class... Args>
    static HRESULT Call(Args...) {
        return E_NOTIMPL;
    }
};

// Deinitialise: waits for every request in flight.
template <>
struct CEntry<zntef03Tag> {
    static HRESULT Call() { return TheEngine().Deinitialise(); }
};

// File scan: path, 4, flags, 1, -1, context, request handle or null, result record or null.
template <>
struct CEntry<zntef05Tag> {
    static HRESULT Call(DWORD path, DWORD, DWORD flags, DWORD, DWORD, DWORD context, DWORD request, DWORD result) {
        return TheEngine().ScanFile(Ptr<const char>(path), flags, Ptr<void>(context), Ptr<DWORD>(request),
                                    Ptr<EngineResultRecord>(result));
    }
};

// Memory scan: data, length, 4, flags, 1, -1, context, request handle or null, result or null.
template <>
struct CEntry<zntef07Tag> {
    static HRESULT Call(DWORD data, DWORD length, DWORD, DWORD flags, DWORD, DWORD, DWORD context, DWORD request,
                        DWORD result) {
        return TheEngine().ScanMemory(Ptr<const BYTE>(data), length, flags, Ptr<void>(context), Ptr<DWORD>(request),
                                      Ptr<EngineResultRecord>(result));
    }
};

// Version: major << 16 | minor, build << 16 | revision.
template <>
struct CEntry<zntef11Tag> {
    static HRESULT Call(DWORD high, DWORD low) {
        if (!high || !low) return E_POINTER;
        *Ptr<DWORD>(high) = MAKELONG(kEngineVersionMinor, kEngineVersionMajor);
        *Ptr<DWORD>(low) = MAKELONG(kEngineVersionRevision, kEngineVersionBuild);
        return S_OK;
    }
};

// Bases information into the 28-byte record.
template <>
struct CEntry<zntef14Tag> {
    static HRESULT Call(DWORD record) { return TheEngine().GetBasesInfo(Ptr<EngineBasesRecord>(record)); }
};

// Called by the console when its scan page goes; the engine keeps nothing for it.
template <>
struct CEntry<zntef31Tag> {
    static HRESULT Call() { return S_OK; }
};

// Cancel a pending request by its handle.
template <>
struct CEntry<zntef32Tag> {
    static HRESULT Call(DWORD request) { return TheEngine().Cancel(request); }
};

// Called with 1 after a successful initialisation; nothing to switch.
template <>
struct CEntry<zntef38Tag> {
    static HRESULT Call(DWORD) { return S_OK; }
};

// Initialise: 0, bases folder, flags, 1, 10, -1, callback, 0, 1.
template <>
struct CEntry<zntef53Tag> {
    static HRESULT Call(DWORD, DWORD folder, DWORD, DWORD, DWORD, DWORD, DWORD callback, DWORD, DWORD) {
        return TheEngine().Initialise(Ptr<const char>(folder), reinterpret_cast<EngineCallback>(callback));
    }
};

// No exception leaves the library.
template <class F>
HRESULT Guarded(F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

#include "sdk/engine/EngineEntryParams.h"

#define ZNT_ENGINE_ENTRY(name, argc)                                                    \
    extern "C" HRESULT WINAPI name(ZNT_PARAMS_##argc) {                                 \
        return Guarded([&] { return CEntry<name##Tag>::Call(ZNT_ARGS_##argc); });        \
    }
#include "sdk/engine/EngineEntries.h"
