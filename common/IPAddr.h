// IPv4 value classes, serialisable and creatable by class name: CIPAddr (an address),
// CIPEndpoint (an address and a port) and CIPSubNet (a network address and its mask).
#pragma once

#include <windows.h>

#include "framework/Archive.h"
#include "framework/Object.h"

// Archive form: the 4 address bytes, little-endian.
class CIPAddr : public CObject {
    DECLARE_SERIAL(CIPAddr)
public:
    CIPAddr() = default;
    explicit CIPAddr(DWORD dwAddress) : m_dwAddress(dwAddress) {}
    void Serialize(CArchive& ar) override;

    DWORD m_dwAddress = 0;
};

// Archive form: the address as CIPAddr writes it, then the 2 port bytes.
class CIPEndpoint : public CObject {
    DECLARE_SERIAL(CIPEndpoint)
public:
    CIPEndpoint() = default;
    CIPEndpoint(const CIPAddr& address, WORD wPort) : m_address(address), m_wPort(wPort) {}
    void Serialize(CArchive& ar) override;

    CIPAddr m_address;
    WORD m_wPort = 0;
};

// Archive form: the network address, then the mask, each as CIPAddr writes it.
class CIPSubNet : public CObject {
    DECLARE_SERIAL(CIPSubNet)
public:
    CIPSubNet() = default;
    CIPSubNet(const CIPAddr& address, const CIPAddr& mask) : m_address(address), m_mask(mask) {}
    void Serialize(CArchive& ar) override;

    CIPAddr m_address;
    CIPAddr m_mask;
};
