// The users-and-groups tree: the host's users and groups, each with its selection state.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "sdk/host/HostUserRecords.h"

class CUserEntry;

// Entries by name in byte order (unsigned bytes; a prefix sorts first); names exact.
using CUserMap = std::map<std::string, std::unique_ptr<CUserEntry>>;

class CUserEntry {
public:
    CUserEntry(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState, INT32 hostFlag,
               INT32 hostValue);

    // Add on the members, without counting: 1 when added, 0 when the name exists.
    int AddChild(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState, INT32 hostFlag,
                 INT32 hostValue);
    CUserEntry* FindChild(const char* pszName) const;
    void RemoveAllChildren() { m_members.clear(); }
    // Rebuilds the members from a host member array, keeping selected members selected; the
    // others get the new state (the select-new-users setting).
    void SetChildren(DWORD count, const HostUserRecord* const* records, INT32 nNewState);

    std::string m_strName;
    std::string m_strDescription;
    INT32 m_bGroup;
    INT32 m_nState;
    INT32 m_hostFlag;
    INT32 m_hostValue;
    CUserMap m_members;
};

class CUserList {
public:
    // 1 when added, 0 when an entry of that exact name exists.
    int Add(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState, INT32 hostFlag,
            INT32 hostValue);
    CUserEntry* Find(const char* pszName) const;
    void RemoveAll();
    // Rebuilds the tree from the host's records, keeping selected entries selected; the others
    // get the new state (the select-new-users setting).
    // The tree is left as it was when this throws.
    void SetEntries(DWORD count, const HostUserRecord* const* records, INT32 nNewState);
    void Swap(CUserList& other) noexcept;

    CUserMap m_map;
    INT32 m_nUsers = 0;
    INT32 m_nGroups = 0;
};

extern CUserList g_userList;
