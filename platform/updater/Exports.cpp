// The library's exports, C calling convention. The .def file, generated from the plug-in's
// list of updater entries, exports these four by their names and every other entry as
// UpdNotImplemented.
#include <windows.h>

#include <new>

#include "platform/updater/UpdaterSession.h"

namespace {

// No exception leaves the library.
template <class F>
LONG Guarded(F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace

// The second and fifth arguments carry nothing this library uses.
extern "C" LONG __cdecl InitializeExA(void* pSettings, int, UpdaterJournalFn journal, const char* pszEngineFolder,
                                      int) {
    return Guarded([&] { return TheUpdater().Initialize(static_cast<const BYTE*>(pSettings), journal, pszEngineFolder); });
}

extern "C" LONG __cdecl SetLogCallback(UpdaterLogFn log) {
    return Guarded([&] { return TheUpdater().SetLogCallback(log); });
}

extern "C" LONG __cdecl DoDownload() {
    return Guarded([] { return TheUpdater().DoDownload(); });
}

extern "C" LONG __cdecl Uninitialize() {
    return Guarded([] { return TheUpdater().Uninitialize(); });
}

// Reads no argument, which the C convention allows whatever the caller pushed.
extern "C" LONG __cdecl UpdNotImplemented() { return E_NOTIMPL; }
