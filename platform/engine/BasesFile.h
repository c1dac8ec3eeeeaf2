// One bases file: its header values, its signatures, and the parser of its text form.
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
