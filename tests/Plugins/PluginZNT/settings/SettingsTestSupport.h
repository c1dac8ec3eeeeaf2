// Helpers of the settings tests: host user records built from a compact description.
#pragma once

#include <windows.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "sdk/host/HostUserRecords.h"

// Host records that live as long as the builder.
class CHostUsers {
public:
    const HostUserRecord* Record(const char* name, INT32 isGroup = 0,
                                 std::initializer_list<const HostUserRecord*> members = {}, INT32 flag = 0,
                                 INT32 value = 0, const char* description = "");
    const HostUserList* List(std::initializer_list<const HostUserRecord*> records);

private:
    const HostUserRecord* const* Array(std::initializer_list<const HostUserRecord*> records);

    std::deque<HostUserRecord> m_records;
    std::deque<std::vector<const HostUserRecord*>> m_arrays;
    std::deque<HostUserList> m_lists;
};
