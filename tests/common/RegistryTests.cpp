/*
 * Checks the registry helpers and the subkey enumerator against the real registry, once under
 * HKEY_CURRENT_USER and once under HKEY_LOCAL_MACHINE. The tests work below one scratch key, which
 * the fixtures delete before and after each test, so no test sees the keys of another. Since that
 * path is fixed, two runs at the same time would disturb each other, and the machine-wide half
 * needs a process that may write there. A second fixture, for the current user only, plants a
 * registry link to see how the tree deletion copes with a subkey it cannot remove.
 */
#include "common/RegKeyEnum.h"
#include "common/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kScratch[] = "Software\\ZntTests\\Registry";

std::string Path(const std::string& tail) { return std::string(kScratch) + "\\" + tail; }

// Setup and checks go straight to Win32, independent of the code under test.
bool KeyPresent(HKEY hRoot, const std::string& path) {
    HKEY hKey = nullptr;
    // Any failure counts as absent, so a key that exists but may not be read, or a link without a
    // target, also gives false.
    if (RegOpenKeyExA(hRoot, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    RegCloseKey(hKey);
    return true;
}

void CreateKey(HKEY hRoot, const std::string& path) {
    HKEY hKey = nullptr;
    // RegCreateKeyExA also makes the missing keys along the path, so one call builds a whole
    // branch; a key that already exists is just opened.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(hRoot, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr));
    RegCloseKey(hKey);
}

void SetRaw(HKEY hRoot, const std::string& path, const char* name, DWORD type, const void* data, DWORD cb) {
    HKEY hKey = nullptr;
    // Creating instead of opening lets a test store a value without making its key first.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(hRoot, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(hKey, name, 0, type, static_cast<const BYTE*>(data), cb));
    RegCloseKey(hKey);
}

// The type and bytes of a value; type REG_NONE and no bytes when it is missing.
struct RawValue {
    // REG_NONE marks a missing value, so a stored value of that very type could not be told apart
    // by type alone.
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

RawValue GetRaw(HKEY hRoot, const std::string& path, const char* name) {
    RawValue v;
    BYTE buffer[256];
    DWORD cb = sizeof(buffer);
    // No type is filtered out, and RRF_NOEXPAND keeps environment variables in the text as stored.
    // A value longer than the 256-byte buffer makes the call fail and so looks missing.
    if (RegGetValueA(hRoot, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &v.type, buffer, &cb) == ERROR_SUCCESS)
        v.bytes.assign(buffer, buffer + cb);
    else
        v.type = REG_NONE;
    return v;
}

class RegistryTest : public ::testing::TestWithParam<HKEY> {
protected:
    // The result is ignored because the key is normally absent here; the call matters after a run
    // that ended before its TearDown.
    void SetUp() override { RegDeleteTreeA(Root(), kScratch); }
    void TearDown() override { RegDeleteTreeA(Root(), kScratch); }
    HKEY Root() const { return GetParam(); }
};

// The name function gives each root a readable suffix made of letters only, as test names require.
INSTANTIATE_TEST_SUITE_P(Roots, RegistryTest, ::testing::Values(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE),
                         [](const ::testing::TestParamInfo<HKEY>& info) {
                             return info.param == HKEY_CURRENT_USER ? "CurrentUser" : "LocalMachine";
                         });

TEST_P(RegistryTest, ReadsUnderAMissingKeyGiveTheDefaultAndCreateNothing) {
    // Two levels are missing, so a helper that created even the parent would be noticed.
    const std::string missing = Path("missing\\deeper");
    EXPECT_EQ(0, RegKeyExists(Root(), missing.c_str()));
    EXPECT_EQ(77u, RegReadDWORD(Root(), missing.c_str(), "v", 77));
    EXPECT_EQ(CString("dflt"), RegReadString(Root(), missing.c_str(), "v", "dflt"));
    // A null default comes back as empty text.
    EXPECT_EQ(CString(""), RegReadString(Root(), missing.c_str(), "v", nullptr));
    // SetUp removed the scratch key, so its absence shows that none of the reads above created a
    // part of the path.
    EXPECT_FALSE(KeyPresent(Root(), kScratch));

    // An existing key without the value also gives the default.
    CreateKey(Root(), kScratch);
    EXPECT_EQ(1, RegKeyExists(Root(), kScratch));
    EXPECT_EQ(5u, RegReadDWORD(Root(), kScratch, "absent", 5));
    EXPECT_EQ(CString("d"), RegReadString(Root(), kScratch, "absent", "d"));
}

TEST_P(RegistryTest, WritesCreateThePathAndReadBack) {
    const std::string deep = Path("a\\b\\c");
    EXPECT_EQ(1, RegWriteDWORD(Root(), deep.c_str(), "Number", 0x12345678));
    RawValue number = GetRaw(Root(), deep, "Number");
    EXPECT_EQ(DWORD(REG_DWORD), number.type);
    // A DWORD is stored with its lowest byte first, so 0x12345678 begins with 0x78.
    EXPECT_EQ((std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}), number.bytes);
    EXPECT_EQ(0x12345678u, RegReadDWORD(Root(), deep.c_str(), "Number", 0));

    const std::string other = Path("x\\y");
    EXPECT_EQ(1, RegWriteString(Root(), other.c_str(), "Text", "Hello World"));
    RawValue text = GetRaw(Root(), other, "Text");
    EXPECT_EQ(DWORD(REG_SZ), text.type);
    EXPECT_EQ(12u, text.bytes.size());  // the terminating zero included
    EXPECT_EQ(CString("Hello World"), RegReadString(Root(), other.c_str(), "Text", "d"));

    // Overwriting replaces the value.
    EXPECT_EQ(1, RegWriteString(Root(), other.c_str(), "Text", "x"));
    // The new text is shorter than the old one, so leftovers of "Hello World" would show.
    EXPECT_EQ(CString("x"), RegReadString(Root(), other.c_str(), "Text", "d"));
}

TEST_P(RegistryTest, EmptyStringValueIsReadAsEmpty) {
    EXPECT_EQ(1, RegWriteString(Root(), kScratch, "Empty", ""));
    // The one byte is the terminating zero: an empty text is stored as a value, not left out.
    EXPECT_EQ(1u, GetRaw(Root(), kScratch, "Empty").bytes.size());
    EXPECT_EQ(CString(""), RegReadString(Root(), kScratch, "Empty", "default"));
    // A value with no bytes at all is empty text as well.
    SetRaw(Root(), kScratch, "NoBytes", REG_SZ, "", 0);
    EXPECT_EQ(CString(""), RegReadString(Root(), kScratch, "NoBytes", "default"));
}

TEST_P(RegistryTest, StringReadAcceptsAnyTypeUpToTheFirstZero) {
    // Three bytes without a zero: the reader has to end the text itself.
    SetRaw(Root(), kScratch, "Unterminated", REG_BINARY, "xyz", 3);
    // The nine bytes are the eight written out plus the literal's own zero, which gives the double
    // zero that ends a REG_MULTI_SZ. The read stops at the first zero, after "one".
    SetRaw(Root(), kScratch, "Multi", REG_MULTI_SZ, "one\0two\0", 9);
    EXPECT_EQ(CString("xyz"), RegReadString(Root(), kScratch, "Unterminated", "d"));
    EXPECT_EQ(CString("one"), RegReadString(Root(), kScratch, "Multi", "d"));
}

TEST_P(RegistryTest, DWORDReadOfOtherValues) {
    // The size decides and the type does not: up to four bytes are taken as a number, lowest byte
    // first, and more give the default. "abc" with its zero is 61 62 63 00 in hex and reads as
    // 0x00636261.
    struct Case {
        const char* name;
        DWORD type;
        const char* data;
        DWORD cb;
        DWORD expected;
    } cases[] = {
        {"Str4", REG_SZ, "abc", 4, 0x00636261},            // three letters and the terminator
        {"Str5", REG_SZ, "abcd", 5, 99},                   // longer than 4 bytes: the default
        {"Bin8", REG_BINARY, "\1\2\3\4\5\6\7\x8", 8, 99},  // longer than 4 bytes: the default
        {"Bin4", REG_BINARY, "\x78\x56\x34\x12", 4, 0x12345678},
        {"Bin2", REG_BINARY, "\x34\x12", 2, 0x1234},  // shorter values are zero-extended
        {"Bin1", REG_BINARY, "\xFF", 1, 0xFF},
        {"Bin0", REG_BINARY, "", 0, 0},
    };
    for (const Case& c : cases) SetRaw(Root(), kScratch, c.name, c.type, c.data, c.cb);
    // No stored value here reads as 99, so 99 can only be the default. Bin0 shows that a value
    // without bytes gives 0 and not the default.
    for (const Case& c : cases) EXPECT_EQ(c.expected, RegReadDWORD(Root(), kScratch, c.name, 99)) << c.name;
}

TEST_P(RegistryTest, NullTextDeletesTheValue) {
    ASSERT_EQ(1, RegWriteString(Root(), kScratch, "Gone", "text"));
    ASSERT_EQ(1, RegWriteString(Root(), kScratch, "Kept", "text"));
    EXPECT_EQ(1, RegWriteString(Root(), kScratch, "Gone", nullptr));
    // The value itself must be gone; a read through RegReadString could not tell that from an
    // empty text.
    EXPECT_EQ(DWORD(REG_NONE), GetRaw(Root(), kScratch, "Gone").type);
    EXPECT_EQ(CString("text"), RegReadString(Root(), kScratch, "Kept", "d"));
    // Deleting a value that is not there fails, but the key was opened and closed fine.
    EXPECT_EQ(0, RegWriteString(Root(), kScratch, "Gone", nullptr));
}

TEST_P(RegistryTest, NullValueNameDeletesTheKeyItself) {
    const std::string leaf = Path("parent\\leaf");
    const std::string parent = Path("parent");
    CreateKey(Root(), leaf);

    // A key that still has subkeys stays.
    EXPECT_EQ(0, RegWriteString(Root(), parent.c_str(), nullptr, "ignored"));
    EXPECT_TRUE(KeyPresent(Root(), leaf));

    EXPECT_EQ(1, RegWriteString(Root(), leaf.c_str(), nullptr, nullptr));
    EXPECT_FALSE(KeyPresent(Root(), leaf));
    // Only the last key of the path is deleted, even though its parent is now empty.
    EXPECT_TRUE(KeyPresent(Root(), parent));

    // A null root must fail before anything is deleted.
    EXPECT_EQ(0, RegWriteString(nullptr, parent.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, RegWriteString(Root(), nullptr, nullptr, nullptr));  // never the root itself
    EXPECT_TRUE(KeyPresent(Root(), parent));
}

TEST_P(RegistryTest, DeleteKeyTreeRemovesEveryDepthAndNothingElse) {
    // Names such as "b" and "b2" or "tree" and "tree2" share a beginning, so a deletion that
    // matched by prefix would be caught. The branches differ in depth to exercise the recursion.
    for (const char* p : {"tree\\a\\b\\c\\d\\e", "tree\\a\\b2", "tree\\a2\\x", "tree\\z", "tree2\\keep", "keep"})
        CreateKey(Root(), Path(p));
    // A key in the middle of the tree also holds a value, which must not stop its deletion.
    SetRaw(Root(), Path("tree\\a\\b\\c"), "v", REG_DWORD, "\1\0\0\0", 4);

    RegDeleteKeyTree(Root(), Path("tree").c_str());

    EXPECT_FALSE(KeyPresent(Root(), Path("tree")));
    EXPECT_TRUE(KeyPresent(Root(), Path("tree2\\keep")));
    EXPECT_TRUE(KeyPresent(Root(), Path("keep")));

    // A key that does not exist: nothing happens, nothing is created.
    RegDeleteKeyTree(Root(), Path("never\\there").c_str());
    EXPECT_FALSE(KeyPresent(Root(), Path("never")));
}

TEST_P(RegistryTest, OpenOrCreateKey) {
    // With a null path the caller's root itself comes back, not a new handle, so it is not closed
    // here.
    EXPECT_EQ(Root(), RegOpenOrCreateKey(Root(), nullptr, TRUE));
    EXPECT_EQ(Root(), RegOpenOrCreateKey(Root(), nullptr, FALSE));

    const std::string path = Path("made\\here");
    // TRUE as the last argument opens an existing key only; a missing one gives null and is not
    // created.
    EXPECT_EQ(nullptr, RegOpenOrCreateKey(Root(), path.c_str(), TRUE));
    EXPECT_FALSE(KeyPresent(Root(), path));

    HKEY hKey = RegOpenOrCreateKey(Root(), path.c_str(), FALSE);
    ASSERT_NE(nullptr, hKey);
    // Writing succeeds because FALSE gives a handle with write access. The size of 2 counts the
    // "x" and its zero.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(hKey, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2));
    RegCloseKey(hKey);
    EXPECT_TRUE(KeyPresent(Root(), path));

    hKey = RegOpenOrCreateKey(Root(), path.c_str(), TRUE);
    ASSERT_NE(nullptr, hKey);
    // The same write must fail: TRUE gives a handle for reading only, even on a key that exists.
    EXPECT_NE(ERROR_SUCCESS, RegSetValueExA(hKey, "w", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2));
    RegCloseKey(hKey);
}

// Every function takes the caller's own key as root with a NULL subkey and must leave it open.
TEST_P(RegistryTest, CallersRootStaysOpen) {
    HKEY hMine = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(Root(), kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hMine, nullptr));
    // The calls below share hMine, so a helper that closed it would make a later one fail.
    EXPECT_EQ(1, RegWriteDWORD(hMine, nullptr, "n", 7));
    EXPECT_EQ(1, RegWriteString(hMine, nullptr, "s", "text"));
    EXPECT_EQ(1, RegKeyExists(hMine, nullptr));
    EXPECT_EQ(7u, RegReadDWORD(hMine, nullptr, "n", 0));
    EXPECT_EQ(CString("text"), RegReadString(hMine, nullptr, "s", "d"));
    EXPECT_EQ(1, RegWriteString(hMine, nullptr, "s", nullptr));
    CreateKey(Root(), Path("child"));
    { CRegKeyEnum e(hMine, nullptr); EXPECT_STREQ("child", e.Next()); }
    RegDeleteKeyTree(hMine, "child");
    EXPECT_FALSE(KeyPresent(Root(), Path("child")));
    // A NULL subkey empties the caller's key of subkeys and keeps the key itself.
    CreateKey(Root(), Path("one\\deeper"));
    // Two subkeys, one of them with a child, so the walk has to go on after its first deletion.
    CreateKey(Root(), Path("two"));
    RegDeleteKeyTree(hMine, nullptr);
    EXPECT_FALSE(KeyPresent(Root(), Path("one")));
    EXPECT_FALSE(KeyPresent(Root(), Path("two")));
    EXPECT_TRUE(KeyPresent(Root(), kScratch));

    DWORD value = 0, cb = sizeof(value);
    // The value "n" must have survived the emptying of the subkeys, and reading it straight
    // through Win32 shows that the handle still works.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(hMine, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb));
    EXPECT_EQ(7u, value);
    // Closing succeeds only if no helper has closed the handle before.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hMine));
}

TEST_P(RegistryTest, EnumeratorWalksSubkeysAndStaysAtTheEnd) {
    // "Gamma" comes into being on the way to "inner"; only the direct subkeys of "list" may be
    // listed, so "inner" must not appear.
    for (const char* p : {"list\\Beta", "list\\alpha", "list\\Gamma\\inner"}) CreateKey(Root(), Path(p));
    // A value under the same key must not be taken for a subkey.
    SetRaw(Root(), Path("list"), "NotAKey", REG_DWORD, "\1\0\0\0", 4);

    CRegKeyEnum e(Root(), Path("list").c_str());
    // Before the first Next there is no current name.
    EXPECT_EQ(nullptr, e.GetCurrent());
    std::vector<std::string> names;
    for (const char* p = e.Next(); p; p = e.Next()) {
        // GetCurrent must repeat the name that Next has just returned, without moving on.
        EXPECT_STREQ(p, e.GetCurrent());
        names.push_back(p);
    }
    // The test does not rely on the order of enumeration. This sort goes by character code, where
    // capitals come before small letters, so "alpha" ends up last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Beta", "Gamma", "alpha"}), names);

    EXPECT_EQ(nullptr, e.GetCurrent());
    // Calling Next again at the end must neither start over nor bring back the last name.
    EXPECT_EQ(nullptr, e.Next());
    EXPECT_EQ(nullptr, e.Next());
    EXPECT_EQ(nullptr, e.GetCurrent());
}

TEST_P(RegistryTest, EnumeratorOverAMissingKeyIsEmpty) {
    CRegKeyEnum e(Root(), Path("missing").c_str());
    // A key that cannot be opened behaves like one without subkeys, so callers need no separate
    // check.
    EXPECT_EQ(nullptr, e.Next());
    EXPECT_EQ(nullptr, e.GetCurrent());
    EXPECT_EQ(nullptr, e.Next());
    EXPECT_FALSE(KeyPresent(Root(), kScratch));
}

// A registry link whose target does not exist cannot be opened or deleted through its
// path, so the tree walk meets a subkey that stays in place after its deletion.
class UndeletableSubkey : public ::testing::Test {
protected:
    // The name falls between "a" and "z" in alphabetical order, so there are ordinary keys on both
    // sides of the link.
    static constexpr const wchar_t* kLink = L"Software\\ZntTests\\Registry\\tree\\m-link";

    void SetUp() override {
        // The link goes first, because the tree deletion below works by path and cannot remove it;
        // a link left by an interrupted run would keep "tree" alive.
        DeleteLink();
        RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
        for (const char* p : {"tree\\a\\deep", "tree\\z"}) CreateKey(HKEY_CURRENT_USER, Path(p));
        HKEY hLink = nullptr;
        // A volatile key is kept in memory only, so a link that escapes the clean-up does not
        // outlast the loaded hive.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kLink, 0, nullptr,
                                                 REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                                 KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &hLink, nullptr));
        const wchar_t target[] = L"\\Registry\\User\\ZntTestsNowhere\\Gone";
        // The target of a link is stored without a terminating zero, so the two bytes of the last
        // wide character are left off.
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(hLink, L"SymbolicLinkValue", 0, REG_LINK,
                                                reinterpret_cast<const BYTE*>(target), sizeof(target) - 2));
        RegCloseKey(hLink);
    }
    void TearDown() override {
        DeleteLink();
        RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    }
    static void DeleteLink() {
        using NtDeleteKeyFn = LONG(NTAPI*)(HANDLE);
        // NtDeleteKey deletes the key behind an open handle, where the Win32 functions go by path.
        // It is looked up in ntdll at run time.
        auto pNtDeleteKey =
            reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDeleteKey")));
        HKEY hLink = nullptr;
        // REG_OPTION_OPEN_LINK opens the link itself; without it the open would follow the link to
        // its missing target and fail. If there is no link, there is nothing to do.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kLink, REG_OPTION_OPEN_LINK, DELETE, &hLink) != ERROR_SUCCESS) return;
        if (pNtDeleteKey) pNtDeleteKey(hLink);
        RegCloseKey(hLink);
    }
    // Static, because CreateThread takes a plain function and has no object to pass along.
    static DWORD WINAPI DeleteTree(void*) {
        RegDeleteKeyTree(HKEY_CURRENT_USER, Path("tree").c_str());
        return 0;
    }
};

TEST_F(UndeletableSubkey, DeleteKeyTreeStepsOverItAndDeletesTheOthers) {
    ASSERT_TRUE(KeyPresent(HKEY_CURRENT_USER, Path("tree")));
    {
        // Makes sure that the enumerator reports the link at all; otherwise the walk would never
        // meet it and the test would prove nothing. The block ends this enumerator before the
        // deletion starts.
        CRegKeyEnum e(HKEY_CURRENT_USER, Path("tree").c_str());
        std::vector<std::string> names;
        for (const char* p = e.Next(); p; p = e.Next()) names.push_back(p);
        std::sort(names.begin(), names.end());
        ASSERT_EQ((std::vector<std::string>{"a", "m-link", "z"}), names);
    }
    // Confirms that the link really resists deletion by path, which is the condition this test is
    // about.
    ASSERT_NE(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Path("tree\\m-link").c_str()));

    // On a thread, so that a walk that never ends fails the test instead of hanging it.
    HANDLE hThread = CreateThread(nullptr, 0, DeleteTree, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, hThread);
    // Twenty seconds is far more than this small tree needs, so running out of time means that the
    // walk keeps meeting the same subkey.
    DWORD wait = WaitForSingleObject(hThread, 20000);
    if (wait != WAIT_OBJECT_0) TerminateThread(hThread, 1);
    CloseHandle(hThread);
    // Checked only after the handle is closed, since a failed ASSERT leaves the test at once.
    ASSERT_EQ(WAIT_OBJECT_0, wait) << "RegDeleteKeyTree did not return";

    // "a" and "z" lie on either side of the link, so both being gone shows that the walk went past
    // it and did not stop there.
    EXPECT_FALSE(KeyPresent(HKEY_CURRENT_USER, Path("tree\\a")));
    EXPECT_FALSE(KeyPresent(HKEY_CURRENT_USER, Path("tree\\z")));
    CRegKeyEnum e(HKEY_CURRENT_USER, Path("tree").c_str());
    // The link is the only subkey left, and because of it "tree" itself is still there to be
    // enumerated.
    EXPECT_STREQ("m-link", e.Next());
    EXPECT_EQ(nullptr, e.Next());
}

}  // namespace
