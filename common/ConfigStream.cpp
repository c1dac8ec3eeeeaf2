#include "common/ConfigStream.h"

#include <cstring>

namespace {

void PutDWORD(BYTE (&bytes)[4], DWORD dwValue) {
    for (int i = 0; i < 4; ++i) bytes[i] = BYTE(dwValue >> (8 * i));
}

DWORD GetDWORD(const BYTE (&bytes)[4]) {
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

}  // namespace

CConfigBuffer::CConfigBuffer(BYTE* pData, DWORD cbCapacity) : m_pData(pData), m_cbCapacity(pData ? cbCapacity : 0) {}

CConfigWriter::CConfigWriter(void* pData, DWORD cbCapacity) : CConfigBuffer(static_cast<BYTE*>(pData), cbCapacity) {}

CConfigWriter::CConfigWriter(std::vector<BYTE>& out, DWORD cbCapacity) : CConfigBuffer(nullptr, 0), m_pOut(&out) {
    out.clear();
    m_cbCapacity = cbCapacity;
}

DWORD CConfigWriter::Write(const void* pSource, DWORD n) {
    if (m_pOut) {
        if (n > m_cbCapacity - m_nPosition) return 0;
        const BYTE* p = static_cast<const BYTE*>(pSource);
        m_pOut->insert(m_pOut->end(), p, p + n);
        m_nPosition += n;
        return n;
    }
    if (!m_pData) {
        m_cbCapacity += n;
        return n;
    }
    if (!Fits(n)) return 0;
    if (n) std::memcpy(m_pData + m_nPosition, pSource, n);
    m_nPosition += n;
    return n;
}

CConfigWriter& CConfigWriter::WriteDWORD(DWORD dwValue) {
    BYTE bytes[4];
    PutDWORD(bytes, dwValue);
    Write(bytes, sizeof(bytes));
    return *this;
}

CConfigWriter& CConfigWriter::WriteByte(BYTE byValue) {
    Write(&byValue, 1);
    return *this;
}

CConfigWriter& CConfigWriter::WriteString(const char* pszText) {
    DWORD n = pszText ? DWORD(std::strlen(pszText)) : 0;
    WriteDWORD(n);
    Write(pszText, n);
    return *this;
}

CConfigWriter& CConfigWriter::WriteStdString(const std::string& str) {
    WriteDWORD(DWORD(str.size()));
    Write(str.data(), DWORD(str.size()));
    return *this;
}

// The reader never writes through the pointer; the base holds one pointer for both roles.
CConfigReader::CConfigReader(const void* pData, DWORD cbCapacity)
    : CConfigBuffer(static_cast<BYTE*>(const_cast<void*>(pData)), cbCapacity) {}

DWORD CConfigReader::Read(void* pDestination, DWORD n) {
    if (!Fits(n)) {
        m_bFailed = true;
        return 0;
    }
    if (n) std::memcpy(pDestination, m_pData + m_nPosition, n);
    m_nPosition += n;
    return n;
}

CConfigReader& CConfigReader::ReadDWORDTo(DWORD* pdwValue) {
    BYTE bytes[4];
    if (Read(bytes, sizeof(bytes))) *pdwValue = GetDWORD(bytes);
    return *this;
}

CConfigReader& CConfigReader::ReadByteTo(BYTE* pbyValue) {
    Read(pbyValue, 1);
    return *this;
}

DWORD CConfigReader::ReadDWORD() {
    m_dwLastDWORD = 0;
    ReadDWORDTo(&m_dwLastDWORD);
    return m_dwLastDWORD;
}

int CConfigReader::ReadInt() {
    DWORD dwValue = 0;
    ReadDWORDTo(&dwValue);
    m_nLastInt = int(dwValue);
    return m_nLastInt;
}

BYTE CConfigReader::ReadByte() {
    m_byLastByte = 0;
    ReadByteTo(&m_byLastByte);
    return m_byLastByte;
}

CConfigReader& CConfigReader::ReadStdString(std::string& target) {
    DWORD n = 0;
    ReadDWORDTo(&n);
    // The length comes from outside: nothing is allocated before its bytes are known present.
    if (!Fits(n)) {
        m_bFailed = true;
        target.clear();
        return *this;
    }
    try {
        const char* pText = reinterpret_cast<const char*>(m_pData + m_nPosition);
        const void* pZero = std::memchr(pText, 0, n);
        std::string text(pText, pZero ? static_cast<const char*>(pZero) - pText : n);
        target.swap(text);
    } catch (...) {
        // Out of memory: the target keeps its value. The next element is still read from its
        // own place, never from the text's bytes.
        m_bFailed = true;
        m_bOutOfMemory = true;
    }
    m_nPosition += n;
    return *this;
}

bool CConfigReader::RowsFit(DWORD count, DWORD cbMinRow) {
    DWORD rest = m_cbCapacity - m_nPosition;
    if (cbMinRow && count > rest / cbMinRow) m_bFailed = true;
    return !m_bFailed;
}

const char* CConfigReader::ReadString() {
    m_strScratch.clear();
    ReadStdString(m_strScratch);
    return m_strScratch.c_str();
}
