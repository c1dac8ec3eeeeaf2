/*
 * Checks how the three IP classes are stored in an archive and how they are found and created by
 * name at run time. Store and Load call Serialize directly and so handle the bare members; the
 * last test goes through the archive's object operations, which put a class tag in front.
 */
#include "common/IPAddr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The most significant byte is the first part of the address: C0, A8, 00, 01 is 192.168.0.1.
const DWORD k192_168_0_1 = 0xC0A80001;

template <typename T>
Bytes Store(T& object) {
    Bytes buffer;
    CArchive ar(buffer, CArchive::store);
    object.Serialize(ar);
    return buffer;
}

// The object starts from its default constructor, so the values checked afterwards come from the
// bytes alone.
template <typename T>
T Load(Bytes buffer) {
    T object;
    CArchive ar(buffer, CArchive::load);
    object.Serialize(ar);
    return object;
}

TEST(CIPAddr, ArchiveForm) {
    CIPAddr address(k192_168_0_1);
    // The number is stored little-endian, so the address appears in reverse: 1, 0, 168, 192.
    EXPECT_EQ((Bytes{0x01, 0x00, 0xA8, 0xC0}), Store(address));
    EXPECT_EQ(k192_168_0_1, Load<CIPAddr>(Store(address)).m_dwAddress);
}

TEST(CIPEndpoint, ArchiveForm) {
    CIPEndpoint endpoint(CIPAddr(k192_168_0_1), 8080);
    const Bytes bytes = Store(endpoint);
    // The port follows the address in two bytes: 8080 is 0x1F90, stored as 90 1F.
    EXPECT_EQ((Bytes{0x01, 0x00, 0xA8, 0xC0, 0x90, 0x1F}), bytes);
    CIPEndpoint loaded = Load<CIPEndpoint>(bytes);
    EXPECT_EQ(k192_168_0_1, loaded.m_address.m_dwAddress);
    EXPECT_EQ(8080, loaded.m_wPort);
}

TEST(CIPSubNet, ArchiveFormAddressFirst) {
    CIPSubNet subnet(CIPAddr(0x0A000000), CIPAddr(0xFFFFFF00));
    const Bytes bytes = Store(subnet);
    // Address and mask have the same size, so swapping them would still load; only the byte order
    // of the form shows which comes first.
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x0A, 0x00, 0xFF, 0xFF, 0xFF}), bytes);
    CIPSubNet loaded = Load<CIPSubNet>(bytes);
    EXPECT_EQ(0x0A000000u, loaded.m_address.m_dwAddress);
    EXPECT_EQ(0xFFFFFF00u, loaded.m_mask.m_dwAddress);
}

TEST(CIPEndpoint, TruncatedArchiveFailsToLoad) {
    // The address is complete but the port has only one of its two bytes, so loading must throw
    // instead of leaving a half-read port.
    Bytes five = {0x01, 0x00, 0xA8, 0xC0, 0x90};
    CIPEndpoint endpoint;
    CArchive ar(five, CArchive::load);
    EXPECT_THROW(endpoint.Serialize(ar), CArchiveException);
}

TEST(IPClasses, RegisteredAndCreatableByName) {
    struct Case {
        const char* name;
        const CRuntimeClass* pClass;
        int size;
    } cases[] = {
        {"CIPAddr", RUNTIME_CLASS(CIPAddr), int(sizeof(CIPAddr))},
        {"CIPEndpoint", RUNTIME_CLASS(CIPEndpoint), int(sizeof(CIPEndpoint))},
        {"CIPSubNet", RUNTIME_CLASS(CIPSubNet), int(sizeof(CIPSubNet))},
    };
    for (const Case& c : cases) {
        const CRuntimeClass* pFound = CRuntimeClass::FromName(c.name);
        // The lookup must return the very same class object, since run-time class checks compare
        // addresses.
        ASSERT_EQ(c.pClass, pFound) << c.name;
        EXPECT_STREQ(c.name, pFound->m_lpszClassName);
        EXPECT_EQ(c.size, pFound->m_nObjectSize);
        EXPECT_EQ(1u, pFound->m_wSchema);
        EXPECT_EQ(RUNTIME_CLASS(CObject), pFound->m_pBaseClass);

        // The new object belongs to the caller and is deleted through the base class.
        std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(c.name));
        ASSERT_NE(nullptr, object) << c.name;
        EXPECT_EQ(c.pClass, object->GetRuntimeClass());
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
    }
    std::unique_ptr<CObject> addr(CRuntimeClass::CreateObject("CIPAddr"));
    // Objects created by name go through the default constructor, which must leave the members at
    // zero.
    EXPECT_EQ(0u, static_cast<CIPAddr*>(addr.get())->m_dwAddress);
    std::unique_ptr<CObject> endpoint(CRuntimeClass::CreateObject("CIPEndpoint"));
    EXPECT_EQ(0u, static_cast<CIPEndpoint*>(endpoint.get())->m_address.m_dwAddress);
    EXPECT_EQ(0, static_cast<CIPEndpoint*>(endpoint.get())->m_wPort);
    std::unique_ptr<CObject> subnet(CRuntimeClass::CreateObject("CIPSubNet"));
    EXPECT_EQ(0u, static_cast<CIPSubNet*>(subnet.get())->m_address.m_dwAddress);
    EXPECT_EQ(0u, static_cast<CIPSubNet*>(subnet.get())->m_mask.m_dwAddress);
}

// Through the archive's object operations the class tag stands before the members.
TEST(IPClasses, ObjectRoundTripWithClassTag) {
    CIPEndpoint endpoint(CIPAddr(k192_168_0_1), 8080);
    CIPSubNet subnet(CIPAddr(0xC0A80000), CIPAddr(0xFFFF0000));
    Bytes buffer;
    {
        CArchive ar(buffer, CArchive::store);
        ar << &endpoint << &subnet;
    }
    // FF FF announces a new class, 01 00 is its schema and 0B 00 the length 11 of the name that
    // follows. Then come the six bytes of the bare form.
    const Bytes head = {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, 'C', 'I', 'P', 'E', 'n', 'd', 'p', 'o', 'i', 'n', 't',
                        0x01, 0x00, 0xA8, 0xC0, 0x90, 0x1F};
    ASSERT_GE(buffer.size(), head.size());
    // Only the first object is compared byte by byte; the second is checked by reading it back.
    EXPECT_EQ(head, Bytes(buffer.begin(), buffer.begin() + head.size()));

    CArchive in(buffer, CArchive::load);
    // Objects must be read in the order they were stored, and each one returned belongs to the
    // caller.
    std::unique_ptr<CObject> first(in.ReadObject(RUNTIME_CLASS(CIPEndpoint)));
    std::unique_ptr<CObject> second(in.ReadObject(RUNTIME_CLASS(CIPSubNet)));
    auto* pEndpoint = static_cast<CIPEndpoint*>(first.get());
    auto* pSubnet = static_cast<CIPSubNet*>(second.get());
    EXPECT_EQ(k192_168_0_1, pEndpoint->m_address.m_dwAddress);
    EXPECT_EQ(8080, pEndpoint->m_wPort);
    EXPECT_EQ(0xC0A80000u, pSubnet->m_address.m_dwAddress);
    EXPECT_EQ(0xFFFF0000u, pSubnet->m_mask.m_dwAddress);
}

}  // namespace
