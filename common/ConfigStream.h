// The configuration byte stream: CConfigBuffer and its writing and reading roles,
// CConfigWriter and CConfigReader, over one fixed buffer that the caller owns.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Elements follow each other with nothing between them: 32-bit values little-endian,
// single bytes, strings as a 4-byte length and their bytes without a terminator, and
// raw blocks as they stand. One stream object is used for one direction only.
class CConfigBuffer {
public:
    CConfigBuffer(const CConfigBuffer&) = delete;
    CConfigBuffer& operator=(const CConfigBuffer&) = delete;
    ~CConfigBuffer() = default;

    // Bytes available; in a writer's sizing pass, the bytes counted so far.
    DWORD GetCapacity() const { return m_cbCapacity; }
    // Offset of the next byte to write or read.
    DWORD GetPosition() const { return m_nPosition; }

protected:
    // A null buffer has capacity 0 whatever is passed: a writer over it only counts.
    CConfigBuffer(BYTE* pData, DWORD cbCapacity);

    // Compares n with what remains, never position + n, so no length can wrap.
    bool Fits(DWORD n) const { return m_pData && n <= m_cbCapacity - m_nPosition; }

    BYTE* m_pData;
    DWORD m_cbCapacity;
    DWORD m_nPosition = 0;
    DWORD m_dwLastDWORD = 0;
    int m_nLastInt = 0;
    BYTE m_byLastByte = 0;
    std::string m_strScratch;
};

// Each element or string part that does not fit whole is dropped; later ones that fit
// are still written. Size with a writer over a null buffer first.
class CConfigWriter : public CConfigBuffer {
public:
    CConfigWriter(void* pData, DWORD cbCapacity);
    // A real pass of that capacity into the vector, which grows by what is written: the bytes
    // are those a buffer of cbCapacity would hold, without allocating the whole capacity.
    CConfigWriter(std::vector<BYTE>& out, DWORD cbCapacity);

    // n, or 0 when the n bytes do not fit (nothing is written then).
    DWORD Write(const void* pSource, DWORD n);
    CConfigWriter& WriteDWORD(DWORD dwValue);
    CConfigWriter& WriteByte(BYTE byValue);
    // A NULL text is written as the empty string.
    CConfigWriter& WriteString(const char* pszText);
    CConfigWriter& WriteStdString(const std::string& str);

private:
    std::vector<BYTE>* m_pOut = nullptr;
};

// Never reads outside its buffer: past the end, numbers read as 0 and strings as "". Every
// such read marks the reader failed, so that a caller can refuse a blob that was cut short.
class CConfigReader : public CConfigBuffer {
public:
    CConfigReader(const void* pData, DWORD cbCapacity);

    // A read ran past the end, a string did not fit, rows were claimed that cannot be there,
    // or memory ran out for a string.
    bool Failed() const { return m_bFailed; }
    // Of these, memory ran out for a string.
    bool OutOfMemory() const { return m_bOutOfMemory; }
    // Whether count rows of at least cbMinRow bytes each can be in the rest; marks the
    // reader failed when not.
    bool RowsFit(DWORD count, DWORD cbMinRow);

    // n, or 0 when fewer than n bytes remain (nothing is read then).
    DWORD Read(void* pDestination, DWORD n);
    // A failed read leaves the variable unchanged.
    CConfigReader& ReadDWORDTo(DWORD* pdwValue);
    CConfigReader& ReadByteTo(BYTE* pbyValue);
    DWORD ReadDWORD();
    int ReadInt();
    BYTE ReadByte();
    // A string whose text does not fit arrives empty, and the next element is read from
    // just after its length; a zero byte cuts it. When memory runs out the target keeps
    // its previous value and the reader goes on after the text.
    CConfigReader& ReadStdString(std::string& target);
    // Never NULL; valid until the next ReadString or the reader's end.
    const char* ReadString();

private:
    bool m_bFailed = false;
    bool m_bOutOfMemory = false;
};
