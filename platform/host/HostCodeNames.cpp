/*
 * Turns host result codes into text through one table, searched from the top.
 */
#include "platform/host/HostCodeNames.h"

#include <cstdio>

#include "sdk/host/HostCodes.h"

namespace {

struct CodeName {
    DWORD dwCode;
    const char* pszName;
};

// The # operator takes the argument unexpanded, so ZNT_CODE(DSA_OK) becomes {DSA_OK, "DSA_OK"} and
// name and value cannot drift apart.
#define ZNT_CODE(name) {name, #name}
const CodeName kNames[] = {
    ZNT_CODE(DSA_OK),
    ZNT_CODE(DSA_RESULT_PASS),
    ZNT_CODE(DSA_ERROR_REJECTED_ABORT),
    ZNT_CODE(DSA_RESULT_REJECT_QUARANTINE),
    ZNT_CODE(DSA_RESULT_PASS_MODIFIED),
    ZNT_CODE(DSA_ERROR_FAILED),
    ZNT_CODE(DSA_ERROR_INVALID_POINTER),
    ZNT_CODE(DSA_ERROR_OUT_OF_MEMORY),
    ZNT_CODE(DSA_ERROR_CANCELLED),
    ZNT_CODE(DSA_ERROR_EXCEPTION),
    ZNT_CODE(DSA_ERROR_PLUGIN_DISABLED),
    ZNT_CODE(DSA_ERROR_NOT_READY),
    ZNT_CODE(DSA_ERROR_OVERRIDE),
    ZNT_CODE(DSA_ERROR_NOT_IMPLEMENTED),
    ZNT_CODE(DSA_ERROR_BUFFER_TOO_SMALL),
};
#undef ZNT_CODE

}  // namespace

// Returns a string literal, which the caller must not free.
const char* HostCodeName(DWORD dwCode) {
    for (const CodeName& entry : kNames)
        if (entry.dwCode == dwCode) return entry.pszName;
    return "unknown result";
}

std::string DescribeHostCode(DWORD dwCode) {
    // The longest name has 28 characters and the code adds 13, so 42 bytes with the terminator
    // fit.
    char text[64];
    std::snprintf(text, sizeof text, "%s (0x%08lX)", HostCodeName(dwCode), static_cast<unsigned long>(dwCode));
    return text;
}
