// CConsoleLogSink: the host's log sink, printing every line with its level to stdout.
#pragma once

#include <mutex>

#include "sdk/host/HostLogSink.h"

// Lines arrive from every scanning thread; each is printed whole, as "[level] line".
class CConsoleLogSink : public IHostLogSink {
public:
    int Write(int nKind, int nLevel, const char* pszLine, const char* pszSource) override;

private:
    std::mutex m_mutex;
};
