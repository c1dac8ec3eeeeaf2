/*
 * Exercises the rebuild of the global user tree from host records, both directly through
 * SetEntries and SetChildren and through the plugin interface's SetUserList. A rebuild replaces
 * the entries but carries selection states over by name, and a delivery that fails must leave the
 * old tree, the first-run flag and the registry alone. The tree and the configuration are globals,
 * so the fixtures reset them around each test. The second fixture also clears the plugin's
 * registry key and holds an interface, which has to be released before the interface count is
 * checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "PluginTestSupport.h"
#include "SettingsTestSupport.h"
#include "common/Registry.h"

namespace {

// Keeps the map's own iteration order, so comparing the result checks the sorting as well as the
// content.
std::vector<std::string> Names(const CUserMap& map) {
    std::vector<std::string> names;
    for (const auto& [name, entry] : map) names.push_back(name);
    return names;
}

class UserTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries left by an earlier test would act as old selections in the next rebuild.
        g_userList.RemoveAll();
        theApp.m_config.m_bSelectNewUsers = 0;
    }
    void TearDown() override {
        g_userList.RemoveAll();
        theApp.m_config.m_bSelectNewUsers = 0;
    }
    CHostUsers host;
};

TEST_F(UserTree, AddFindAndCounters) {
    CUserList list;
    // The third argument is the group flag and the fourth the selection state. The result is 1 for
    // a new name and 0 for one that is already there.
    EXPECT_EQ(1, list.Add("b", "", 0, 0, 0, 0));
    EXPECT_EQ(1, list.Add("B", "", 3, 0, 0, 0));
    // A refused duplicate changes nothing: the description stays empty and neither counter moves,
    // although this call says group.
    EXPECT_EQ(0, list.Add("b", "other", 1, 1, 0, 0));
    EXPECT_EQ(1, list.Add("ab", "", 0, 0, 0, 0));
    EXPECT_EQ(1, list.Add("a", "", 0, 0, 0, 0));
    EXPECT_EQ(1, list.Add("\xE9t\xE9", "", 0, 0, 0, 0));
    EXPECT_EQ(1, list.Add("z", "", 0, 0, 0, 0));
    // Unsigned byte order, a prefix first.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "ab", "b", "z", "\xE9t\xE9"}), Names(list.m_map));
    // b, ab, a, z and the accented name are the five users. B counts as one group although its
    // flag is 3, so the counter goes by zero or nonzero and not by the value.
    EXPECT_EQ(5, list.m_nUsers);
    EXPECT_EQ(1, list.m_nGroups);
    EXPECT_EQ(3, list.Find("B")->m_bGroup);  // kept as given
    EXPECT_EQ("", list.Find("b")->m_strDescription);
    // Lookup is case-sensitive: "a" and "B" exist, "A" does not.
    EXPECT_EQ(nullptr, list.Find("A"));

    CUserEntry* group = list.Find("B");
    EXPECT_EQ(1, group->AddChild("m", "", 1, 0, 0, 0));
    EXPECT_EQ(0, group->AddChild("m", "", 0, 0, 0, 0));
    EXPECT_NE(nullptr, group->FindChild("m"));
    EXPECT_EQ(1, list.m_nGroups);  // members are not counted
    group->RemoveAllChildren();
    EXPECT_TRUE(group->m_members.empty());
    list.RemoveAll();
    EXPECT_TRUE(list.m_map.empty());
    EXPECT_EQ(0, list.m_nUsers);
    EXPECT_EQ(0, list.m_nGroups);
}

TEST_F(UserTree, RebuildTakesTheHostsRecords) {
    // This name is absent from the delivery below, so the rebuild has to drop it.
    g_userList.Add("gone", "", 0, 1, 0, 0);
    const HostUserRecord* staff = host.Record("Staff", 1, {host.Record("amy"), nullptr, host.Record("Inner", 1,
                                                               {host.Record("deep")})}, 4, 9, "The staff");
    // Seven slots give four entries: the null is skipped, the second "bob" and the second "Staff"
    // are duplicates, and "Bob" differs from "bob" by case.
    const HostUserList* list = host.List(
        {host.Record("bob", 0, {}, 1, 2, "Bob"), nullptr, host.Record("Bob"), staff, host.Record("bob", 1),
         host.Record("Staff", 0, {host.Record("ignored")}), host.Record("amy")});
    g_userList.SetEntries(list->count, list->records, 0);

    EXPECT_EQ((std::vector<std::string>{"Bob", "Staff", "amy", "bob"}), Names(g_userList.m_map));
    const CUserEntry* bob = g_userList.Find("bob");
    EXPECT_EQ("Bob", bob->m_strDescription);
    EXPECT_EQ(0, bob->m_bGroup);  // the first record of a name wins
    EXPECT_EQ(1, bob->m_hostFlag);
    EXPECT_EQ(2, bob->m_hostValue);
    const CUserEntry* s = g_userList.Find("Staff");
    EXPECT_EQ(1, s->m_bGroup);
    EXPECT_EQ(4, s->m_hostFlag);
    EXPECT_EQ(9, s->m_hostValue);
    EXPECT_EQ((std::vector<std::string>{"Inner", "amy"}), Names(s->m_members));
    ASSERT_NE(nullptr, s->FindChild("Inner")->FindChild("deep"));
    // The members of a duplicate record are dropped with it and not merged into the first one.
    EXPECT_EQ(nullptr, s->FindChild("ignored"));
    EXPECT_NE(g_userList.Find("amy"), s->FindChild("amy"));  // separate entries
    // Bob, amy and bob are the users and Staff the group. Inner, deep and the amy inside Staff are
    // members and stay out of the counters.
    EXPECT_EQ(3, g_userList.m_nUsers);
    EXPECT_EQ(1, g_userList.m_nGroups);

    // A count of 0 with a null array is a valid delivery that empties the tree.
    g_userList.SetEntries(0, nullptr, 0);
    EXPECT_TRUE(g_userList.m_map.empty());
}

TEST_F(UserTree, SelectedEntriesStaySelected) {
    // A state of 7 shows that any nonzero state is carried over as it is and not reduced to 1.
    g_userList.Add("sel", "", 0, 7, 0, 0);
    g_userList.Add("desel", "", 0, 0, 0, 0);
    // States are matched by name alone, so this one survives the change from user to group.
    g_userList.Add("nowGroup", "", 0, 1, 0, 0);
    const HostUserList* list = host.List(
        {host.Record("sel"), host.Record("desel"), host.Record("nowGroup", 1, {host.Record("member")}), host.Record("new")});
    // The last argument is the state for entries that bring no selection of their own; here it
    // leaves "new" and "member" at 0.
    g_userList.SetEntries(list->count, list->records, 0);
    EXPECT_EQ(7, g_userList.Find("sel")->m_nState);
    EXPECT_EQ(0, g_userList.Find("desel")->m_nState);
    EXPECT_EQ(1, g_userList.Find("nowGroup")->m_nState);
    EXPECT_EQ(1, g_userList.Find("nowGroup")->m_bGroup);
    EXPECT_EQ(0, g_userList.Find("new")->m_nState);
    // A group's selection is not passed down to its members.
    EXPECT_EQ(0, g_userList.Find("nowGroup")->FindChild("member")->m_nState);

    // An old state of 0 does not count as a choice here: "desel" goes from 0 to the default 1,
    // while "sel" keeps its 7.
    g_userList.SetEntries(list->count, list->records, 1);
    EXPECT_EQ(7, g_userList.Find("sel")->m_nState);
    EXPECT_EQ(1, g_userList.Find("desel")->m_nState);
    EXPECT_EQ(1, g_userList.Find("new")->m_nState);
    EXPECT_EQ(1, g_userList.Find("nowGroup")->FindChild("member")->m_nState);
}

TEST_F(UserTree, MembersKeepTheirSelectionInTheirOwnRebuild) {
    g_userList.Add("g", "", 1, 1, 0, 0);
    CUserEntry* g = g_userList.Find("g");
    g->AddChild("on", "", 0, 5, 0, 0);
    g->AddChild("off", "", 0, 0, 0, 0);
    const HostUserRecord* on = host.Record("on");
    const HostUserRecord* off = host.Record("off");
    const HostUserRecord* const members[] = {on, nullptr, off, host.Record("fresh")};
    // The count covers the null slot too, so four slots give three members.
    g->SetChildren(4, members, 0);
    EXPECT_EQ(5, g->FindChild("on")->m_nState);
    EXPECT_EQ(0, g->FindChild("off")->m_nState);
    EXPECT_EQ(0, g->FindChild("fresh")->m_nState);
    EXPECT_EQ(3u, g->m_members.size());
}

TEST_F(UserTree, MembershipLeadingBackIsNotFollowed) {
    // These records are built by hand because they must point at each other: a contains b and
    // itself, and b contains a.
    HostUserRecord a{"a", "", 1, 0, 0, 0, nullptr};
    HostUserRecord b{"b", "", 1, 0, 0, 0, nullptr};
    const HostUserRecord* const ofA[] = {&b, &a};
    const HostUserRecord* const ofB[] = {&a};
    a.memberCount = 2;
    a.members = ofA;
    b.memberCount = 1;
    b.members = ofB;
    const HostUserRecord* const top[] = {&a};
    g_userList.SetEntries(1, top, 0);
    const CUserEntry* ea = g_userList.Find("a");
    ASSERT_NE(nullptr, ea);
    ASSERT_NE(nullptr, ea->FindChild("b"));
    ASSERT_NE(nullptr, ea->FindChild("b")->FindChild("a"));
    // The inner a gets an entry but no members, because a is already on the path a, b, a.
    // Following it would never end. The a directly under a stops for the same reason.
    EXPECT_TRUE(ea->FindChild("b")->FindChild("a")->m_members.empty());
    EXPECT_TRUE(ea->FindChild("a")->m_members.empty());
}

class UserListSetup : public UserTree {
protected:
    void SetUp() override {
        UserTree::SetUp();
        // Some tests take a missing key as proof that nothing was saved, so no key may be left
        // from before.
        ClearPluginRegistry();
        p = theApp.InterfaceAdd();
        ASSERT_NE(nullptr, p);
    }
    void TearDown() override {
        // The count checked at the end can reach zero only after this release.
        p->Release();
        ClearPluginRegistry();
        UserTree::TearDown();
        EXPECT_EQ(0, theApp.m_nInterfaces);
    }
    ZanthorDataScanningInterface* p = nullptr;
};

TEST_F(UserListSetup, FirstDeliverySelectsEveryoneAndSaves) {
    theApp.m_config.m_bSelectNewUsers = 1;  // the first-run load found no access rights
    const HostUserList* first = host.List({host.Record("ann"), host.Record("Admins", 1, {host.Record("ann")})});
    EXPECT_EQ(DSA_OK, p->SetUserList(first));
    EXPECT_EQ(DSA_OK, p->GetLastResult());
    EXPECT_EQ(1, g_userList.Find("ann")->m_nState);
    EXPECT_EQ(1, g_userList.Find("Admins")->m_nState);
    // The first successful delivery uses the flag up, so later newcomers are not selected
    // automatically.
    EXPECT_EQ(0, theApp.m_config.m_bSelectNewUsers);
    const std::string access = std::string(kPluginKey) + "\\AccessRights";
    // Entries are saved in map order. Uppercase bytes sort before lowercase ones, so "Admins" is
    // number 0 and "ann" number 1.
    EXPECT_EQ("Admins", RegReadString(HKEY_LOCAL_MACHINE, (access + "\\Receipient0").c_str(), "Name", ""));
    EXPECT_EQ(1u, RegReadDWORD(HKEY_LOCAL_MACHINE, (access + "\\Receipient1").c_str(), "State", 0));

    g_userList.Find("ann")->m_nState = 0;  // the administrator's choice
    // With the key gone, any further save would show up as a new key.
    ClearPluginRegistry();
    const HostUserList* second = host.List({host.Record("ann"), host.Record("Admins", 1), host.Record("newcomer")});
    EXPECT_EQ(DSA_OK, p->SetUserList(second));
    EXPECT_EQ(0, g_userList.Find("ann")->m_nState);
    EXPECT_EQ(1, g_userList.Find("Admins")->m_nState);
    EXPECT_EQ(0, g_userList.Find("newcomer")->m_nState);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));  // no second save
}

TEST_F(UserListSetup, FailuresLeaveTheFlagAndSaveNothing) {
    // With the flag set, a successful delivery would select, save and clear it. A flag still at 1
    // and a missing key therefore show that the failures stopped before that.
    theApp.m_config.m_bSelectNewUsers = 1;
    g_userList.Add("before", "", 0, 1, 0, 0);
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetUserList(nullptr));
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
    EXPECT_NE(nullptr, g_userList.Find("before"));  // untouched

    // A null name fails the whole delivery, whereas a null record pointer is merely skipped.
    HostUserRecord nameless{nullptr, "", 0, 0, 0, 0, nullptr};
    const HostUserRecord* const records[] = {host.Record("x"), &nameless};
    HostUserList list{2, records};
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetUserList(&list));
    EXPECT_EQ(1, theApp.m_config.m_bSelectNewUsers);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));

    {
        // While the holder exists a delivery is turned away with its own result code, and neither
        // the tree nor the flag changes.
        CLockHolder holder;
        const HostUserList* other = host.List({host.Record("other")});
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->SetUserList(other));
    }
    EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetLastResult());
    EXPECT_EQ(nullptr, g_userList.Find("other"));
    EXPECT_EQ(1, theApp.m_config.m_bSelectNewUsers);
}

// A record without a name part-way through leaves the old tree whole, selections included.
TEST_F(UserListSetup, AFailedDeliveryKeepsTheWholeTree) {
    theApp.m_config.m_bSelectNewUsers = 0;
    ASSERT_EQ(DSA_OK, p->SetUserList(host.List({host.Record("ann"), host.Record("bob"), host.Record("cy")})));
    // The delivery left all three at 0, so the states checked at the end can come only from the
    // old tree.
    for (const char* name : {"ann", "bob", "cy"}) g_userList.Find(name)->m_nState = 1;
    HostUserRecord nameless{nullptr, "", 0, 0, 0, 0, nullptr};
    // Two good records stand before the nameless one, so a rebuild working in place would have
    // altered the tree before it failed.
    const HostUserRecord* const records[] = {host.Record("ann"), host.Record("bob"), &nameless, host.Record("cy")};
    HostUserList list{4, records};
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetUserList(&list));
    ASSERT_EQ(3u, g_userList.m_map.size());
    for (const char* name : {"ann", "bob", "cy"}) EXPECT_EQ(1, g_userList.Find(name)->m_nState) << name;
}

// Carries the arguments to the thread and the result back. The pointers are borrowed, so the list
// must outlive the thread.
struct DeepDelivery {
    ZanthorDataScanningInterface* p;
    const HostUserList* list;
    DWORD result;
};

DWORD WINAPI DeliverDeepList(void* pParameter) {
    DeepDelivery* d = static_cast<DeepDelivery*>(pParameter);
    d->result = d->p->SetUserList(d->list);
    // The tree is also torn down on the small stack, so destroying nested entries is covered along
    // with building them.
    g_userList.RemoveAll();
    return 0;
}

// Groups nested 8,000 deep on a thread of 1 MB of stack: no step recurses per level.
TEST_F(UserListSetup, DeepNestingOnASmallStack) {
    constexpr int kDepth = 8000;
    // The vectors get their full size up front, because the records hold addresses inside names
    // and links that a reallocation would invalidate.
    std::vector<HostUserRecord> records(kDepth);
    std::vector<std::string> names(kDepth);
    std::vector<const HostUserRecord*> links(kDepth);
    for (int i = kDepth - 1; i >= 0; --i) {
        names[i] = "g" + std::to_string(i);
        bool last = i == kDepth - 1;
        // Record 0 points at links[1], record 1 at links[2], and so on; record 7999 is the
        // innermost and has no members.
        records[i] = {names[i].c_str(), "", 1, 0, 0, last ? 0u : 1u, last ? nullptr : &links[i + 1]};
        links[i] = &records[i];
    }
    const HostUserList list{1, &links[0]};
    DeepDelivery d = {p, &list, 0xFFFFFFFF};
    // The flag makes 1 << 20 bytes the reserved limit of the stack. Without it the size would only
    // set the initial commit, and the reservation could be larger.
    HANDLE hThread = ::CreateThread(nullptr, 1 << 20, DeliverDeepList, &d, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(nullptr, hThread);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 60000));
    DWORD code = 0;
    ::GetExitCodeThread(hThread, &code);
    ::CloseHandle(hThread);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(DSA_OK, d.result);
}

TEST_F(UserListSetup, LockTraces) {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLogDebug = 1;
    p->m_dwClientAddress = 0xC0A80102;
    p->m_strUser = "host";
    RecordingSink sink;
    // Even an empty list takes and releases the lock, and it yields these two traces and no
    // others.
    EXPECT_EQ(DSA_OK, p->SetUserList(host.List({})));
    theApp.m_bLogDebug = 0;
    theApp.m_bSessionLoggingCapable = 0;
    std::vector<std::string> bodies = sink.Bodies();
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ(ExpectedBody("192.168.1.2", "host", true, "Obtaining lock in user list setup"), bodies[0]);
    EXPECT_EQ(ExpectedBody("192.168.1.2", "host", true, "Releasing lock in user list setup"), bodies[1]);
}

}  // namespace
