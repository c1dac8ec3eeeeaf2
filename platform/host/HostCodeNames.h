// The names of the host result codes, for the host's own reports.
#pragma once

#include <windows.h>

#include <string>

// "DSA_RESULT_PASS" and the like; "unknown result" for a code without a name.
const char* HostCodeName(DWORD dwCode);
// "DSA_RESULT_PASS (0x40000000)".
std::string DescribeHostCode(DWORD dwCode);
