/*
 * Exercises CFile, CStdioFile and CFileException on real files in scratch folders that each test
 * makes for itself. Failures surface in two ways: Open returns FALSE and fills the exception it is
 * given, while the constructor and Write throw. Both carry a cause, and the system error and file
 * name are checked where they apply. Writers are closed, by hand or by leaving their scope, before
 * the contents are read back.
 */
#include "framework/File.h"
#include "framework/StdioFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

std::string ReadAll(const std::string& path) {
    CFile file(path.c_str(), CFile::modeRead);
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    // EXPECT is used because ASSERT needs a function that returns void. The file is closed by its
    // destructor on return, so callers can open the path again at once.
    EXPECT_EQ(text.size(), file.Read(text.data(), static_cast<UINT>(text.size())));
    return text;
}

}  // namespace

TEST(CFile, WritesAndReadsBack) {
    CScratchFolder folder;
    std::string path = folder.File("data.bin");
    // The length is given because the text contains a null, where a plain C string would stop: 3 +
    // 1 + 3 + 2 + 5 = 14 bytes.
    const std::string data("one\0two\r\nthree", 14);
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write(data.data(), static_cast<UINT>(data.size()));
        file.Close();
        file.Close();  // a second close does nothing
    }
    CFile file(path.c_str(), CFile::modeRead);
    EXPECT_EQ(14u, file.GetLength());
    char buffer[32] = {};
    EXPECT_EQ(14u, file.Read(buffer, sizeof buffer));
    EXPECT_EQ(data, std::string(buffer, 14));
    // Reading at the end is no error; it returns 0.
    EXPECT_EQ(0u, file.Read(buffer, sizeof buffer));  // at the end
    file.SeekToBegin();
    EXPECT_EQ(3u, file.Read(buffer, 3));
    // Seek returns the new position from the beginning: 14 - 4 = 10. Four bytes are left, fewer
    // than the buffer asks for, and that short count is what Read returns.
    EXPECT_EQ(10u, file.Seek(-4, CFile::end));
    EXPECT_EQ(4u, file.Read(buffer, sizeof buffer));
    EXPECT_EQ("hree", std::string(buffer, 4));
}

TEST(CFile, CreateEmptiesUnlessNoTruncate) {
    CScratchFolder folder;
    std::string path = folder.Write("old.txt", "old text");
    // The unnamed object is destroyed at the end of the statement, which closes the file before
    // ReadAll opens it.
    CFile(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ("old text", ReadAll(path));
    CFile(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ("", ReadAll(path));
}

TEST(CFile, OpenFailuresCarryCauseSystemErrorAndName) {
    CScratchFolder folder;
    std::string held = folder.Write("held.txt", "x");
    // Stays open for the whole test; the third case needs it to run into a sharing violation.
    CFile holder(held.c_str(), CFile::modeRead | CFile::shareExclusive);
    struct Case {
        std::string path;
        UINT flags;
        int cause;
        LONG osError;
    } cases[] = {
        {folder.File("missing.txt"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {folder.File("missing\\x.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {held, CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation, ERROR_SHARING_VIOLATION},
        {folder.Path(), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        CFileException error;
        // Given an exception object, Open reports through it and does not throw.
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
        EXPECT_EQ(c.cause, error.m_cause);
        EXPECT_EQ(c.osError, error.m_lOsError);
        EXPECT_EQ(c.path, error.m_strFileName.ToStdString());
        EXPECT_FALSE(error.GetErrorMessage().IsEmpty());
        // System messages usually end in a line break, which has to be cut off before the text is
        // shown.
        EXPECT_NE('\n', error.GetErrorMessage().Right(1).GetAt(0));
    }
}

TEST(CFile, FailuresThrowFileExceptions) {
    CScratchFolder folder;
    std::string path = folder.Write("read-only-handle.txt", "x");
    try {
        CFile missing(folder.File("missing.txt").c_str(), CFile::modeRead);
        // Reached only if the constructor did not throw; without it the test would pass silently.
        ADD_FAILURE() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
    }
    // Opened outside the try block, so a failure to open cannot be mistaken for the expected
    // failure to write.
    CFile file(path.c_str(), CFile::modeRead);
    try {
        file.Write("y", 1);
        ADD_FAILURE() << "wrote through a read handle";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::accessDenied, e.m_cause);
        EXPECT_EQ(path, e.m_strFileName.ToStdString());
    }
}

TEST(CFileException, CauseWithoutSystemErrorHasNoDescription) {
    EXPECT_TRUE(CFileException(CFileException::endOfFile).GetErrorMessage().IsEmpty());
    EXPECT_EQ(CFileException::diskFull, CFileException::OsErrorToException(ERROR_HANDLE_DISK_FULL));
    // A system error without a cause of its own falls back to the general one.
    EXPECT_EQ(CFileException::genericException, CFileException::OsErrorToException(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(CFileException::none, CFileException::OsErrorToException(NO_ERROR));
}

TEST(CStdioFile, LineFeedsAreWrittenAsCarriageReturnLineFeed) {
    CScratchFolder folder;
    std::string path = folder.File("report.txt");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.WriteString("Title\n");
        // Every line feed is converted, including the one at the start and both at the end.
        file.WriteString("\nNo problems found\n\n");
        // No line break is added to a text that lacks one, so the file ends in "tail".
        file.WriteString("tail");
    }
    EXPECT_EQ("Title\r\n\r\nNo problems found\r\n\r\ntail", ReadAll(path));
}
