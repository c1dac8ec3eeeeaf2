#include "Plugins/PluginZNT/UrlDecode.h"

#include <cstdlib>

#include "common/LogText.h"

void UrlDecode(CString* pText) {
    const char* p = pText->GetString();
    int n = pText->GetLength();
    std::string out;
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '%') {
            if (n - i - 1 >= 2) {
                char pair[3] = {p[i + 1], p[i + 2], 0};
                out += char(std::strtol(pair, nullptr, 16) & 0xFF);
                i += 2;
            }
            // A '%' with fewer than two characters after it is dropped.
        } else {
            out += c == '+' ? ' ' : c;
        }
    }
    *pText = CString(LogSafeText(out));
}

CString UrlDecoded(const std::string& text) {
    CString s(text);
    UrlDecode(&s);
    return s;
}
