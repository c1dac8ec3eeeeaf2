// Reading response texts from files that a person picks: the whole file, or the text
// inside one tag. The files are untrusted: nothing here reads or writes past its buffers.
#pragma once

#include <cstddef>

class CFile;

// Reads up to nCount bytes from the file's position into p; fewer when the file ends
// first. The number read; throws CFileException when a read fails.
size_t ReadFileInto(CFile& file, char* p, size_t nCount);

// Fills out with the text between the first "<tag" of the file (any letter case, any
// attributes, up to its '>') and the end tag that follows, in the file's own letter case;
// without an end tag up to the end of the file; without a start tag (or its '>'), the
// whole file. Only the first nOutSize - 1 bytes of the file count, so out always ends in
// a zero byte; the text also ends at the file's first zero byte. The file is read from
// its start and left there. False when the file cannot be read or memory is short.
bool ExtractTaggedText(const char* pszTag, const char* pszEndTag, char* pOut, size_t nOutSize, CFile& file);
