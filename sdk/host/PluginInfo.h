// PluginInfo: the record in which a plug-in describes itself to the host.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)
// 534 bytes: five values, then the name and the maker, each with its terminator.
struct PluginInfo {
    DWORD dwInfo[5];
    char szName[257];
    char szCompany[257];
};
#pragma pack(pop)
static_assert(sizeof(PluginInfo) == 534 && offsetof(PluginInfo, szName) == 20 && offsetof(PluginInfo, szCompany) == 277,
              "PluginInfo is the host's 534-byte record: five values, the name at 20, the maker at 277");
