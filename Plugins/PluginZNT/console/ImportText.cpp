#include "Plugins/PluginZNT/console/ImportText.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/File.h"

namespace {
// Only the letters A to Z change: the file's other bytes are no letters of any code page.
void LowerAscii(char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

std::string LowerAscii(std::string text) {
    LowerAscii(&text[0], text.size());
    return text;
}

// The file from its start into p, which holds n bytes and a zero after them.
void ReadFromStart(CFile& file, char* p, size_t n) {
    file.SeekToBegin();
    std::memset(p, 0, n + 1);
    ReadFileInto(file, p, n);
    file.SeekToBegin();
}
}  // namespace

size_t ReadFileInto(CFile& file, char* p, size_t nCount) {
    size_t done = 0;
    while (done < nCount) {
        size_t rest = nCount - done;
        UINT got = file.Read(p + done, rest > UINT_MAX ? UINT_MAX : static_cast<UINT>(rest));
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool ExtractTaggedText(const char* pszTag, const char* pszEndTag, char* pOut, size_t nOutSize, CFile& file) {
    if (!pOut || nOutSize == 0) return false;
    std::memset(pOut, 0, nOutSize);
    try {
        ULONGLONG length = file.GetLength();
        size_t n = length < nOutSize - 1 ? static_cast<size_t>(length) : nOutSize - 1;
        std::vector<char> work(n + 1);
        ReadFromStart(file, work.data(), n);
        LowerAscii(work.data(), n);
        const std::string start = "<" + LowerAscii(pszTag);
        const std::string end = LowerAscii(pszEndTag);

        // The searches stop at the first zero byte: work ends in one.
        const char* tag = std::strstr(work.data(), start.c_str());
        const char* close = tag ? std::strchr(tag, '>') : nullptr;
        if (!close) {
            ReadFromStart(file, pOut, n);
            return true;
        }
        size_t from = static_cast<size_t>(close - work.data()) + 1;
        const char* found = std::strstr(close + 1, end.c_str());
        size_t to = found ? static_cast<size_t>(found - work.data()) : n;
        ReadFromStart(file, work.data(), n);  // the file's own letter case
        std::memcpy(pOut, work.data() + from, to - from);
        return true;
    } catch (const std::exception&) {  // a failed read (CFileException), or memory too short
    }
    std::memset(pOut, 0, nOutSize);
    try {
        file.SeekToBegin();
    } catch (const CFileException&) {
    }
    return false;
}
