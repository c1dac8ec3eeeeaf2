#include "platform/host/ConsoleLogSink.h"

#include <cstdio>

int CConsoleLogSink::Write(int /*nKind*/, int nLevel, const char* pszLine, const char* /*pszSource*/) {
    // Called from inside the plug-in: nothing may be thrown back into it.
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::printf("[%d] %s\n", nLevel, pszLine ? pszLine : "");
        std::fflush(stdout);
    } catch (...) {
    }
    return 0;
}
