// IHostLogSink: the host's log sink, which a plug-in hands its finished log lines.
#pragma once

// Its first virtual operation receives every finished line.
struct IHostLogSink {
    virtual int Write(int nKind, int nLevel, const char* pszLine, const char* pszSource) = 0;
};
