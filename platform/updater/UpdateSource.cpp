/*
 * Works out the folder that updates are taken from. ReadUpdateSource loads the settings file
 * whole, FindSourceValue walks its lines as views into that text, and the value found is made
 * absolute and normalised. strSource is assigned last, so a failure leaves it as it was.
 */
#include "platform/updater/UpdateSource.h"

#include <string_view>

#include "platform/updater/UpdateFiles.h"

namespace {

// A settings file is a few lines; anything larger is not one.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
constexpr std::string_view kSourceKey = "Source";

// Stripping '\r' here is what lets the line loop split at '\n' alone and still read files with
// "\r\n" line ends. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
    const char* kBlanks = " \t\r";
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The invariant locale keeps the match independent of the user's language settings.
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The value of the first "Source=" line; blank lines, comments (';', '#') and section
// headers ('[') are skipped, other keys ignored.
bool FindSourceValue(std::string_view text, std::string& strValue) {
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = Trim(text.substr(0, eol));
        // Without the test for npos, eol + 1 would wrap to 0 on a last line that has no '\n',
        // nothing would be removed and the loop would never end.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || !EqualsNoCase(Trim(line.substr(0, equals)), kSourceKey)) continue;
        // The split is at the first '=', so the value may contain others. The line " source =
        // new=1 " gives "new=1". An empty value also ends the search, and the caller then refuses
        // it.
        strValue = std::string(Trim(line.substr(equals + 1)));
        return true;
    }
    return false;
}

// "C:\x", "\x", "\\server\x" and "/x" stand on their own; anything else is relative.
bool IsAbsolutePath(const std::string& strPath) {
    return strPath[0] == '\\' || strPath[0] == '/' || (strPath.size() >= 2 && strPath[1] == ':');
}

}  // namespace

HRESULT ReadUpdateSource(const std::string& strSettingsPath, const std::string& strBaseFolder, std::string& strSource) {
    std::string text;
    DWORD dwError = ReadSmallFile(strSettingsPath, kMaxSettingsBytes, text);
    if (dwError != ERROR_SUCCESS) return HRESULT_FROM_WIN32(dwError);
    std::string value;
    if (!FindSourceValue(text, value) || value.empty()) return HRESULT_FROM_WIN32(ERROR_BAD_CONFIGURATION);
    if (!IsAbsolutePath(value)) value = JoinPath(strBaseFolder, value);
    char szFull[MAX_PATH];
    DWORD cchFull = GetFullPathNameA(value.c_str(), MAX_PATH, szFull, nullptr);
    // The call returns 0 on failure and the size it needs when the buffer is too small, so the
    // second test catches a path that did not fit.
    if (cchFull == 0 || cchFull >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_BAD_CONFIGURATION);
    strSource = szFull;
    return S_OK;
}
