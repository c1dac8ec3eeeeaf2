// ExtractTaggedText over hand-made and random hostile files: the tag's text in the file's
// letter case, or the whole file, and never a byte outside the buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/console/ImportText.h"
#include "framework/File.h"
#include "tests/platform/engine/TestFiles.h"

namespace {
// The buffer with guard bytes on both sides that must stay as they are.
struct CGuardedBuffer {
    // The guards start out as kFill like the usable bytes, so a changed guard means a write
    // outside the n bytes from Data() on. For n = 10 the vector holds 138 bytes, and Data() points
    // at index 64.
    explicit CGuardedBuffer(size_t n) : bytes(n + 2 * kGuard, kFill) {}
    char* Data() { return bytes.data() + kGuard; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kFill || bytes[bytes.size() - 1 - i] != kFill) return false;
        return true;
    }
    static constexpr size_t kGuard = 64;
    static constexpr char kFill = '\x5A';
    std::vector<char> bytes;
};

// The guard result goes back through pGuards, so that callers can assert on it beside the text.
// The checks in here are EXPECT, because ASSERT returns without a value and can't stand in a
// function that returns a string. outSize must be at least 1, since the last byte of the buffer is
// read.
std::string Extract(const std::string& path, const char* tag, const char* endTag, size_t outSize, bool* pGuards) {
    CFile file(path.c_str(), CFile::modeRead);
    CGuardedBuffer out(outSize);
    bool ok = ExtractTaggedText(tag, endTag, out.Data(), outSize, file);
    EXPECT_TRUE(ok);
    // Seeking by 0 from the current position moves nothing and returns the position.
    EXPECT_EQ(0u, file.Seek(0, CFile::current)) << "the file is left at its start";
    *pGuards = out.GuardsIntact();
    // The buffer was filled with kFill, so a zero here was written by the function. It also bounds
    // the string built from Data() below.
    EXPECT_EQ('\0', out.Data()[outSize - 1]);
    return std::string(out.Data());
}

// Changes just A to Z, byte for byte, whatever the locale. The length stays the same, so a
// position found in the lowered copy is valid in the original too.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// What the text must be, worked out on whole strings.
std::string Expected(const std::string& content, const std::string& tag, const std::string& endTag) {
    std::string lower = Lower(content.substr(0, content.find('\0')));  // the search stops at a zero byte
    // The pattern has no '>' after the tag name, so "<bodyguard>" counts as a start tag for BODY.
    size_t start = lower.find("<" + Lower(tag));
    // With no start tag, close becomes npos as well, and the whole content stays the text.
    size_t close = start == std::string::npos ? start : lower.find('>', start);
    std::string text = content;
    if (close != std::string::npos) {
        // The search starts behind the start tag, which skips an earlier end tag. In
        // "</body>no<body>yes" the start is 9 and close is 14; no end tag follows, so the text is
        // "yes" from position 15 on.
        size_t end = lower.find(Lower(endTag), close + 1);
        text = content.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1);
    }
    // Extract builds its result from a C string, so the expected text has to end at the first zero
    // byte too.
    return text.substr(0, text.find('\0'));
}
}  // namespace

TEST(ExtractTaggedText, TheTagsTextOrTheWholeFile) {
    using namespace std::string_literals;
    // Contents with a zero byte need the s suffix: without it the string would be built from a
    // char pointer and end at that byte.
    struct Case {
        const char* what;
        std::string content;
        const char* tag;
        const char* endTag;
        std::string expected;
    } cases[] = {
        {"mixed case with attributes", "<HTML><BoDy class=\"x\" onLoad='go()'>Hello <B>World</B>\r\n</bOdY></html>", "BODY",
         "</BODY>", "Hello <B>World</B>\r\n"},
        {"no end tag", "<body bgcolor=white>all the rest", "BODY", "</BODY>", "all the rest"},
        {"no start tag", "<p>plain</p></body>", "BODY", "</BODY>", "<p>plain</p></body>"},
        {"a start tag without its '>'", "text <body", "BODY", "</BODY>", "text <body"},
        {"the tag at the very end", "text <BODY>", "BODY", "</BODY>", ""},
        {"the end tag before the start tag", "</body>no<body>yes", "BODY", "</BODY>", "yes"},
        {"a longer tag name that begins with the tag", "<bodyguard>in</body>", "BODY", "</BODY>", "in"},
        {"a zero byte inside the text", "<body>ab\0cd</body>"s, "BODY", "</BODY>", "ab"},
        {"a zero byte before the tag", "ab\0<body>cd</body>"s, "BODY", "</BODY>", "ab"},
        {"an empty file", "", "BODY", "</BODY>", ""},
        {"a title in its head", "<html><head><TITLE>Blocked</TITLE></head>", "TITLE", "</TITLE>", "Blocked"},
        {"letters beyond A to Z keep their case", "<BODY>\xC4\xD6 ok</BODY>", "BODY", "</BODY>", "\xC4\xD6 ok"},
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.Write("case.htm", c.content);
        bool guards = false;
        // One byte more than the content leaves room for the terminator, so nothing is cut off.
        // For the empty file this gives a buffer of a single byte.
        EXPECT_EQ(c.expected, Extract(path, c.tag, c.endTag, c.content.size() + 1, &guards));
        EXPECT_TRUE(guards);
    }
}

TEST(ExtractTaggedText, OnlyTheBytesThatFitTheBufferCount) {
    CScratchFolder folder;
    std::string path = folder.Write("long.htm", "<body>abcdef</body>");
    bool guards = false;
    // Ten bytes hold nine of the file and the terminator. The end tag lies beyond them, so the
    // text runs to the end of what was read.
    EXPECT_EQ("abc", Extract(path, "BODY", "</BODY>", 10, &guards));  // "<body>abc" of the file
    EXPECT_TRUE(guards);

    CFile file(path.c_str(), CFile::modeRead);
    // With size 0 there is no room even for a terminator, so the call must fail and leave the byte
    // alone.
    char none = 'x';
    EXPECT_FALSE(ExtractTaggedText("BODY", "</BODY>", &none, 0, file));
    EXPECT_EQ('x', none);
}

TEST(ExtractTaggedText, AFileLargerThanTheProcessCanHoldIsReadOnlyAsFarAsTheBuffer) {
    CScratchFolder folder;
    std::string path = folder.Write("huge.htm", "<BODY>start");
    {
        // The inner scope closes this handle before Extract opens the same path.
        CFile file(path.c_str(), CFile::modeReadWrite);
        // The LL matters: 3 << 30 is 3221225472, more than a 32-bit int can hold. The expected
        // "start" relies on the first byte of the added range reading as zero.
        file.Seek(3LL << 30, CFile::begin);  // 3 GB, sparse
        ASSERT_TRUE(::SetEndOfFile(file.Get()));
    }
    bool guards = false;
    EXPECT_EQ("start", Extract(path, "BODY", "</BODY>", 64, &guards));
    EXPECT_TRUE(guards);
}

TEST(ExtractTaggedText, RandomAndHostileFiles) {
    // Whole and broken tags in mixed case, so that random joins often come close to a real tag.
    // The zero byte is built with a count, because the literal "\0" would give an empty string.
    const std::string pieces[] = {"<",       ">",        "<body",      "<BODY", "<BoDy ",           "</body>",
                                  "</BODY",  "</bOdY>",  "<title>",    "</TITLE>", " a=\"b\"",       "text",
                                  "\r\n",    "\xFF",     "\x80<",      std::string(1, '\0')};
    // The fixed seed makes each run produce the same files, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(20270101u);
    CScratchFolder folder;
    std::string path = folder.File("random.htm");
    for (int round = 0; round < 1500; ++round) {
        std::string content;
        int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            if (random() % 3 == 0) {
                content += static_cast<char>(random() % 256);
            } else {
                content += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            }
        }
        {
            // modeCreate empties the file left by the previous round, and the scope closes it
            // before it is read.
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            file.Write(content.data(), static_cast<UINT>(content.size()));
        }
        const bool title = round % 2 != 0;
        const char* tag = title ? "TITLE" : "BODY";
        const char* endTag = title ? "</TITLE>" : "</BODY>";
        // Buffers that fit the file, and some that are shorter.
        size_t outSize = content.size() + 1;
        // Gives 1 to content.size() + 1: a 20-byte file gets a buffer of 1 to 21 bytes, so even
        // the case with room for the terminator alone can occur.
        if (round % 5 == 0) outSize = 1 + random() % (content.size() + 1);
        bool guards = false;
        std::string text = Extract(path, tag, endTag, outSize, &guards);
        ASSERT_TRUE(guards) << "round " << round;
        // The model sees just the bytes that fit beside the terminator, so a tag cut by the
        // buffer's end counts as cut here too.
        ASSERT_EQ(Expected(content.substr(0, outSize - 1), tag, endTag), text) << "round " << round;
    }
}
