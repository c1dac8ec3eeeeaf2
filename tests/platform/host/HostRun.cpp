/*
 * Starts the host program as a child process, clears the registry settings it works with, and
 * picks lines and pages out of the text it printed. The line checks split the output first and
 * compare whole lines, while PageAfter works on the unsplit text, because a page is measured in
 * bytes and may itself hold line ends.
 */
#include "HostRun.h"

#include <windows.h>

#include <regex>
#include <sstream>

namespace {

// The console user's own quick-scan options, which the console stores on OK.
const char kQuickScanKey[] =
    "Software\\Tendrix Software\\Mardock\\Data Scanning Plugins\\Installed\\Zanthor AntiVirus for Veltrane";

}  // namespace

void ResetRegistry() {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPluginKey);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kQuickScanKey);
    HKEY hKey;
    // Opens the key without creating it, so a machine that lacks it stays that way.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kHostSettingsKey, 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteValueA(hKey, kSessionLoggingCapableValue);
        ::RegCloseKey(hKey);
    }
}

DWORD PluginDword(const char* pszName) {
    // The preset value survives when nothing is found, so a stored 0xFFFFFFFF looks the same as a
    // missing value.
    DWORD dwValue = 0xFFFFFFFF, cb = sizeof dwValue;
    ::RegGetValueA(HKEY_LOCAL_MACHINE, kPluginKey, pszName, RRF_RT_REG_DWORD, nullptr, &dwValue, &cb);
    return dwValue;
}

ChildResult RunHost(const std::string& strFolder, const std::string& strArguments) {
    return RunChild(Quote(strFolder + "veltrane-host.exe") + " " + strArguments);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text))
        if (l == line) return true;
    return false;
}

bool HasLogLine(const std::string& text, int nLevel, const std::string& strTextPattern) {
    // The text part is used as a regular expression, so literal text has to pass through
    // RegexLiteral first.
    const std::regex line(R"(\[)" + std::to_string(nLevel) + R"(\] .*\t)" + strTextPattern);
    for (const std::string& l : Lines(text))
        if (std::regex_match(l, line)) return true;
    return false;
}

// Puts a backslash before each special character: "3.0" becomes "3\.0".
std::string RegexLiteral(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::string PageAfter(const std::string& out, const std::string& header, size_t* pcbAnnounced) {
    std::smatch m;
    std::regex pattern(RegexLiteral(header) + R"( page, (\d+) bytes:\n)");
    // Here *pcbAnnounced keeps the value the caller gave it.
    if (!std::regex_search(out, m, pattern)) return "<no page>";
    *pcbAnnounced = std::stoul(m[1].str());
    // The page starts right after the header's line end; substr returns less than announced if the
    // output stops early.
    size_t start = size_t(m.position(0) + m.length(0));
    return out.substr(start, *pcbAnnounced);
}
