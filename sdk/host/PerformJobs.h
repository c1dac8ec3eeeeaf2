// The host's jobs that it starts through an interface's Perform, and their parameter record.
#pragma once

#include <windows.h>

#include <cstddef>

enum PerformMethod {
    DSA_PERFORM_VERIFY = 1,
    DSA_PERFORM_UPDATE = 6,
    DSA_PERFORM_GET_STATUS = 8,
    DSA_PERFORM_GET_USER_FILTER = 32,
};

// Queries the host makes whose answer is fixed: 4 stores 1, 5 stores 0, 7 does nothing.
enum HostQuery { PERFORM_QUERY_ONE = 4, PERFORM_QUERY_ZERO = 5, PERFORM_NOTHING = 7 };

// The sub-methods of DSA_PERFORM_VERIFY.
enum VerifySubMethod { VERIFY_COLLECTED = 0, VERIFY_FILE = 1, VERIFY_RESERVED = 2 };

#pragma pack(push, 1)
// The host's parameter record of DSA_PERFORM_VERIFY, 16 bytes.
struct VerifyRequest {
    INT32 nSubMethod;  // a VerifySubMethod
    DWORD dwUnused1;
    DWORD dwUnused2;
    const char* pszPath;  // VERIFY_FILE
};
#pragma pack(pop)
static_assert(sizeof(VerifyRequest) == 16 && offsetof(VerifyRequest, pszPath) == 12,
              "the host's 16-byte verify request, the path at offset 12");
