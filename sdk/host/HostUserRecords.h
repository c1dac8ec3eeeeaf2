// The records in which the host hands over its users and groups (host-owned, 4-byte pointers).
#pragma once

#include <windows.h>

#include <cstddef>

struct HostUserRecord {
    const char* name;
    const char* description;
    INT32 isGroup;
    INT32 flag;
    INT32 value;
    DWORD memberCount;
    const HostUserRecord* const* members;
};
static_assert(sizeof(HostUserRecord) == 28 && offsetof(HostUserRecord, isGroup) == 8 &&
                  offsetof(HostUserRecord, memberCount) == 20 && offsetof(HostUserRecord, members) == 24,
              "HostUserRecord is the host's 28-byte record");

struct HostUserList {
    DWORD count;
    const HostUserRecord* const* records;
};
static_assert(sizeof(HostUserList) == 8, "HostUserList is the host's 8-byte record");
