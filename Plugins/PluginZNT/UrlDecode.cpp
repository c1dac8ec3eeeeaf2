#include "Plugins/PluginZNT/UrlDecode.h"

#include <cstdio>
#include <cstdlib>

namespace {

void AppendShown(CString& out, unsigned char c) {
    if ((c > 0 && c < 0x20) || c == 0x7F) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    } else {
        char ch = char(c);
        out.Append(&ch, 1);
    }
}

}  // namespace

void UrlDecode(CString* pText) {
    const char* p = pText->GetString();
    int n = pText->GetLength();
    CString out;
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '%') {
            if (n - i - 1 >= 2) {
                char pair[3] = {p[i + 1], p[i + 2], 0};
                AppendShown(out, static_cast<unsigned char>(std::strtol(pair, nullptr, 16) & 0xFF));
                i += 2;
            }
            // A '%' with fewer than two characters after it is dropped.
        } else {
            AppendShown(out, static_cast<unsigned char>(c == '+' ? ' ' : c));
        }
    }
    *pText = out;
}

CString UrlDecoded(const std::string& text) {
    CString s(text);
    UrlDecode(&s);
    return s;
}
