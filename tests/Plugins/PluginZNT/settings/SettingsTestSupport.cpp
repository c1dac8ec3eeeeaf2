/*
 * Builds host user records and lists for the tests and keeps them, with their pointer arrays, in
 * deques that grow only at the back. Each pointer handed out therefore stays valid until the
 * builder is destroyed.
 */
#include "SettingsTestSupport.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "PluginTestSupport.h"

const HostUserRecord* CHostUsers::Record(const char* name, INT32 isGroup,
                                         std::initializer_list<const HostUserRecord*> members, INT32 flag,
                                         INT32 value, const char* description) {
    m_records.push_back({name, description, isGroup, flag, value, DWORD(members.size()), Array(members)});
    return &m_records.back();
}

const HostUserList* CHostUsers::List(std::initializer_list<const HostUserRecord*> records) {
    m_lists.push_back({DWORD(records.size()), Array(records)});
    return &m_lists.back();
}

const HostUserRecord* const* CHostUsers::Array(std::initializer_list<const HostUserRecord*> records) {
    // The vector's heap block stays put when the deque grows, so data() can be stored in a record.
    m_arrays.emplace_back(records);
    return m_arrays.back().data();
}
