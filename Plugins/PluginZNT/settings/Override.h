// COverride: a scanning-rule override, and the text functions that match it.
#pragma once

#include <windows.h>

#include <functional>
#include <list>
#include <string>

#include "framework/String.h"

enum OverrideType { OVERRIDE_FILE_NAME = 0, OVERRIDE_SITE_NAME = 1, OVERRIDE_CONTENT_TYPE = 2 };
enum OverrideComparison { COMPARE_STARTS_WITH = 0, COMPARE_CONTAINS = 1, COMPARE_ENDS_WITH = 2, COMPARE_EQUALS = 3 };

struct COverride {
    std::string m_strLocation;
    INT32 m_nType = OVERRIDE_FILE_NAME;
    INT32 m_nComparison = COMPARE_ENDS_WITH;
    BYTE m_bEnabled = 1;
};

// out is in without a leading "http://" or "ftp://" (any letter case); true when one was removed.
bool StripScheme(std::string in, std::string& out);

// Whether pattern stands in subject as the comparison code says; case-sensitive.
bool MatchText(const std::string& subject, const std::string& pattern, int comparison);

// The host part of a stripped source: its authority (up to the first '/', '\', '?' or '#')
// without user information (up to its last '@') and without a port (from its first ':').
std::string SiteOf(const std::string& stripped);

// Receives each step of an override check as a trace text.
using OverrideTrace = std::function<void(const CString& text)>;

// Whether an enabled override lets the source through: only sources with a stripped scheme
// are matched, the first match wins. trace, when set, receives every step.
bool MatchOverrides(const std::list<COverride>& overrides, const std::string& strSource,
                    const std::string& strContentType, const OverrideTrace& trace);
