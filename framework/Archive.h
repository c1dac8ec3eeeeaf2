// CArchive: stores numbers and objects little-endian into a byte buffer and loads them back.
#pragma once

#include "framework/Object.h"

#include <stdexcept>
#include <vector>

// Thrown by a loading archive that meets the end of its data, an unknown class or a bad tag.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchive {
public:
    enum Mode { store, load };

    // The buffer belongs to the caller: a storing archive appends to it, a loading one reads it.
    CArchive(std::vector<BYTE>& buffer, Mode mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    void Write(const void* pData, UINT nBytes);
    void Read(void* pData, UINT nBytes);  // throws CArchiveException when fewer bytes remain

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONG v) { return Put(v); }
    CArchive& operator<<(int v) { return Put(v); }
    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONG& v) { return Get(v); }
    CArchive& operator>>(int& v) { return Get(v); }

    // Whole objects with their class tag. A class new to this archive is written as
    // 0xFFFF, the schema (16 bits), the name's length (16 bits) and its characters; a
    // class written before as 0x8000 | its index; an object written before as its index;
    // a null object as 0. Classes and objects share one index counter from 1.
    void WriteObject(const CObject* pObject);
    // Creates the object by its class name; throws when the class is unknown, not
    // creatable, of another schema, or not derived from pExpected (when given).
    CObject* ReadObject(const CRuntimeClass* pExpected = nullptr);

    CArchive& operator<<(const CObject* pObject) {
        WriteObject(pObject);
        return *this;
    }
    CArchive& operator>>(CObject*& pObject) {
        pObject = ReadObject();
        return *this;
    }

private:
    template <typename T>
    CArchive& Put(T v) {
        BYTE bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = BYTE(DWORD(v) >> (8 * i));
        Write(bytes, sizeof(T));
        return *this;
    }
    template <typename T>
    CArchive& Get(T& v) {
        BYTE bytes[sizeof(T)];
        Read(bytes, sizeof(T));
        DWORD value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= DWORD(bytes[i]) << (8 * i);
        v = T(value);
        return *this;
    }
    const CRuntimeClass* ReadClass();

    std::vector<BYTE>& m_buffer;
    Mode m_mode;
    size_t m_nPosition = 0;
    struct MapEntry {
        const void* p;
        bool isClass;
    };
    size_t Find(const void* p) const;
    // Index 0 is the null reference; entries are classes or objects in the order met.
    std::vector<MapEntry> m_map{{nullptr, false}};
};
