/*
 * Asks the loader by file name and takes no reference to release.
 */
#include "Plugins/PluginZNT/PluginModule.h"

namespace {
const char kPluginModuleFile[] = "PluginZNT.dll";
}  // namespace

HMODULE FindPluginModule() { return ::GetModuleHandleA(kPluginModuleFile); }
