#include "Plugins/PluginZNT/PluginZNTInterface.h"

// The host's jobs come later.
DWORD ZanthorDataScanningInterface::Perform(int, void*, int) { return DSA_ERROR_NOT_IMPLEMENTED; }
