#include "common/LogText.h"

#include <cstdio>

std::string LogSafeText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c > 0 && c < 0x20) || c == 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            shown += escaped;
        } else {
            shown += ch;
        }
    }
    return shown;
}
