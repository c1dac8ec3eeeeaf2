/*
 * Turns a plug-in's answer into output and an exit status. ReportVerdict prints the code and, for
 * a rejection, has ShowPage fetch the page from the interface passed in, so the caller must still
 * hold the one that gave the verdict. A rejection whose page cannot be fetched counts as an error.
 */
#include "platform/host/VerdictReport.h"

#include <cstdio>
#include <vector>

#include "platform/host/HostCodeNames.h"

namespace {

constexpr int kResponseHtml = 1;
constexpr int kResponseText = 2;
constexpr DWORD kErrorBit = 0x80000000;  // set in every error code; a verdict never has it

bool IsRejection(DWORD dwVerdict) { return (dwVerdict & DSA_FLAG_HANDLED) && (dwVerdict & DSA_FLAG_REJECT); }

// The page as the host fetches it: its size first, then the text into a buffer of that size.
bool ShowPage(IDataScanningInterface* pPlugin, bool bHtml, const std::string& strName) {
    const int nType = bHtml ? kResponseHtml : kResponseText;
    DWORD cbPage = 0;
    DWORD dwResult = pPlugin->GetResponse(nType, nullptr, &cbPage);
    if (dwResult != DSA_OK) {
        ReportFailure(strName, "GetResponse returned " + DescribeHostCode(dwResult));
        return false;
    }
    // One byte more than announced, so the second call must set the size itself: with 500
    // announced, 501 is passed in and 500 has to come back.
    std::vector<char> page(size_t(cbPage) + 1);
    DWORD cbBuffer = DWORD(page.size());
    dwResult = pPlugin->GetResponse(nType, page.data(), &cbBuffer);
    if (dwResult != DSA_OK || cbBuffer != cbPage) {
        ReportFailure(strName, "GetResponse returned " + DescribeHostCode(dwResult) + " with " +
                                   std::to_string(cbBuffer) + " bytes after announcing " + std::to_string(cbPage));
        return false;
    }
    std::printf("%s: %s page, %lu bytes:\n", strName.c_str(), bHtml ? "HTML" : "text",
                static_cast<unsigned long>(cbPage));
    std::fwrite(page.data(), 1, cbPage, stdout);
    std::printf("\n");
    return true;
}

}  // namespace

void ReportFailure(const std::string& strName, const std::string& strWhat) {
    // Pending output goes first, so the two streams keep their order on a shared console.
    std::fflush(stdout);
    std::fprintf(stderr, "veltrane-host: %s: %s\n", strName.c_str(), strWhat.c_str());
}

HostExitStatus ReportVerdict(IDataScanningInterface* pPlugin, const std::string& strName, DWORD dwVerdict, bool bHtml) {
    std::printf("%s: %s\n", strName.c_str(), DescribeHostCode(dwVerdict).c_str());
    // Tested before the flags, whose bits an error code may also contain.
    if (dwVerdict & kErrorBit) return kExitError;
    if (!IsRejection(dwVerdict)) return kExitPassed;
    return ShowPage(pPlugin, bHtml, strName) ? kExitRejected : kExitError;
}
