// CStdioFile: a file written as text, each line feed stored as a carriage return and a line feed.
#pragma once

#include "framework/File.h"

class CStdioFile : public CFile {
public:
    using CFile::CFile;

    // Writes the text with "\r\n" line ends; throws CFileException on failure.
    void WriteString(const char* psz);
};
