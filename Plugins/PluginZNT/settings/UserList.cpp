#include "Plugins/PluginZNT/settings/UserList.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/SettingsSnapshot.h"
#include "common/GuardedMemory.h"

// Built before the application object (default priority) and after the lock analyser
// (101, 102), so that it outlives the one and is gone before the other.
CUserList g_userList __attribute__((init_priority(200)));

namespace {

// The records on the way down from the top level. A member that leads back to one of them
// is added without its members, which would otherwise be followed without end.
using RecordPath = std::vector<const HostUserRecord*>;

int AddTo(CUserMap& map, const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState,
          INT32 hostFlag, INT32 hostValue) {
    if (map.count(pszName)) return 0;
    map.emplace(pszName, std::make_unique<CUserEntry>(pszName, pszDescription, bGroup, nState, hostFlag, hostValue));
    return 1;
}

CUserEntry* FindIn(const CUserMap& map, const char* pszName) {
    auto it = map.find(pszName);
    return it == map.end() ? nullptr : it->second.get();
}

// The states of the selected entries, which survive a rebuild.
std::map<std::string, INT32> SelectedStates(const CUserMap& map) {
    std::map<std::string, INT32> states;
    for (const auto& [name, entry] : map)
        if (entry->m_nState) states.emplace(name, entry->m_nState);
    return states;
}

void RebuildMembers(CUserEntry& entry, DWORD count, const HostUserRecord* const* records, INT32 nNewState,
                    RecordPath& path);

// One rebuild step over a host array: add adds to the emptied map and returns the new entry
// or null when the name was there already. Entries not kept get the new state.
template <typename AddFn>
void RebuildFrom(const std::map<std::string, INT32>& kept, DWORD count, const HostUserRecord* const* records,
                 INT32 nNewState, RecordPath& path, AddFn add) {
    if (count && !records) throw std::invalid_argument("no record array");
    for (DWORD i = 0; i < count; ++i) {
        const HostUserRecord* r = records[i];
        if (!r) continue;
        if (!r->name) throw std::invalid_argument("record without a name");
        auto old = kept.find(r->name);
        INT32 state = old != kept.end() ? old->second : nNewState;
        CUserEntry* added = add(r->name, r->description ? r->description : "", r->isGroup, state, r->flag, r->value);
        if (!added || !r->memberCount || std::find(path.begin(), path.end(), r) != path.end()) continue;
        path.push_back(r);
        RebuildMembers(*added, r->memberCount, r->members, nNewState, path);
        path.pop_back();
    }
}

void RebuildMembers(CUserEntry& entry, DWORD count, const HostUserRecord* const* records, INT32 nNewState,
                    RecordPath& path) {
    std::map<std::string, INT32> kept = SelectedStates(entry.m_members);
    entry.RemoveAllChildren();
    RebuildFrom(kept, count, records, nNewState, path, [&](const char* name, const char* description, INT32 bGroup, INT32 state,
                                                INT32 hostFlag, INT32 hostValue) {
        return entry.AddChild(name, description, bGroup, state, hostFlag, hostValue) ? entry.FindChild(name) : nullptr;
    });
}

// The host's records copied into memory of our own in the same layout, before the tree or
// the lock is touched: a fault while reading them ends the copy, and nothing has changed.
// Each host record is copied once, so shared members and cycles keep their shape.
class CHostUserCopy {
public:
    // False when some of the host's memory could not be read.
    bool Take(const HostUserList* pList) {
        HostUserList list;
        if (!GuardedCopy(&list, pList, sizeof list)) return false;
        m_nCount = list.count;
        m_bTopArray = list.records != nullptr;
        return CopyArray(list.count, list.records, m_top) && CopyPending();
    }
    DWORD Count() const { return m_nCount; }
    // Null where the host gave no array.
    const HostUserRecord* const* Records() const { return m_bTopArray ? m_top.data() : nullptr; }

private:
    struct Node {
        HostUserRecord record;  // the host's values; its texts and members point into this node
        std::string strName;
        std::string strDescription;
        std::vector<const HostUserRecord*> members;
    };

    bool CopyArray(DWORD count, const HostUserRecord* const* pArray, std::vector<const HostUserRecord*>& copies) {
        if (pArray == nullptr) return true;
        std::vector<const HostUserRecord*> hostPointers(count);
        if (!GuardedCopy(hostPointers.data(), pArray, count * sizeof(const HostUserRecord*))) return false;
        copies.reserve(count);
        for (const HostUserRecord* p : hostPointers) {
            const HostUserRecord* copy = nullptr;
            if (p && !CopyRecord(p, copy)) return false;
            copies.push_back(copy);
        }
        return true;
    }

    bool CopyRecord(const HostUserRecord* p, const HostUserRecord*& copy) {
        auto known = m_copies.find(p);
        if (known != m_copies.end()) {
            copy = known->second;
            return true;
        }
        Node& node = m_nodes.emplace_back();
        if (!GuardedCopy(&node.record, p, sizeof node.record) || !GuardedCopyString(node.strName, node.record.name) ||
            !GuardedCopyString(node.strDescription, node.record.description))
            return false;
        if (node.record.name) node.record.name = node.strName.c_str();
        if (node.record.description) node.record.description = node.strDescription.c_str();
        m_copies.emplace(p, &node.record);
        m_pending.push_back(&node);
        copy = &node.record;
        return true;
    }

    // The members of every copied record, breadth first: no recursion as deep as the host's nesting.
    bool CopyPending() {
        while (!m_pending.empty()) {
            Node* node = m_pending.front();
            m_pending.pop_front();
            const HostUserRecord* const* hostMembers = node->record.members;
            if (!CopyArray(node->record.memberCount, hostMembers, node->members)) return false;
            if (hostMembers) node->record.members = node->members.data();
        }
        return true;
    }

    DWORD m_nCount = 0;
    bool m_bTopArray = false;
    std::vector<const HostUserRecord*> m_top;
    std::deque<Node> m_nodes;
    std::deque<Node*> m_pending;
    std::map<const HostUserRecord*, const HostUserRecord*> m_copies;
};

}  // namespace

CUserEntry::CUserEntry(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState, INT32 hostFlag,
                       INT32 hostValue)
    : m_strName(pszName),
      m_strDescription(pszDescription),
      m_bGroup(bGroup),
      m_nState(nState),
      m_hostFlag(hostFlag),
      m_hostValue(hostValue) {}

int CUserEntry::AddChild(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState,
                         INT32 hostFlag, INT32 hostValue) {
    return AddTo(m_members, pszName, pszDescription, bGroup, nState, hostFlag, hostValue);
}

CUserEntry* CUserEntry::FindChild(const char* pszName) const { return FindIn(m_members, pszName); }

void CUserEntry::SetChildren(DWORD count, const HostUserRecord* const* records, INT32 nNewState) {
    RecordPath path;
    RebuildMembers(*this, count, records, nNewState, path);
}

int CUserList::Add(const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState, INT32 hostFlag,
                   INT32 hostValue) {
    if (!AddTo(m_map, pszName, pszDescription, bGroup, nState, hostFlag, hostValue)) return 0;
    ++(bGroup ? m_nGroups : m_nUsers);
    return 1;
}

CUserEntry* CUserList::Find(const char* pszName) const { return FindIn(m_map, pszName); }

void CUserList::RemoveAll() {
    m_map.clear();
    m_nUsers = 0;
    m_nGroups = 0;
}

void CUserList::SetEntries(DWORD count, const HostUserRecord* const* records, INT32 nNewState) {
    std::map<std::string, INT32> kept = SelectedStates(m_map);
    RemoveAll();
    RecordPath path;
    RebuildFrom(kept, count, records, nNewState, path, [&](const char* name, const char* description, INT32 bGroup, INT32 state,
                                                INT32 hostFlag, INT32 hostValue) {
        return Add(name, description, bGroup, state, hostFlag, hostValue) ? Find(name) : nullptr;
    });
}

DWORD ZanthorDataScanningInterface::SetUserList(const HostUserList* pList) {
    DWORD result = DSA_OK;
    try {
        CHostUserCopy copy;
        if (pList && !copy.Take(pList)) return m_nLastResult = DSA_ERROR_EXCEPTION;
        std::unique_ptr<CSettingsSnapshot> saved;
        {
            CAppLockSection section(kLockUserListSetup, this);
            if (!section.Locked()) {
                // The tree is not touched without the lock; the host may deliver again.
                result = DSA_ERROR_NOT_READY;
            } else {
                try {
                    if (!pList) throw std::invalid_argument("no user list");
                    g_userList.SetEntries(copy.Count(), copy.Records(), theApp.m_config.m_bSelectNewUsers);
                } catch (...) {
                    result = DSA_ERROR_EXCEPTION;
                }
                if (result == DSA_OK && theApp.m_config.m_bSelectNewUsers) {
                    saved = theApp.SnapshotSettings();
                    theApp.m_config.m_bSelectNewUsers = 0;
                }
            }
        }
        // Written after the lock, as a configuration setup's save is.
        if (saved) theApp.WriteSettings(*saved);
    } catch (...) {
        result = DSA_ERROR_EXCEPTION;
    }
    return m_nLastResult = result;
}
