#include "framework/StdioFile.h"

#include <cstring>

void CStdioFile::WriteString(const char* psz) {
    while (const char* lineFeed = std::strchr(psz, '\n')) {
        Write(psz, static_cast<UINT>(lineFeed - psz));
        Write("\r\n", 2);
        psz = lineFeed + 1;
    }
    Write(psz, static_cast<UINT>(std::strlen(psz)));
}
