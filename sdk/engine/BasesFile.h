// One bases file: its header values, its signatures, and the parser of its text form.
// The engine loads these files and the updater installs them: both read them with this one
// parser, so a file that one side takes the other takes too.
//
// The text form, in lines ended by "\n" or "\r\n"; blank lines and lines whose first
// non-blank is '#' are skipped, fields are separated by runs of blanks or tabs:
//     ZNTBASES <version 1..4294967295> <yyyy-mm-dd> <records 1..10000000>
//     <kind 0..10> <threat name> <pattern in hex>      (exactly <records> such lines)
// Only printable ASCII, blanks and line ends, at most kMaxBasesFileBytes in all.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Limits that keep a malformed or hostile file from taking the engine's memory.
constexpr size_t kMaxBasesFileBytes = 16 * 1024 * 1024;
constexpr size_t kMaxThreatNameChars = 255;
constexpr size_t kMaxPatternBytes = 1024;
constexpr LONG kMaxSignatureKind = 10;

struct CSignature {
    LONG nKind = 0;
    std::string strName;
    std::string strPattern;  // the raw bytes to find
};

struct CBasesFile {
    DWORD dwVersion = 0;
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDay = 0;
    std::vector<CSignature> signatures;
};

// The file's content, or nothing when any part of it is malformed: the whole file is then
// rejected, never loaded in part.
std::optional<CBasesFile> ParseBasesFile(std::string_view text);
