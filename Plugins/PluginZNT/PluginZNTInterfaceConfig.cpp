#include "Plugins/PluginZNT/PluginZNTInterface.h"

// The configuration exchange and the configuration dialog come later.
DWORD ZanthorDataScanningInterface::GetConfiguration(BYTE*, DWORD*) { return DSA_ERROR_NOT_IMPLEMENTED; }
DWORD ZanthorDataScanningInterface::SetConfiguration(const BYTE*, DWORD) { return DSA_ERROR_NOT_IMPLEMENTED; }
DWORD ZanthorDataScanningInterface::ShowConfiguration(DWORD) { return DSA_ERROR_NOT_IMPLEMENTED; }
