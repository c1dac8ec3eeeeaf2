// UrlDecode: how a data source is shown in log lines.
#pragma once

#include <string>

#include "framework/String.h"

// Decodes "%XX" escapes and '+' in place. Control characters that the decoding produces
// are written back as "%XX", so a source can neither split nor forge a log line; the
// byte 0 stays and ends the text wherever it is used as a C string.
void UrlDecode(CString* pText);

// A decoded copy, for a log line.
CString UrlDecoded(const std::string& text);
