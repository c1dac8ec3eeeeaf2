/*
 * Joins the signatures of several files into one list, in the order the matcher receives the
 * patterns, so that a matcher result is an index into that list.
 */
#include "platform/engine/Bases.h"

#include <string>
#include <utility>

CBases::CBases(std::vector<CBasesFile> files) {
    std::vector<std::string> patterns;
    for (CBasesFile& file : files) {
        // Strictly greater: of files with equal versions the first gives the date.
        if (file.dwVersion > m_dwVersion) {
            m_dwVersion = file.dwVersion;
            m_wYear = file.wYear;
            m_wMonth = file.wMonth;
            m_wDay = file.wDay;
        }
        for (CSignature& sig : file.signatures) {
            patterns.push_back(std::move(sig.strPattern));
            sig.strPattern.clear();
            m_signatures.push_back(std::move(sig));
        }
    }
    m_matcher = CSignatureMatcher(patterns);
}
