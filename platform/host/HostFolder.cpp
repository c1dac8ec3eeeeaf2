/*
 * Derives the folder from the running program's full path, not from the current directory.
 */
#include "platform/host/HostFolder.h"

#include <windows.h>

#include "platform/host/HostError.h"

std::string HostFolder() {
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer means a truncated path.
    if (n == 0 || n >= sizeof path) throw CHostError("cannot read the host program's own path");
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    if (slash == std::string::npos) throw CHostError("the host program's path has no folder: " + folder);
    // Keeps the slash: "C:\zn\host.exe" gives "C:\zn\", ready for a file name.
    return folder.substr(0, slash + 1);
}
