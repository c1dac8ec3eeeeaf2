// The plug-in's own module, found by its file name.
#pragma once

#include <windows.h>

extern const char kPluginModuleFile[];  // "PluginZNT.dll"

// The loaded plug-in module; null when none is loaded, as in the test programs, which link
// the plug-in's code into themselves.
HMODULE FindPluginModule();
