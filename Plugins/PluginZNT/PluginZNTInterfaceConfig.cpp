#include "Plugins/PluginZNT/PluginZNTInterface.h"

// The configuration exchange, the configuration dialog and the host's jobs come later.
DWORD ZanthorDataScanningInterface::GetConfiguration(BYTE*, DWORD*) { return DSA_ERROR_NOT_IMPLEMENTED; }
DWORD ZanthorDataScanningInterface::SetConfiguration(const BYTE*, DWORD) { return DSA_ERROR_NOT_IMPLEMENTED; }
DWORD ZanthorDataScanningInterface::ShowConfiguration(DWORD) { return DSA_ERROR_NOT_IMPLEMENTED; }
DWORD ZanthorDataScanningInterface::Perform(int, void*, int) { return DSA_ERROR_NOT_IMPLEMENTED; }
