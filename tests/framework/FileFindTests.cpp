/*
 * Walks folders with CFileFind and checks names, full paths, lengths and the end of the search.
 * The calls have a fixed order: FindFile starts the search, and FindNextFile then moves to an
 * entry, the first one included, and tells whether another follows. The getters therefore come
 * after a move, and the entry reached with FALSE is still a valid one. The fixture gives each test
 * a small folder tree of its own.
 */
#include "framework/FileFind.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

struct CEntry {
    std::string path;
    bool directory;
    ULONGLONG length;
};

// Walks the pattern as the framework's callers do; the dots are left out.
std::map<std::string, CEntry> Walk(CFileFind& finder, const std::string& pattern, int* pnMoves = nullptr) {
    std::map<std::string, CEntry> entries;
    int moves = 0;
    // When FindFile finds nothing, the body never runs and the result is empty with no moves.
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
        // Must come before the getters, which describe the entry just moved to. A loop that
        // stopped on FALSE here would lose the last entry.
        more = finder.FindNextFile();
        // Counts the dots too, so the number of moves can be compared with what the folder really
        // holds.
        ++moves;
        if (finder.IsDots()) continue;
        entries[finder.GetFileName().ToStdString()] = {finder.GetFilePath().ToStdString(), finder.IsDirectory() != FALSE,
                                                       finder.GetLength()};
    }
    if (pnMoves) *pnMoves = moves;
    return entries;
}

class CFileFindTest : public ::testing::Test {
protected:
    // Gives three entries at the top, one of them empty, and a file inside "sub" that a walk of
    // the top folder must not report.
    void SetUp() override {
        m_folder.Write("a.txt", "abc");
        m_folder.Write("empty.bin", "");
        m_folder.MakeFolder("sub");
        m_folder.Write("sub\\inner.txt", "x");
    }
    CScratchFolder m_folder;
};

}  // namespace

TEST_F(CFileFindTest, WalkGivesEveryEntryOnceTheLastWithFalse) {
    CFileFind finder;
    int moves = 0;
    auto entries = Walk(finder, m_folder.Path() + "\\*.*", &moves);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(5, moves);  // the three entries and the two dots: none lost at either end
    EXPECT_EQ(m_folder.File("a.txt"), entries["a.txt"].path);
    EXPECT_FALSE(entries["a.txt"].directory);
    EXPECT_EQ(3u, entries["a.txt"].length);
    EXPECT_EQ(0u, entries["empty.bin"].length);
    EXPECT_TRUE(entries["sub"].directory);
    EXPECT_EQ(m_folder.File("sub"), entries["sub"].path);
    // Moving on after the end gives FALSE again.
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(CFileFindTest, DotsAreRecognised) {
    CFileFind finder;
    std::map<std::string, bool> dots;
    for (BOOL more = finder.FindFile((m_folder.Path() + "\\*.*").c_str()); more;) {
        more = finder.FindNextFile();
        // Records the dots instead of skipping them as Walk does, since they are what this test is
        // about.
        dots[finder.GetFileName().ToStdString()] = finder.IsDots() != FALSE;
    }
    EXPECT_TRUE(dots["."]);
    EXPECT_TRUE(dots[".."]);
    EXPECT_FALSE(dots["a.txt"]);
}

TEST_F(CFileFindTest, PathsFollowThePatternsFolder) {
    CFileFind finder;
    // A relative pattern gives full paths.
    char previous[MAX_PATH];
    // The current directory belongs to the whole process, so it is saved here and put back after
    // the walk.
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(m_folder.Path().c_str()));
    auto relative = Walk(finder, "sub\\*.*");
    // Restored before the check below. Windows also refuses to remove a folder that is a process's
    // current directory, which would hinder cleaning up the scratch folder.
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(m_folder.File("sub\\inner.txt"), relative["inner.txt"].path);

    // A drive root: one backslash between the root and the name.
    ASSERT_TRUE(finder.FindFile("C:\\*.*"));
    // Moves to the first entry; until then there is no path to ask for.
    finder.FindNextFile();
    std::string path = finder.GetFilePath().ToStdString();
    EXPECT_EQ("C:\\", path.substr(0, 3));
    // Index 3 is the first letter of the name. Joining "C:\\" and the name with another backslash
    // would put that backslash here.
    EXPECT_NE('\\', path[3]) << path;
}

TEST_F(CFileFindTest, MissingFolderFindsNothing) {
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile((m_folder.File("missing") + "\\*.*").c_str()));
    // Asked directly after FindFile, as a later system call could replace the error.
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(CFileFindTest, MoveHandsTheSearchOver) {
    CFileFind first;
    ASSERT_TRUE(first.FindFile(m_folder.File("a.txt").c_str()));
    CFileFind second(std::move(first));
    // The search now belongs to second, so the moved-from object has nothing left to step through.
    EXPECT_FALSE(first.FindNextFile());
    EXPECT_FALSE(second.FindNextFile());  // the only entry, moved to with FALSE
    EXPECT_EQ("a.txt", second.GetFileName());
}
