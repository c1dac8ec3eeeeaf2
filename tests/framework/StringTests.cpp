#include "framework/String.h"

#include <gtest/gtest.h>

TEST(CString, CopiesShareUntilOneIsWritten) {
    CString a("hello");
    CString b = a;
    EXPECT_EQ(a.GetString(), b.GetString());
    b.SetAt(0, 'j');
    EXPECT_STREQ("hello", a);
    EXPECT_STREQ("jello", b);
    b += " world";
    EXPECT_STREQ("jello world", b);
    EXPECT_EQ(11, b.GetLength());
}

TEST(CString, AppendingItselfAndGrowingKeepsTheText) {
    CString s("ab");
    for (int i = 0; i < 10; ++i) s += s;
    EXPECT_EQ(2048, s.GetLength());
    EXPECT_EQ('a', s[2046]);
    EXPECT_EQ('b', s[2047]);
}

TEST(CString, FormatHandlesLongAndEmptyResults) {
    CString s;
    s.Format("%s\t%010u", "x", 1234u);
    EXPECT_STREQ("x\t0000001234", s);
    CString big;
    big.Format("%0300d", 7);
    EXPECT_EQ(300, big.GetLength());
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    s.AppendFormat("%d-%d", 1, 2);
    EXPECT_STREQ("1-2", s);
}

TEST(CString, CompareAndCase) {
    CString s("MiXeD");
    EXPECT_EQ(0, s.CompareNoCase("mixed"));
    EXPECT_NE(0, s.Compare("mixed"));
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_STREQ("mixed", CString(s).MakeLower());
    EXPECT_STREQ("MIXED", CString(s).MakeUpper());
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("b" != CString("a"));
}

TEST(CString, SearchAndSubstrings) {
    CString s("one two one");
    EXPECT_EQ(4, s.Find("two"));
    EXPECT_EQ(8, s.Find("one", 1));
    EXPECT_EQ(-1, s.Find("three"));
    EXPECT_EQ(-1, s.Find('o', 50));
    EXPECT_EQ(10, s.ReverseFind('e'));
    EXPECT_EQ(3, s.FindOneOf(" t"));
    EXPECT_STREQ("two", s.Mid(4, 3));
    EXPECT_STREQ("one", s.Right(3));
    EXPECT_STREQ("", s.Mid(40));
    EXPECT_STREQ("one two one", s.Left(100));
}

TEST(CString, ReplaceCountsAndHandlesGrowth) {
    CString s("##A## and ##A##");
    EXPECT_EQ(2, s.Replace("##A##", "longer text"));
    EXPECT_STREQ("longer text and longer text", s);
    EXPECT_EQ(0, s.Replace("", "x"));
    EXPECT_EQ(0, s.Replace("absent", "x"));
    EXPECT_EQ(4, s.Replace('e', 'E'));
    CString t("  pad \t");
    EXPECT_STREQ("pad", t.Trim());
}

TEST(CString, BufferAccess) {
    CString s;
    char* p = s.GetBuffer(10);
    strcpy(p, "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(3, s.GetLength());
    CString shared = s;
    s.GetBuffer(1)[0] = 'X';
    s.ReleaseBuffer(1);
    EXPECT_STREQ("X", s);
    EXPECT_STREQ("abc", shared);
}
