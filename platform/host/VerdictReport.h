// A verdict as the host reports it: the verdict line, the blocked-content page of a
// rejection, and the exit status that follows; with the line for a failed step.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/host/DataScanningInterface.h"
#include "platform/host/HostCommands.h"

// "veltrane-host: NAME: WHAT" on stderr.
void ReportFailure(const std::string& strName, const std::string& strWhat);

// Prints "NAME: VERDICT (CODE)" and, for a rejection, the page fetched from the same
// interface (HTML or plain text). kExitError for an error code or a page that cannot be
// fetched, kExitRejected for a rejection, kExitPassed otherwise.
HostExitStatus ReportVerdict(IDataScanningInterface* pPlugin, const std::string& strName, DWORD dwVerdict, bool bHtml);
