#include "Plugins/PluginZNT/settings/UserList.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/SettingsPlan.h"
#include "Plugins/PluginZNT/settings/SettingsSnapshot.h"
#include "common/GuardedMemory.h"

// Built before the application object (default priority) and after the lock analyser
// (101, 102), so that it outlives the one and is gone before the other.
CUserList g_userList __attribute__((init_priority(200)));

namespace {

// A group added to the new tree whose host members are still to be added, with the group
// it was found in (an index into the same queue, or kNoParent at the top level).
struct PendingGroup {
    CUserEntry* entry;
    const HostUserRecord* record;
    size_t parent;
};
using PendingGroups = std::deque<PendingGroup>;
constexpr size_t kNoParent = size_t(-1);

// The new entry, or null when the name exists.
CUserEntry* AddTo(CUserMap& map, const char* pszName, const char* pszDescription, INT32 bGroup, INT32 nState,
                  INT32 hostFlag, INT32 hostValue) {
    if (map.count(pszName)) return nullptr;
    auto added = map.emplace(
        pszName, std::make_unique<CUserEntry>(pszName, pszDescription, bGroup, nState, hostFlag, hostValue));
    return added.first->second.get();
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

// Whether the record is one of the groups on the way down to this level. A member that leads
// back to one of them is added without its members, which would otherwise be followed without end.
bool OnPath(const PendingGroups& pending, size_t level, const HostUserRecord* r) {
    for (size_t i = level; i != kNoParent; i = pending[i].parent)
        if (pending[i].record == r) return true;
    return false;
}

// One host array into one map of the new tree: add adds to it and returns the new entry, or
// null when the name was there already. Entries not kept get the new state; groups with
// members wait in the queue.
template <typename AddFn>
void AddRecords(const std::map<std::string, INT32>& kept, DWORD count, const HostUserRecord* const* records,
                INT32 nNewState, size_t level, PendingGroups& pending, AddFn add) {
    if (count && !records) throw std::invalid_argument("no record array");
    for (DWORD i = 0; i < count; ++i) {
        const HostUserRecord* r = records[i];
        if (!r) continue;
        if (!r->name) throw std::invalid_argument("record without a name");
        auto old = kept.find(r->name);
        INT32 state = old != kept.end() ? old->second : nNewState;
        CUserEntry* added = add(r->name, r->description ? r->description : "", r->isGroup, state, r->flag, r->value);
        if (!added || !r->memberCount || OnPath(pending, level, r)) continue;
        pending.push_back({added, r, level});
    }
}

// Fills an empty tree from the host's array and the members of every group below it, level by
// level: no recursion as deep as the host's nesting. Members come new, with the new state.
template <typename AddFn>
void BuildTree(const std::map<std::string, INT32>& kept, DWORD count, const HostUserRecord* const* records,
               INT32 nNewState, AddFn addTop) {
    PendingGroups pending;
    AddRecords(kept, count, records, nNewState, kNoParent, pending, addTop);
    const std::map<std::string, INT32> none;
    for (size_t level = 0; level < pending.size(); ++level) {
        CUserEntry* entry = pending[level].entry;
        const HostUserRecord* r = pending[level].record;
        AddRecords(none, r->memberCount, r->members, nNewState, level, pending,
                   [entry](const char* name, const char* description, INT32 bGroup, INT32 state, INT32 hostFlag,
                           INT32 hostValue) {
                       return AddTo(entry->m_members, name, description, bGroup, state, hostFlag, hostValue);
                   });
    }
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
    return AddTo(m_members, pszName, pszDescription, bGroup, nState, hostFlag, hostValue) ? 1 : 0;
}

CUserEntry* CUserEntry::FindChild(const char* pszName) const { return FindIn(m_members, pszName); }

void CUserEntry::SetChildren(DWORD count, const HostUserRecord* const* records, INT32 nNewState) {
    CUserMap fresh;
    BuildTree(SelectedStates(m_members), count, records, nNewState,
              [&fresh](const char* name, const char* description, INT32 bGroup, INT32 state, INT32 hostFlag,
                       INT32 hostValue) { return AddTo(fresh, name, description, bGroup, state, hostFlag, hostValue); });
    m_members.swap(fresh);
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
    // Built aside and swapped in whole: a rebuild that fails part-way leaves the tree as it was.
    CUserList fresh;
    BuildTree(SelectedStates(m_map), count, records, nNewState,
              [&fresh](const char* name, const char* description, INT32 bGroup, INT32 state, INT32 hostFlag,
                       INT32 hostValue) {
                  return fresh.Add(name, description, bGroup, state, hostFlag, hostValue) ? fresh.Find(name) : nullptr;
              });
    Swap(fresh);
}

void CUserList::Swap(CUserList& other) noexcept {
    m_map.swap(other.m_map);
    std::swap(m_nUsers, other.m_nUsers);
    std::swap(m_nGroups, other.m_nGroups);
}

DWORD ZanthorDataScanningInterface::SetUserList(const HostUserList* pList) {
    DWORD result = DSA_OK;
    try {
        CHostUserCopy copy;
        if (pList && !copy.Take(pList)) return m_nLastResult = DSA_ERROR_EXCEPTION;
        std::unique_ptr<CSettingsPlan> saved;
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
                    saved = theApp.PlanSettings(*theApp.SnapshotSettings());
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
