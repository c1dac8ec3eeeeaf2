#include "Plugins/PluginZNT/PluginModule.h"

const char kPluginModuleFile[] = "PluginZNT.dll";

HMODULE FindPluginModule() { return ::GetModuleHandleA(kPluginModuleFile); }
