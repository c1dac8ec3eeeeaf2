#include "Plugins/PluginZNT/settings/Override.h"

#include <cctype>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/UrlDecode.h"
#include "common/Log.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* pszPrefix) {
    size_t n = std::char_traits<char>::length(pszPrefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != pszPrefix[i]) return false;
    return true;
}

// Whether pattern stands at a character boundary of subject: in a double-byte code page a
// byte match may begin inside a character.
bool ContainsText(const std::string& subject, const std::string& pattern) {
    for (size_t pos = 0; pos + pattern.size() <= subject.size();) {
        if (subject.compare(pos, pattern.size(), pattern) == 0) return true;
        pos += ::IsDBCSLeadByte(BYTE(subject[pos])) ? 2 : 1;
    }
    return false;
}

}  // namespace

bool StripScheme(std::string in, std::string& out) {
    if (StartsWithNoCase(in, "http://"))
        out = in.substr(7);
    else if (StartsWithNoCase(in, "ftp://"))
        out = in.substr(6);
    else
        out = in;
    return out.size() != in.size();
}

bool MatchText(const std::string& subject, const std::string& pattern, int comparison) {
    switch (comparison) {
        case COMPARE_STARTS_WITH:
            return subject.compare(0, pattern.size(), pattern) == 0;
        case COMPARE_CONTAINS:
            return ContainsText(subject, pattern);
        case COMPARE_ENDS_WITH:
            return pattern.size() <= subject.size() &&
                   subject.compare(subject.size() - pattern.size(), pattern.size(), pattern) == 0;
        case COMPARE_EQUALS:
            return subject == pattern;
        default:
            return false;
    }
}

std::string SiteOf(const std::string& stripped) {
    // The authority ends at the path, the query or the fragment; user information before
    // its last '@' is no part of the host.
    size_t authorityEnd = stripped.find_first_of("/\\?#");
    std::string authority = stripped.substr(0, authorityEnd);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    return authority.substr(0, authority.find(':'));
}

bool MatchOverrides(const std::list<COverride>& overrides, const std::string& strSource,
                    const std::string& strContentType, const OverrideTrace& trace) {
    if (trace) trace("Checking Overrides for " + UrlDecoded(strSource));
    std::string stripped;
    bool schemeRemoved = StripScheme(strSource, stripped);
    if (trace) trace("Parsed out useable without URL (" + UrlDecoded(stripped) + ")");
    if (!schemeRemoved) return false;

    for (const COverride& o : overrides) {
        if (!o.m_bEnabled) continue;
        std::string pattern;
        StripScheme(o.m_strLocation, pattern);
        if (trace)
            trace("Parsed out override (" + UrlDecoded(pattern) + ") vs original (" + UrlDecoded(o.m_strLocation) + ")");
        // A rule without text (a damaged key or blob, or a bare scheme) would let every
        // stream through unscanned: it matches nothing.
        if (pattern.empty()) continue;
        const char* verdict = nullptr;
        bool match = false;
        switch (o.m_nType) {
            case OVERRIDE_FILE_NAME:
                match = MatchText(stripped, pattern, o.m_nComparison);
                if (match) verdict = "Override matches file so page will be allowed through";
                break;
            case OVERRIDE_SITE_NAME:
                match = MatchText(SiteOf(stripped), pattern, o.m_nComparison);
                verdict = match ? "Override matches file so page will be allowed through"
                                : "Override does not match site so page will be scanned";
                break;
            case OVERRIDE_CONTENT_TYPE:
                match = MatchText(strContentType, pattern, o.m_nComparison);
                verdict = match ? "Override matches content type so page will be allowed through"
                                : "Override does not match content type so page will be scanned";
                break;
            default:
                verdict = "Override is of an unrecognised type";
        }
        if (trace && verdict) trace(verdict);
        if (match) return true;
    }
    return false;
}

DWORD ZanthorDataScanningInterface::CheckOverrides() {
    void* self = this;
    OverrideTrace trace;
    if (theApp.m_bLogDebug)
        trace = [&](const CString& text) {
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_TRACE, FALSE, "[%p] %s", self, text.GetString());
        };
    return MatchOverrides(theApp.m_config.m_overrides, m_strSource, m_strContentType, trace) ? DSA_ERROR_OVERRIDE
                                                                                              : DSA_OK;
}
