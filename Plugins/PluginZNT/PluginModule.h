// The plug-in's own module, found by its file name "PluginZNT.dll".
#pragma once

#include <windows.h>

// The loaded plug-in module; null when none is loaded, as in the test programs, which link
// the plug-in's code into themselves.
HMODULE FindPluginModule();
