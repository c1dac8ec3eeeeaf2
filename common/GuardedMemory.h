// Copies from and to memory that another module hands over, guarded against faults: an
// unreadable or unwritable page ends the copy with false instead of taking the process down.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// Copies n bytes; false when a page of either side faulted (the target may then hold part).
bool GuardedCopy(void* pTarget, const void* pSource, size_t cb);
// One length of the host's: read into, or written from, memory of our own.
inline bool GuardedRead(DWORD& value, const DWORD* pSource) { return GuardedCopy(&value, pSource, sizeof value); }
inline bool GuardedWrite(DWORD* pTarget, DWORD value) { return GuardedCopy(pTarget, &value, sizeof value); }
// Copies a NUL-terminated text into the string; false when it could not be read (the string
// is then left as it was). A null pointer is read as the empty text.
bool GuardedCopyString(std::string& target, const char* pszSource);
