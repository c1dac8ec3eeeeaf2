/*
 * Pins down the archive's byte format by storing into a byte vector, comparing that with literal
 * bytes, and loading the same bytes back. Plain numbers come first, then objects, whose tags refer
 * to classes and earlier objects by index, then input that must end in CArchiveException. CPoint2
 * is the serializable sample, while CNotCreatable has run-time class information but cannot be
 * created from its name. The last test looks classes up by name and creates objects from them.
 */
#include "framework/Archive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CPoint2 : public CObject {
    DECLARE_SERIAL(CPoint2)
public:
    DWORD x = 0;
    WORD y = 0;
    // One method serves both directions, so loading must read in the order of storing: x takes
    // four bytes, then y two.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << x << y;
        else
            ar >> x >> y;
    }
};
// The 3 is the schema. It goes into the class tag as 03 00, and a tag with another number, such as
// the 1 tried below, is refused on loading.
IMPLEMENT_SERIAL(CPoint2, CObject, 3)

}  // namespace

class CNotCreatable : public CObject {
    DECLARE_DYNAMIC(CNotCreatable)
};
IMPLEMENT_DYNAMIC(CNotCreatable, CObject)

namespace {

using Bytes = std::vector<BYTE>;

}  // namespace

TEST(CArchive, NumbersAreLittleEndian) {
    Bytes buf;
    CArchive ar(buf, CArchive::store);
    ar << BYTE(0x12) << WORD(0x3456) << DWORD(0x789ABCDE) << LONG(-2);
    EXPECT_EQ((Bytes{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF}), buf);

    CArchive in(buf, CArchive::load);
    BYTE b;
    WORD w;
    DWORD d;
    LONG l;
    in >> b >> w >> d >> l;
    EXPECT_EQ(0x12, b);
    EXPECT_EQ(0x3456, w);
    EXPECT_EQ(0x789ABCDEu, d);
    EXPECT_EQ(-2, l);
    // All eleven bytes are used up by now, so one more read has to throw rather than return a
    // made-up value.
    EXPECT_THROW(in >> b, CArchiveException);
}

TEST(CArchive, ObjectsCarryTheClassTag) {
    CPoint2 a, b;
    a.x = 1;
    a.y = 2;
    b.x = 3;
    b.y = 4;
    Bytes buf;
    CArchive ar(buf, CArchive::store);
    // Classes and objects share one run of indexes: the class gets 1, a gets 2, b gets 3. A class
    // met again is written as its index with the high bit set, 0x8001, an object met again as the
    // bare index, 0x0002.
    ar << &a << &b << &a << static_cast<CObject*>(nullptr);
    Bytes expected = {0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'P', 'o', 'i', 'n', 't', '2',
                      0x01, 0x00, 0x00, 0x00, 0x02, 0x00,   // a: class index 1, object index 2
                      0x01, 0x80, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00,  // b: class 1 again, object 3
                      0x02, 0x00,                                      // a again, by reference
                      0x00, 0x00};                                     // null
    EXPECT_EQ(expected, buf);

    CArchive in(buf, CArchive::load);
    std::unique_ptr<CObject> a2(in.ReadObject(RUNTIME_CLASS(CPoint2)));
    std::unique_ptr<CObject> b2(in.ReadObject());
    // Stays a plain pointer because a2 already owns this object; a second unique_ptr would delete
    // it twice.
    CObject* again = in.ReadObject();
    EXPECT_EQ(nullptr, in.ReadObject());
    ASSERT_TRUE(a2->IsKindOf(RUNTIME_CLASS(CPoint2)));
    EXPECT_EQ(a2.get(), again);
    EXPECT_EQ(1u, static_cast<CPoint2*>(a2.get())->x);
    EXPECT_EQ(4, static_cast<CPoint2*>(b2.get())->y);
}

TEST(CArchive, RejectsUnknownClassesSchemasAndBadTags) {
    auto load = [](Bytes buf) {
        CArchive in(buf, CArchive::load);
        delete in.ReadObject();
    };
    // After 0xFFFF come the schema, the name's length and the name: here 1, 3 and a name that no
    // class has.
    EXPECT_THROW(load({0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, 'C', 'X', 'Y'}), CArchiveException);
    EXPECT_THROW(load({0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C', 'P', 'o', 'i', 'n', 't', '2'}), CArchiveException);
    // 0x8005 refers to class index 5, and the 0x0001 of the next case to object index 1, but
    // nothing has been loaded that could have these indexes.
    EXPECT_THROW(load({0x05, 0x80}), CArchiveException);
    EXPECT_THROW(load({0x01, 0x00}), CArchiveException);
    EXPECT_THROW(load({0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0x00, 'C', 'N', 'o', 't', 'C', 'r', 'e', 'a', 't', 'a', 'b', 'l', 'e'}),
                 CArchiveException);
    // The length promises seven letters and three follow, so the input ends inside the name.
    EXPECT_THROW(load({0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'P', 'o'}), CArchiveException);
}

TEST(CRuntimeClass, ClassListAndCreationByName) {
    const CRuntimeClass* p = CRuntimeClass::FromName("CPoint2");
    ASSERT_EQ(RUNTIME_CLASS(CPoint2), p);
    EXPECT_EQ(3u, p->m_wSchema);
    EXPECT_EQ(int(sizeof(CPoint2)), p->m_nObjectSize);
    EXPECT_TRUE(p->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("CPoint2"));
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(p, o->GetRuntimeClass());
    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject("CNotCreatable"));
    EXPECT_EQ(nullptr, CRuntimeClass::FromName("CNowhere"));
}
