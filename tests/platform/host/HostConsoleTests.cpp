// "veltrane-host console": the service in the host's process, the console instance in a
// child of it, the blobs handed over through pipes that the child inherits. The
// dialog is a window of that child: the tests find it by its caption and work it with
// messages, whose pointers (the list view's) point into memory of that child.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HostRun.h"
#include "StagedFiles.h"
#include "WaitUntil.h"

namespace {

const char kDialogCaption[] = "Zanthor AntiVirus 3.0.5 for Veltrane";
// The console runs in a child process of the host: its steps may take a while.
constexpr DWORD kConsoleStepMs = 20000;
constexpr int kOkButton = 1000;
constexpr int kHelpButton = 1007;
constexpr int kCancelButton = 1001;
constexpr int kCheckArchives = 1014;  // on the Settings page
constexpr int kApplyToAllUsers = 1149;  // on the User setup page
constexpr int kUserList = 1022;
constexpr int kQuickFolder = 1036;  // on the Quick scan page
constexpr int kQuickScanFolder = 1025;
constexpr int kQuickAction = 1062;
constexpr int kActionIgnore = 2;
constexpr int kCountClean = 1056;  // on the Progress page
constexpr int kCountInfected = 1061;
constexpr int kCountDeleted = 1060;
constexpr int kCountFiles = 1054;
constexpr int kUserImage = 1;
constexpr int kGroupImage = 2;

bool PluginKeyHasValues() {
    HKEY hKey;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    DWORD nValues = 0, nSubkeys = 0;
    ::RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &nSubkeys, nullptr, nullptr, &nValues, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(hKey);
    return nValues + nSubkeys > 0;
}

// The hand-over files the host makes in the temporary folder.
int HandOverFiles() {
    char szFolder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szFolder);
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA((std::string(szFolder) + "vhc*.tmp").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
    return n;
}

// The console instance's process, opened for what the hostile tests do to it.
class CConsoleProcess {
public:
    explicit CConsoleProcess(HWND hDialog) {
        DWORD dwProcess = 0;
        ::GetWindowThreadProcessId(hDialog, &dwProcess);
        m_hProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE |
                                       PROCESS_TERMINATE | SYNCHRONIZE,
                                   FALSE, dwProcess);
    }
    ~CConsoleProcess() {
        if (m_hProcess) ::CloseHandle(m_hProcess);
    }
    CConsoleProcess(const CConsoleProcess&) = delete;
    CConsoleProcess& operator=(const CConsoleProcess&) = delete;

    // Its command line, read from its process parameters.
    std::string CommandLine() const {
        PROCESS_BASIC_INFORMATION basic{};
        PEB peb{};
        RTL_USER_PROCESS_PARAMETERS parameters{};
        if (!m_hProcess ||
            ::NtQueryInformationProcess(m_hProcess, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
            !Read(basic.PebBaseAddress, &peb, sizeof peb) ||
            !Read(peb.ProcessParameters, &parameters, sizeof parameters))
            return "";
        std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
        if (!Read(parameters.CommandLine.Buffer, &text[0], parameters.CommandLine.Length)) return "";
        return std::string(text.begin(), text.end());
    }
    // Writes into the pipe end that it inherited to answer the service through.
    bool WriteToService(const std::string& bytes) const {
        std::smatch m;
        const std::string line = CommandLine();
        if (!std::regex_search(line, m, std::regex("console-instance ([0-9]+) ([0-9]+)"))) return false;
        HANDLE hPipe = nullptr;
        if (!::DuplicateHandle(m_hProcess, ULongToHandle(std::stoul(m[2])), ::GetCurrentProcess(), &hPipe, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            return false;
        DWORD cb = 0;
        const bool bWritten = ::WriteFile(hPipe, bytes.data(), DWORD(bytes.size()), &cb, nullptr) && cb == bytes.size();
        ::CloseHandle(hPipe);
        return bWritten;
    }
    // Ended as Wine shows a process killed by SIGKILL: with exit status 0.
    bool Kill() const {
        return m_hProcess && ::TerminateProcess(m_hProcess, 0) &&
               ::WaitForSingleObject(m_hProcess, kConsoleStepMs) == WAIT_OBJECT_0;
    }

private:
    bool Read(const void* pRemote, void* pLocal, SIZE_T cb) const {
        return ::ReadProcessMemory(m_hProcess, pRemote, pLocal, cb, nullptr) != 0;
    }

    HANDLE m_hProcess = nullptr;
};

// A window below the dialog, at any depth (the pages are children of the sheet).
HWND Descendant(HWND hDialog, const std::function<bool(HWND)>& match) {
    struct Find {
        const std::function<bool(HWND)>& match;
        HWND hFound = nullptr;
        static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
            auto* find = reinterpret_cast<Find*>(lParam);
            if (!find->match(hWnd)) return TRUE;
            find->hFound = hWnd;
            return FALSE;
        }
    } find{match};
    ::EnumChildWindows(hDialog, Find::Visit, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

HWND ShownControl(HWND hDialog, int nId) {
    return Descendant(hDialog, [nId](HWND h) { return ::GetDlgCtrlID(h) == nId && ::IsWindowVisible(h); });
}

// Selects the navigator's root items in turn until the page with the control shows.
HWND ShowPageWith(HWND hDialog, int nId) {
    HWND hTree = Descendant(hDialog, [](HWND h) {
        char szClass[32];
        return ::GetClassNameA(h, szClass, sizeof szClass) && lstrcmpA(szClass, WC_TREEVIEWA) == 0;
    });
    if (!hTree) return nullptr;
    for (HTREEITEM hItem = TreeView_GetRoot(hTree); hItem; hItem = TreeView_GetNextSibling(hTree, hItem)) {
        TreeView_SelectItem(hTree, hItem);
        HWND hControl = nullptr;
        if (WaitUntil([&] { return (hControl = ShownControl(hDialog, nId)) != nullptr; }, 1000)) return hControl;
    }
    return nullptr;
}

std::string Text(HWND hWnd) {
    char szText[512] = "";
    ::GetWindowTextA(hWnd, szText, sizeof szText);
    return szText;
}

// Memory in the process of a window: list-view messages carry pointers, which the console's
// process reads in its own address space.
class CRemoteBlock {
public:
    CRemoteBlock(HWND hWnd, SIZE_T cb) {
        DWORD dwProcess = 0;
        ::GetWindowThreadProcessId(hWnd, &dwProcess);
        m_hProcess = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, dwProcess);
        if (m_hProcess) m_pBlock = ::VirtualAllocEx(m_hProcess, nullptr, cb, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~CRemoteBlock() {
        if (m_pBlock) ::VirtualFreeEx(m_hProcess, m_pBlock, 0, MEM_RELEASE);
        if (m_hProcess) ::CloseHandle(m_hProcess);
    }
    CRemoteBlock(const CRemoteBlock&) = delete;
    CRemoteBlock& operator=(const CRemoteBlock&) = delete;

    char* Get() const { return static_cast<char*>(m_pBlock); }
    bool Write(const void* pData, SIZE_T cb) const {
        return m_pBlock && ::WriteProcessMemory(m_hProcess, m_pBlock, pData, cb, nullptr);
    }
    bool Read(void* pData, SIZE_T cb) const {
        return m_pBlock && ::ReadProcessMemory(m_hProcess, m_pBlock, pData, cb, nullptr);
    }

private:
    HANDLE m_hProcess = nullptr;
    void* m_pBlock = nullptr;
};

struct ListRow {
    std::string strName;
    int nImage;
    bool bChecked;
    bool operator==(const ListRow& o) const {
        return strName == o.strName && nImage == o.nImage && bChecked == o.bChecked;
    }
};

std::ostream& operator<<(std::ostream& out, const ListRow& row) {
    return out << "{" << row.strName << ", image " << row.nImage << (row.bChecked ? ", checked}" : ", unchecked}");
}

bool RowChecked(HWND hList, int nRow) {
    return (::SendMessageA(hList, LVM_GETITEMSTATE, WPARAM(nRow), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
           INDEXTOSTATEIMAGEMASK(2);
}

std::vector<ListRow> ListRows(HWND hList) {
    struct Remote {
        LVITEMA item;
        char szText[256];
    } remote{};
    CRemoteBlock block(hList, sizeof remote);
    std::vector<ListRow> rows;
    const int nRows = int(::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < nRows; ++i) {
        remote = Remote{};
        remote.item.mask = LVIF_TEXT | LVIF_IMAGE;
        remote.item.iItem = i;
        remote.item.pszText = block.Get() + offsetof(Remote, szText);
        remote.item.cchTextMax = sizeof remote.szText;
        if (!block.Write(&remote, sizeof remote) ||
            !::SendMessageA(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(block.Get())) ||
            !block.Read(&remote, sizeof remote))
            return rows;
        remote.szText[sizeof remote.szText - 1] = 0;
        rows.push_back({remote.szText, remote.item.iImage, RowChecked(hList, i)});
    }
    return rows;
}

// The row's check box as a click on it sets it; the page reads it back on OK.
bool SetRowChecked(HWND hList, int nRow, bool bChecked) {
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1);
    CRemoteBlock block(hList, sizeof item);
    return block.Write(&item, sizeof item) &&
           ::SendMessageA(hList, LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(block.Get()));
}

// An entry of the user tree as the service saved it.
struct SavedUser {
    DWORD dwState;
    DWORD dwGroup;
    std::string strDescription;
    bool operator==(const SavedUser& o) const {
        return dwState == o.dwState && dwGroup == o.dwGroup && strDescription == o.strDescription;
    }
};

std::ostream& operator<<(std::ostream& out, const SavedUser& user) {
    return out << "{state " << user.dwState << ", group " << user.dwGroup << ", \"" << user.strDescription << "\"}";
}

const std::string kAccessRightsKey = std::string(kPluginKey) + "\\AccessRights";

std::map<std::string, SavedUser> SavedUsers() {
    std::map<std::string, SavedUser> users;
    HKEY hKey;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAccessRightsKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return users;
    char szSub[256];
    for (DWORD i = 0; ::RegEnumKeyA(hKey, i, szSub, sizeof szSub) == ERROR_SUCCESS; ++i) {
        SavedUser user{0xFFFFFFFF, 0xFFFFFFFF, "?"};
        DWORD cb = sizeof user.dwState;
        ::RegGetValueA(hKey, szSub, "State", RRF_RT_REG_DWORD, nullptr, &user.dwState, &cb);
        cb = sizeof user.dwGroup;
        ::RegGetValueA(hKey, szSub, "Group", RRF_RT_REG_DWORD, nullptr, &user.dwGroup, &cb);
        char szText[256] = "?";
        cb = sizeof szText;
        ::RegGetValueA(hKey, szSub, "Description", RRF_RT_REG_SZ, nullptr, szText, &cb);
        user.strDescription = szText;
        szText[0] = 0;
        cb = sizeof szText;
        ::RegGetValueA(hKey, szSub, "Name", RRF_RT_REG_SZ, nullptr, szText, &cb);
        users[szText] = user;
    }
    ::RegCloseKey(hKey);
    return users;
}

DWORD SavedApplyToAll() {
    DWORD dwValue = 0xFFFFFFFF, cb = sizeof dwValue;
    ::RegGetValueA(HKEY_LOCAL_MACHINE, kAccessRightsKey.c_str(), "Apply to all users", RRF_RT_REG_DWORD, nullptr,
                   &dwValue, &cb);
    return dwValue;
}

BOOL CALLBACK CloseIfOtherDialog(HWND hWnd, LPARAM lParam) {
    char szClass[16];
    if (hWnd != reinterpret_cast<HWND>(lParam) && ::IsWindowVisible(hWnd) &&
        ::GetClassNameA(hWnd, szClass, sizeof szClass) && lstrcmpA(szClass, "#32770") == 0)
        ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// A message box that a test gone wrong opened would keep the dialog from ending.
void CloseOtherDialogs(HWND hDialog) {
    ::EnumThreadWindows(::GetWindowThreadProcessId(hDialog, nullptr), CloseIfOtherDialog,
                        reinterpret_cast<LPARAM>(hDialog));
}

// "console" with the arguments on a thread of its own, and its dialog once it shows.
class CConsoleRun {
public:
    explicit CConsoleRun(const std::string& strArguments)
        : m_thread([this, strArguments] { m_run = RunHost(StageFolder(), "console " + strArguments); }) {
        // Shown once its initialisation has added the pages.
        WaitUntil([&] {
            m_hDialog = ::FindWindowA("#32770", kDialogCaption);
            return m_hDialog && ::IsWindowVisible(m_hDialog);
        }, kConsoleStepMs);
    }
    ~CConsoleRun() {
        if (m_thread.joinable()) End(kCancelButton);
    }
    CConsoleRun(const CConsoleRun&) = delete;
    CConsoleRun& operator=(const CConsoleRun&) = delete;

    HWND Dialog() const { return m_hDialog; }
    // Clicks the button and waits for the host; should the click not end the dialog, the
    // close box does, after any message box, so that the host comes back.
    const ChildResult& End(int nButton) {
        if (m_hDialog) {
            ::PostMessageA(::GetDlgItem(m_hDialog, nButton), BM_CLICK, 0, 0);
            if (!WaitUntil([&] { return !::IsWindow(m_hDialog); }, kConsoleStepMs)) {
                CloseOtherDialogs(m_hDialog);
                ::PostMessageA(m_hDialog, WM_CLOSE, 0, 0);
            }
        }
        m_thread.join();
        return m_run;
    }

private:
    ChildResult m_run;
    HWND m_hDialog = nullptr;
    std::thread m_thread;
};

class HostConsole : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry(); }
    void TearDown() override { ResetRegistry(); }

    static ChildResult Host(const std::string& strArguments) { return RunHost(StageFolder(), strArguments); }
};

TEST_F(HostConsole, OkHasTheServiceApplyAndSaveWhatTheDialogChanged) {
    const int nFilesBefore = HandOverFiles();
    CConsoleRun console("");
    HWND hDialog = console.Dialog();
    EXPECT_NE(nullptr, hDialog);
    if (hDialog) {
        // The blobs, with the proxy password in them, lie in no file that others could open,
        // and the child's command line names nothing but its two pipe ends.
        EXPECT_EQ(nFilesBefore, HandOverFiles()) << "a hand-over file while the dialog is open";
        const std::string line = CConsoleProcess(hDialog).CommandLine();
        EXPECT_TRUE(std::regex_search(line, std::regex("\" console-instance [0-9]+ [0-9]+$"))) << line;
        // Wine's help control finds no help file: the dialog goes on at once.
        ::PostMessageA(::GetDlgItem(hDialog, kHelpButton), BM_CLICK, 0, 0);
        HWND hArchives = ShowPageWith(hDialog, kCheckArchives);
        EXPECT_NE(nullptr, hArchives) << "the Settings page with \"Check archives\"";
        if (hArchives) {
            EXPECT_EQ(BST_CHECKED, ::SendMessageA(hArchives, BM_GETCHECK, 0, 0)) << "the service's default";
            ::PostMessageA(hArchives, BM_CLICK, 0, 0);
            EXPECT_TRUE(
                WaitUntil([&] { return ::SendMessageA(hArchives, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, kConsoleStepMs));
        }
    }
    const ChildResult& run = console.End(kOkButton);
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    const std::regex applied("console: the service applied [0-9]+ bytes: DSA_OK \\(0x00000000\\)");
    EXPECT_TRUE(std::regex_search(run.strOut, applied)) << run.strOut;
    EXPECT_TRUE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_EQ(0u, PluginDword("ScanArchives")) << "saved by the service";
}

// The service gets the users before it exports its blob; the console's choice on the User
// setup page comes back to it and is saved.
TEST_F(HostConsole, UsersFileReachesTheUserSetupPageAndOkSavesTheChosenUsers) {
    CScratchFolder scratch;
    const std::string users = scratch.Write("users.txt",
                                            "user alice Alice Example\n"
                                            "group staff Everyone on the staff\n"
                                            "  user carol\n");
    CConsoleRun console("--users " + Quote(users));
    HWND hDialog = console.Dialog();
    ASSERT_NE(nullptr, hDialog);
    HWND hList = ShowPageWith(hDialog, kUserList);
    HWND hApplyToAll = ShownControl(hDialog, kApplyToAllUsers);
    ASSERT_NE(nullptr, hList) << "the User setup page";
    ASSERT_NE(nullptr, hApplyToAll);
    // The top level in name order; members stay behind. With no choice saved yet, the first
    // delivery selects everyone.
    const std::vector<ListRow> shown = {{"alice", kUserImage, true}, {"staff", kGroupImage, true}};
    // Without rows, unchecking "Apply plugin to all users" would open a message box.
    ASSERT_EQ(shown, ListRows(hList));
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(hApplyToAll, BM_GETCHECK, 0, 0));
    EXPECT_FALSE(::IsWindowEnabled(hList));

    ::PostMessageA(hApplyToAll, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(hList) != FALSE; }, kConsoleStepMs));
    EXPECT_TRUE(SetRowChecked(hList, 1, false));
    EXPECT_FALSE(RowChecked(hList, 1));

    const ChildResult& run = console.End(kOkButton);
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    EXPECT_TRUE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_EQ(0u, SavedApplyToAll());
    // The blob carries no descriptions, so the service saves none.
    const std::map<std::string, SavedUser> saved = {{"alice", {1, 0, ""}}, {"staff", {0, 1, ""}}};
    EXPECT_EQ(saved, SavedUsers());
}

TEST_F(HostConsole, QuickScanOfAFolderCountsTheTestVirusAndLeavesItWithIgnore) {
    CScratchFolder scratch;
    scratch.Write("clean.txt", "nothing to find");
    const InfectedSample sample = StagedInfectedSample();
    const std::string infected = scratch.Write("eicar.com", sample.strBytes);
    CConsoleRun console("");
    HWND hDialog = console.Dialog();
    ASSERT_NE(nullptr, hDialog);
    HWND hFolder = ShowPageWith(hDialog, kQuickFolder);
    ASSERT_NE(nullptr, hFolder) << "the Quick scan page";
    ::SendMessageA(hFolder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(scratch.Path().c_str()));
    ::SendMessageA(ShownControl(hDialog, kQuickAction), CB_SETCURSEL, kActionIgnore, 0);
    ::PostMessageA(ShownControl(hDialog, kQuickScanFolder), BM_CLICK, 0, 0);

    HWND hInfected = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        hInfected = ShownControl(hDialog, kCountInfected);
        return hInfected && Text(::GetParent(hInfected)) == "Completed";
    }, kConsoleStepMs)) << "the Progress page, titled \"Completed\" at the end";
    if (hInfected) {
        EXPECT_EQ("1", Text(hInfected));
        EXPECT_EQ("2", Text(ShownControl(hDialog, kCountFiles)));
        EXPECT_EQ("1", Text(ShownControl(hDialog, kCountClean)));
        EXPECT_EQ("0", Text(ShownControl(hDialog, kCountDeleted)));
    }
    const ChildResult& run = console.End(kCancelButton);
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    EXPECT_TRUE(HasLine(run.strOut, "console: cancelled; the service's configuration is unchanged")) << run.strOut;
    std::ifstream file(infected, std::ios::binary);
    EXPECT_EQ(sample.strBytes, std::string(std::istreambuf_iterator<char>(file), {})) << "ignored, not changed";
}

TEST_F(HostConsole, ScreenshotsOfEveryPageThenCancelLeaveTheServiceUnchanged) {
    const int nFilesBefore = HandOverFiles();
    CScratchFolder scratch;
    const std::string folder = scratch.Path() + "pictures";
    ChildResult run = Host("console --screenshots " + Quote(folder));
    EXPECT_EQ(0u, run.dwExitCode) << run.strOut << run.strErr;
    EXPECT_TRUE(HasLine(run.strOut, "console: cancelled; the service's configuration is unchanged")) << run.strOut;
    EXPECT_FALSE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_FALSE(PluginKeyHasValues()) << "the service saved a configuration";
    EXPECT_EQ(nFilesBefore, HandOverFiles()) << "the hand-over files are removed";

    // One picture per navigator item, Info first; the host announces session logging, so
    // the Logging page is there too.
    const std::regex saved("console: (.*\\\\console-([0-9]{2})-([a-z0-9-]+)\\.png): 0x00000000");
    std::vector<std::string> pages;
    for (const std::string& line : Lines(run.strOut)) {
        std::smatch m;
        if (!std::regex_match(line, m, saved)) continue;
        pages.push_back(m[3]);
        EXPECT_EQ(pages.size(), std::stoul(m[2]));
        std::ifstream png(m[1].str(), std::ios::binary);
        char signature[8] = {};
        png.read(signature, sizeof signature);
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), std::string(signature, 8)) << m[1];
    }
    ASSERT_GE(pages.size(), 3u) << run.strOut;
    EXPECT_EQ("info", pages[0]);
    EXPECT_EQ("settings", pages[1]);
    EXPECT_EQ("logging", pages.back());
}

// A console that ends without a whole answer, whatever its exit status, changes nothing in
// the service: the host checks the answer's frame itself.
TEST_F(HostConsole, AKilledConsoleOrAShortBlobLeavesTheServiceUnchanged) {
    const struct {
        const char* pszCase;
        std::string answer;  // written to the service before the console is killed
    } cases[] = {
        {"killed", ""},
        {"short blob", std::string("\x00\x01\x00\x00", 4) + std::string(100, '\x01')},
        {"short length", std::string("\x40\x00", 2)},
    };
    for (const auto& c : cases) {
        ResetRegistry();
        CConsoleRun console("");
        HWND hDialog = console.Dialog();
        ASSERT_NE(nullptr, hDialog) << c.pszCase;
        CConsoleProcess process(hDialog);
        if (!c.answer.empty()) {
            EXPECT_TRUE(process.WriteToService(c.answer)) << c.pszCase;
        }
        EXPECT_TRUE(process.Kill()) << c.pszCase;
        const ChildResult& run = console.End(kOkButton);
        EXPECT_EQ(2u, run.dwExitCode) << c.pszCase << ": " << run.strOut << run.strErr;
        EXPECT_NE(std::string::npos, run.strErr.find("the console instance ended without a whole answer"))
            << c.pszCase << ": " << run.strErr;
        EXPECT_FALSE(HasLogLine(run.strOut, 1, "Configuration has changed")) << c.pszCase << ": " << run.strOut;
        EXPECT_FALSE(PluginKeyHasValues()) << c.pszCase << ": the service saved a configuration";
    }
}

TEST_F(HostConsole, WrongArgumentsExitTwo) {
    for (const char* args : {"console extra", "console --bogus", "console --screenshots", "console --users",
                             "console --users no-such-users.txt", "console-instance",
                             "console-instance 12 x", "console-instance 4000 4004"}) {
        ChildResult run = Host(args);
        EXPECT_EQ(2u, run.dwExitCode) << args << ": " << run.strOut << run.strErr;
        EXPECT_FALSE(run.strErr.empty()) << args;
    }
    ChildResult usage = Host("help");
    EXPECT_NE(std::string::npos, usage.strOut.find("veltrane-host console [--users FILE] [--screenshots FOLDER]"))
        << usage.strOut;
    EXPECT_EQ(std::string::npos, usage.strOut.find("console-instance")) << usage.strOut;
}

}  // namespace
