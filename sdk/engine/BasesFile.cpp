/*
 * Turns the text of a bases file into a CBasesFile, or into nothing at the first fault.
 * ParseBasesFile walks the lines and SplitFields cuts each into views of the text. The first line
 * that is neither blank nor a comment must be the header, and each later one a signature. The
 * header's record count is a ceiling while lines are read and an exact total at the end. The
 * result holds copies, so the text need not outlive the call.
 */
#include "sdk/engine/BasesFile.h"

#include <cstdint>

namespace {

constexpr std::string_view kMagic = "ZNTBASES";
constexpr uint64_t kMaxRecords = 10000000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a line at runs of blanks; at most nMax fields, more makes the line malformed.
bool SplitFields(std::string_view line, std::vector<std::string_view>& fields, size_t nMax) {
    fields.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        // Reached when only blanks were left at the end of the line; they add no empty field.
        if (i == start) break;
        if (fields.size() == nMax) return false;
        fields.push_back(line.substr(start, i - start));
    }
    return true;
}

bool ParseDecimal(std::string_view s, uint64_t nMax, uint64_t& value) {
    // Ten digits give at most 9999999999, which fits in 64 bits, so the sum cannot overflow before
    // it is compared with nMax. Leading zeros count towards the ten.
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > nMax) return false;
    value = v;
    return true;
}

// 2024 and 2000 are leap years, 1900 and 2023 are not.
bool IsLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyy-mm-dd", a real calendar date.
bool ParseDate(std::string_view s, CBasesFile& file) {
    uint64_t y, m, d;
    // The length is tested first, so the fixed positions and substrings that follow exist.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !ParseDecimal(s.substr(0, 4), 9999, y) ||
        !ParseDecimal(s.substr(5, 2), 12, m) || !ParseDecimal(s.substr(8, 2), 31, d))
        return false;
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month 0 must be refused before the table lookup below, which uses m - 1 as its index.
    if (y < 1970 || m == 0 || d == 0) return false;
    // For "2023-02-29" this gives 28 and the date is refused; for "2024-02-29" it gives 28 + 1 =
    // 29 and the date is accepted.
    unsigned nDays = kDays[m - 1] + (m == 2 && IsLeapYear(static_cast<unsigned>(y)) ? 1 : 0);
    if (d > nDays) return false;
    file.wYear = static_cast<WORD>(y);
    file.wMonth = static_cast<WORD>(m);
    file.wDay = static_cast<WORD>(d);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view s, std::string& bytes) {
    // The limit is checked before the buffer is sized: at most 2048 digits for 1024 bytes.
    if (s.empty() || s.size() % 2 != 0 || s.size() / 2 > kMaxPatternBytes) return false;
    bytes.resize(s.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "4D" gives hi = 4 and lo = 13, so 4 * 16 + 13 = 77. "00" is allowed, so a pattern may
        // contain zero bytes and its length must come from the string's size.
        bytes[i] = static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// "ZNTBASES <version> <yyyy-mm-dd> <records>"
bool ParseHeader(const std::vector<std::string_view>& fields, CBasesFile& file, uint64_t& nRecords) {
    uint64_t version;
    // The field count has to be tested first, because the other tests index the fields. ParseDate
    // may already have filled in the date when a later test fails; the caller then discards the
    // whole file.
    if (fields.size() != 4 || fields[0] != kMagic || !ParseDecimal(fields[1], 0xFFFFFFFF, version) ||
        version == 0 || !ParseDate(fields[2], file) || !ParseDecimal(fields[3], kMaxRecords, nRecords) ||
        nRecords == 0)
        return false;
    file.dwVersion = static_cast<DWORD>(version);
    return true;
}

// "<kind> <threat name> <pattern in hex>"
bool ParseSignature(const std::vector<std::string_view>& fields, CSignature& sig) {
    uint64_t kind;
    // Two characters are enough for the highest kind, 10; a padded "010" is refused.
    if (fields.size() != 3 || fields[0].size() > 2 || !ParseDecimal(fields[0], kMaxSignatureKind, kind) ||
        fields[1].size() > kMaxThreatNameChars || !ParseHex(fields[2], sig.strPattern))
        return false;
    sig.nKind = static_cast<LONG>(kind);
    sig.strName = std::string(fields[1]);
    return true;
}

// Only printable ASCII, blanks and line ends: no NUL or binary data reaches the fields.
bool IsPlainText(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

std::optional<CBasesFile> ParseBasesFile(std::string_view text) {
    if (text.size() > kMaxBasesFileBytes || !IsPlainText(text)) return std::nullopt;
    CBasesFile file;
    uint64_t nRecords = 0;
    bool bHeader = false;
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        // Four is the header's field count. A signature line with four fields passes here and is
        // refused by ParseSignature, which wants exactly three.
        if (!SplitFields(line, fields, 4)) return std::nullopt;
        if (!bHeader) {
            if (!ParseHeader(fields, file, nRecords)) return std::nullopt;
            bHeader = true;
            continue;
        }
        CSignature sig;
        // The count is tested first, so one line too many is refused unparsed. No memory is
        // reserved from the header's count: the list grows only with lines that are really there.
        if (file.signatures.size() == nRecords || !ParseSignature(fields, sig)) return std::nullopt;
        file.signatures.push_back(std::move(sig));
    }
    // Catches a text without a header and one cut off between lines: a header that announces 3
    // records followed by 2 signatures is refused.
    if (!bHeader || file.signatures.size() != nRecords) return std::nullopt;
    return file;
}
