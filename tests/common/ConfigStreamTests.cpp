/*
 * Checks the byte format of CConfigWriter and CConfigReader and how both behave at the limits of a
 * buffer. Numbers are little-endian, and a string is a 4-byte length followed by its text without
 * a terminator. One mixed sequence is written through a sizing pass, a fixed buffer and a growing
 * vector, which must agree. The global operator new is replaced so that a probe, armed for one
 * scope at a time, can see or refuse what the reader allocates. Random data between inaccessible
 * pages finally tests that no read leaves the buffer.
 */
#include "common/ConfigStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

// Allocation probe: records the largest request while armed and can refuse large ones,
// so the tests see what the reader allocates for a length that comes from outside.
namespace {
// The initial values are constants, so allocations made during static initialization already find
// the probe disarmed. A limit of SIZE_MAX refuses nothing, since no request can exceed it.
struct AllocationProbe {
    bool armed = false;
    size_t largest = 0;
    size_t failAbove = SIZE_MAX;
} g_probe;
}  // namespace

// Replaces the allocation function for the whole program, not just for this code, so it must
// behave normally while the probe is disarmed.
void* operator new(std::size_t n) {
    if (g_probe.armed) {
        // Noted before the refusal, so that a refused request is recorded as well.
        g_probe.largest = std::max(g_probe.largest, n);
        if (n > g_probe.failAbove) throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory, so a request for 0 bytes
    // asks for 1.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair the inlined free with operator new.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<BYTE>;

// Arms the probe for one scope. The destructor goes back to the defaults and not to an earlier
// setting, so two of these must not be nested.
class ArmedProbe {
public:
    explicit ArmedProbe(size_t failAbove = SIZE_MAX) {
        g_probe.largest = 0;
        g_probe.failAbove = failAbove;
        g_probe.armed = true;
    }
    ~ArmedProbe() {
        g_probe.armed = false;
        g_probe.failAbove = SIZE_MAX;
    }
};

// Includes the awkward elements: a null string, a zero byte inside a text, and 300 characters,
// whose length 0x012C needs a second byte.
void WriteMixed(CConfigWriter& w) {
    const BYTE block[5] = {9, 8, 7, 6, 5};
    w.WriteDWORD(1).WriteByte(0xAB).WriteString("abc").WriteStdString("").WriteString(nullptr);
    // The explicit length of 3 keeps the zero byte in the text. 0xFFFFFFFE is read back later as
    // the signed number -2.
    w.WriteStdString(std::string("x\0y", 3)).WriteDWORD(0xFFFFFFFE).WriteString("");
    w.Write(block, sizeof(block));
    w.WriteStdString(std::string(300, 'q')).WriteByte(0);
}

TEST(CConfigWriter, Encoding) {
    Bytes buffer(64, 0xEE);
    CConfigWriter w(buffer.data(), DWORD(buffer.size()));
    // 258 is 0x0102 and is stored as 02 01 00 00; "abc" becomes 03 00 00 00 61 62 63.
    w.WriteDWORD(1).WriteDWORD(258).WriteString("abc").WriteByte(0x7F).WriteStdString("").WriteDWORD(0x80000000);
    const BYTE raw[2] = {0xCA, 0xFE};
    EXPECT_EQ(2u, w.Write(raw, 2));
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63,
                            0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xCA, 0xFE};
    ASSERT_EQ(expected.size(), w.GetPosition());
    EXPECT_EQ(expected, Bytes(buffer.begin(), buffer.begin() + expected.size()));
    EXPECT_EQ(0xEE, buffer[expected.size()]);
}

TEST(CConfigWriter, SizingPassEqualsTheRealPass) {
    CConfigWriter sizing(nullptr, 1000);  // a null buffer starts at 0 whatever is passed
    EXPECT_EQ(0u, sizing.GetCapacity());
    sizing.WriteStdString("");
    EXPECT_EQ(4u, sizing.GetCapacity());  // the empty string is its length alone

    CConfigWriter count(nullptr, 0);
    WriteMixed(count);
    const DWORD size = count.GetCapacity();
    // The terms follow WriteMixed: a string costs 4 plus its text, so "abc" takes 7 and the 300
    // characters 304, while the raw block takes 5 without a length. The sum is 345.
    EXPECT_EQ(4u + 1 + 7 + 4 + 4 + 7 + 4 + 4 + 5 + 304 + 1, size);

    Bytes buffer(size + 1, 0xEE);  // one guard byte past the sized area
    CConfigWriter real(buffer.data(), size);
    WriteMixed(real);
    EXPECT_EQ(size, real.GetPosition());
    EXPECT_EQ(0xEE, buffer[size]);
    // Full to the last byte, and a further element no longer fits.
    EXPECT_EQ(0u, real.Write("z", 1));

    CConfigReader r(buffer.data(), size);
    EXPECT_EQ(1u, r.ReadDWORD());
    EXPECT_EQ(0xAB, r.ReadByte());
    EXPECT_STREQ("abc", r.ReadString());
    // The empty string and the null one read back alike; the format does not tell them apart.
    EXPECT_STREQ("", r.ReadString());
    EXPECT_STREQ("", r.ReadString());
    EXPECT_STREQ("x", r.ReadString());  // cut at the zero byte, but all three bytes consumed
    EXPECT_EQ(-2, r.ReadInt());
    EXPECT_STREQ("", r.ReadString());
    BYTE block[5] = {};
    EXPECT_EQ(5u, r.Read(block, 5));
    EXPECT_EQ((Bytes{9, 8, 7, 6, 5}), Bytes(block, block + 5));
    std::string text;
    r.ReadStdString(text);
    EXPECT_EQ(std::string(300, 'q'), text);
    BYTE last = 0xEE;
    r.ReadByteTo(&last);
    EXPECT_EQ(0, last);
    EXPECT_EQ(size, r.GetPosition());
}

TEST(CConfigWriter, ShortBufferDropsWhatDoesNotFitAndWritesLaterElements) {
    Bytes buffer(7, 0xEE);
    CConfigWriter w(buffer.data(), 6);
    // The length fills bytes 0 to 3. Two bytes are left for six characters, so none of the text is
    // written.
    w.WriteString("abcdef");  // the length fits, the text does not
    EXPECT_EQ(4u, w.GetPosition());
    w.WriteDWORD(0x11111111);  // does not fit: dropped
    // A dropped element does not move the position, so these bytes land at 4 and 5 and fill the
    // six bytes of capacity. The seventh byte of the buffer is a guard.
    w.WriteByte(0x55).WriteByte(0x77);
    EXPECT_EQ(0u, w.Write("x", 1));
    EXPECT_EQ((Bytes{6, 0, 0, 0, 0x55, 0x77, 0xEE}), buffer);
}

TEST(CConfigReader, NumbersPastTheEnd) {
    const BYTE data[] = {0x2A, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30};
    CConfigReader r(data, sizeof(data));
    EXPECT_EQ(42, r.ReadInt());
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(0u, r.ReadDWORD());  // 3 bytes left: 0, and they stay unread
    EXPECT_TRUE(r.Failed());       // and the reader knows it ran past the end
    EXPECT_EQ(0, r.ReadInt());
    // The form with a target leaves it alone when the data runs out, whereas ReadDWORD returns 0.
    DWORD kept = 0xDEADBEEF;
    r.ReadDWORDTo(&kept);
    EXPECT_EQ(0xDEADBEEFu, kept);
    EXPECT_EQ(4u, r.GetPosition());
    EXPECT_EQ(0x10, r.ReadByte());
    BYTE two[2] = {1, 1};
    // Read takes all or nothing: two bytes are left and three are asked for, so it neither copies
    // nor moves.
    EXPECT_EQ(0u, r.Read(two, 3));
    EXPECT_EQ((Bytes{1, 1}), Bytes(two, two + 2));
    EXPECT_EQ(2u, r.Read(two, 2));
    EXPECT_EQ(0, r.ReadByte());
    BYTE keptByte = 0x99;
    r.ReadByteTo(&keptByte);
    EXPECT_EQ(0x99, keptByte);
    EXPECT_STREQ("", r.ReadString());
    EXPECT_EQ(sizeof(data), r.GetPosition());
}

TEST(CConfigReader, RowCountsThatTheRestCannotHold) {
    const Bytes data(22, 0);
    CConfigReader r(data.data(), DWORD(data.size()));
    // Two rows of 11 bytes need exactly the 22 available; three would need 33.
    EXPECT_TRUE(r.RowsFit(2, 11));
    EXPECT_TRUE(r.RowsFit(0, 11));
    EXPECT_FALSE(r.Failed());
    // A refused count marks the reader as failed although no element was read.
    EXPECT_FALSE(r.RowsFit(3, 11));
    EXPECT_TRUE(r.Failed());
    CConfigReader huge(data.data(), DWORD(data.size()));
    EXPECT_FALSE(huge.RowsFit(0xFFFFFFFF, 24));  // no product that could wrap
}

TEST(CConfigWriter, IntoAVectorAsIntoABufferOfItsCapacity) {
    CConfigWriter count(nullptr, 0);
    WriteMixed(count);
    // At 10 bytes the number, the byte and the length of "abc" take 9. After that only the closing
    // single byte fits, as the tenth.
    for (DWORD capacity : {count.GetCapacity(), count.GetCapacity() + 50, DWORD(10), DWORD(0)}) {
        Bytes buffer(capacity, 0);
        // At capacity 0 data() may be null, which turns this writer into a counting one; its
        // position is still 0.
        CConfigWriter fixed(buffer.data(), capacity);
        WriteMixed(fixed);
        Bytes grown;
        CConfigWriter growing(grown, capacity);
        WriteMixed(growing);
        EXPECT_EQ(fixed.GetPosition(), growing.GetPosition()) << capacity;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + fixed.GetPosition()), grown) << capacity;
    }
}

TEST(CConfigReader, HostileStringLengths) {
    struct Case {
        const char* what;
        Bytes data;
        const char* expected;
        // A length that was read stays consumed even if its text is refused, hence 4. In the
        // 3-byte tail the length itself is incomplete, so the position stays at 0.
        DWORD positionAfter;
        bool failed;  // the read ran past the end
    } cases[] = {
        {"length past the end", {10, 0, 0, 0, 'w', 'x', 'y', 'z'}, "", 4, true},
        {"length of 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 'w', 'x', 'y', 'z'}, "", 4, true},
        {"length just past the end", {5, 0, 0, 0, 'w', 'x', 'y', 'z'}, "", 4, true},
        {"zero length", {0, 0, 0, 0, 'w', 'x', 'y', 'z'}, "", 4, false},
        {"3-byte tail", {1, 0, 0}, "", 0, true},
        {"exact fit", {4, 0, 0, 0, 'w', 'x', 'y', 'z'}, "wxyz", 8, false},
    };
    for (const Case& c : cases) {
        CConfigReader r(c.data.data(), DWORD(c.data.size()));
        ArmedProbe probe;
        EXPECT_STREQ(c.expected, r.ReadString()) << c.what;
        // A length must be checked against the remaining bytes before memory is requested for it;
        // otherwise the 4 GB case would show up here.
        EXPECT_LE(g_probe.largest, c.data.size()) << c.what;
        EXPECT_EQ(c.positionAfter, r.GetPosition()) << c.what;
        EXPECT_EQ(c.failed, r.Failed()) << c.what;
        EXPECT_FALSE(r.OutOfMemory()) << c.what;
    }

    // The reader stays usable: the next element comes from the text bytes.
    const BYTE data[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12};
    CConfigReader r(data, sizeof(data));
    std::string target = "previous";
    r.ReadStdString(target);
    EXPECT_EQ("", target);  // text that did not fit arrives empty
    EXPECT_EQ(0x12345678u, r.ReadDWORD());
}

TEST(CConfigReader, OutOfMemoryKeepsTheTargetAndGoesOnAfterTheText) {
    CConfigWriter count(nullptr, 0);
    const std::string big(100, 'b');
    count.WriteStdString(big).WriteDWORD(7);
    Bytes buffer(count.GetCapacity());
    CConfigWriter(buffer.data(), DWORD(buffer.size())).WriteStdString(big).WriteDWORD(7);

    CConfigReader r(buffer.data(), DWORD(buffer.size()));
    std::string target = "previous";
    {
        // The limit lets small requests through but refuses the one for the 100 characters.
        ArmedProbe refuseLarge(50);
        r.ReadStdString(target);
    }
    // A refused allocation keeps the old text, unlike a length past the end, which empties the
    // target. The position still moves on by 4 + 100 bytes.
    EXPECT_EQ("previous", target);
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(r.OutOfMemory());
    // The next element is read from its own place, not from the text's bytes.
    EXPECT_EQ(104u, r.GetPosition());
    EXPECT_EQ(7u, r.ReadDWORD());
}

TEST(CConfigStream, NullBufferWithCapacity) {
    // A null buffer has nothing to read, so the capacity passed with it is ignored.
    CConfigReader r(nullptr, 100);
    EXPECT_EQ(0u, r.GetCapacity());
    EXPECT_EQ(0u, r.ReadDWORD());
    EXPECT_EQ(0, r.ReadByte());
    EXPECT_STREQ("", r.ReadString());
    BYTE b = 3;
    EXPECT_EQ(0u, r.Read(&b, 1));
    EXPECT_EQ(3, b);
    EXPECT_EQ(0u, r.GetPosition());

    // For a writer a null buffer means counting: the capacity grows to 5 + 4 + 2 = 11 while the
    // position stays at 0.
    CConfigWriter w(nullptr, 100);
    EXPECT_EQ(5u, w.Write("abcde", 5));
    w.WriteString("ab");
    EXPECT_EQ(11u, w.GetCapacity());
    EXPECT_EQ(0u, w.GetPosition());
}

// Pages that fault on any access stand before and after the buffer under test.
class GuardedBuffer {
public:
    GuardedBuffer() {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        // All three pages start out inaccessible and only the middle one is opened. A failed
        // allocation leaves the base null, so Valid must be checked before a buffer is placed.
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, 3 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
        DWORD old = 0;
        if (m_base) VirtualProtect(m_base + m_page, m_page, PAGE_READWRITE, &old);
    }
    ~GuardedBuffer() {
        if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
    }
    bool Valid() const { return m_base != nullptr; }
    DWORD Page() const { return m_page; }
    // cb bytes against the start or against the end of the readable page.
    BYTE* Place(DWORD cb, bool atEnd) { return m_base + m_page + (atEnd ? m_page - cb : 0); }

private:
    DWORD m_page = 0;
    BYTE* m_base = nullptr;
};

// Little-endian lengths that are small, near the remaining bytes, or hostile.
void FillRandom(BYTE* p, DWORD cb, std::mt19937& rng) {
    for (DWORD i = 0; i < cb; ++i) p[i] = BYTE(rng());
    // The steps are 1 to 8 bytes, so a planted length can overlap the one before it.
    for (DWORD i = 0; i + 4 <= cb; i += 1 + rng() % 8) {
        // With cb 10 and i 2, four bytes follow the length. The three computed entries are then 4,
        // which just fits, 5, which is one too many, and 8.
        const DWORD lengths[] = {0, 1, 3, cb - i - 4, cb - i - 3, cb - i, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC, DWORD(rng())};
        DWORD n = lengths[rng() % 10];
        std::memcpy(p + i, &n, 4);
    }
}

TEST(CConfigReader, RandomBuffersDecodeWithoutAFault) {
    GuardedBuffer guard;
    ASSERT_TRUE(guard.Valid());
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Every 50th round is empty, the other multiples of 7 reach up to one byte less than a
        // page, and the rest stay below 64 bytes.
        const DWORD cb = round % 50 == 0 ? 0 : rng() % (round % 7 == 0 ? guard.Page() : 64);
        // Even rounds end at the inaccessible page behind, so reading one byte too far faults; odd
        // rounds start right after the one in front.
        BYTE* data = guard.Place(cb, round % 2 == 0);
        FillRandom(data, cb, rng);
        CConfigReader r(data, cb);
        ArmedProbe probe;
        for (int step = 0; step < 40; ++step) {
            const DWORD before = r.GetPosition();
            const DWORD remaining = cb - before;
            DWORD consumed = 0;
            switch (rng() % 6) {
                case 0: {
                    DWORD v = r.ReadDWORD();
                    consumed = r.GetPosition() - before;
                    EXPECT_EQ(remaining >= 4 ? 4u : 0u, consumed);
                    if (!consumed) {
                        EXPECT_EQ(0u, v);
                    }
                    break;
                }
                case 1: {
                    int v = r.ReadInt();
                    consumed = r.GetPosition() - before;
                    EXPECT_EQ(remaining >= 4 ? 4u : 0u, consumed);
                    if (!consumed) {
                        EXPECT_EQ(0, v);
                    }
                    break;
                }
                case 2:
                    r.ReadByte();
                    EXPECT_EQ(remaining >= 1 ? 1u : 0u, r.GetPosition() - before);
                    break;
                // Two of the six choices read a string, since strings carry the lengths that were
                // planted.
                case 3:
                case 4: {
                    std::string s;
                    size_t length = 0;
                    if (rng() % 2) {
                        r.ReadStdString(s);
                        length = s.size();
                    } else {
                        const char* psz = r.ReadString();
                        ASSERT_NE(nullptr, psz);
                        length = std::strlen(psz);
                    }
                    consumed = r.GetPosition() - before;
                    if (remaining < 4)
                        EXPECT_EQ(0u, consumed);
                    else
                        EXPECT_GE(consumed, 4u);
                    // Not an equality, because strlen stops at a zero byte inside the text and a
                    // refused text consumes only its length. If nothing was consumed, the result
                    // must be empty.
                    EXPECT_LE(length + (consumed ? 4 : 0), consumed);
                    break;
                }
                default: {
                    BYTE sink[16];
                    // At most 16, the size of the sink.
                    DWORD n = rng() % 17;
                    DWORD got = r.Read(sink, n);
                    EXPECT_EQ(n <= remaining ? n : 0u, got);
                    EXPECT_EQ(got, r.GetPosition() - before);
                }
            }
            // Past cb, the unsigned subtraction for the remaining bytes would wrap in the next
            // step.
            ASSERT_LE(r.GetPosition(), cb);
        }
        // Nothing larger than the buffer's own text is ever allocated.
        ASSERT_LE(g_probe.largest, size_t(cb) + 1) << "round " << round;
    }
}

}  // namespace
