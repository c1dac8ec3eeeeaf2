#include "framework/Archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kMaxIndex = 0x7FFE;
}  // namespace

CArchive::CArchive(std::vector<BYTE>& buffer, Mode mode) : m_buffer(buffer), m_mode(mode) {}

size_t CArchive::Find(const void* p) const {
    auto it = std::find_if(m_map.begin() + 1, m_map.end(), [p](const MapEntry& e) { return e.p == p; });
    return size_t(it - m_map.begin());
}

void CArchive::Write(const void* pData, UINT nBytes) {
    const BYTE* p = static_cast<const BYTE*>(pData);
    m_buffer.insert(m_buffer.end(), p, p + nBytes);
}

void CArchive::Read(void* pData, UINT nBytes) {
    if (nBytes > m_buffer.size() - m_nPosition) throw CArchiveException("archive: end of data");
    std::memcpy(pData, m_buffer.data() + m_nPosition, nBytes);
    m_nPosition += nBytes;
}

void CArchive::WriteObject(const CObject* pObject) {
    if (!pObject) {
        *this << kNullTag;
        return;
    }
    if (size_t i = Find(pObject); i < m_map.size()) {
        *this << WORD(i);
        return;
    }
    if (m_map.size() + 2 > kMaxIndex) throw CArchiveException("archive: too many objects");
    const CRuntimeClass* pClass = pObject->GetRuntimeClass();
    if (size_t i = Find(pClass); i < m_map.size()) {
        *this << WORD(kClassTag | i);
    } else {
        WORD nameLength = WORD(std::strlen(pClass->m_lpszClassName));
        *this << kNewClassTag << WORD(pClass->m_wSchema) << nameLength;
        Write(pClass->m_lpszClassName, nameLength);
        m_map.push_back({pClass, true});
    }
    m_map.push_back({pObject, false});
    const_cast<CObject*>(pObject)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass() {
    WORD schema = 0, nameLength = 0;
    *this >> schema >> nameLength;
    std::string name(nameLength, '\0');
    Read(name.data(), nameLength);
    const CRuntimeClass* pClass = CRuntimeClass::FromName(name.c_str());
    if (!pClass || !pClass->m_pfnCreateObject) throw CArchiveException("archive: unknown class " + name);
    if (pClass->m_wSchema != schema) throw CArchiveException("archive: bad schema for " + name);
    m_map.push_back({pClass, true});
    return pClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pExpected) {
    WORD tag = 0;
    *this >> tag;
    if (tag == kNullTag) return nullptr;
    if (!(tag & kClassTag)) {  // a reference to an object loaded before
        if (tag >= m_map.size() || m_map[tag].isClass) throw CArchiveException("archive: bad object reference");
        return static_cast<CObject*>(const_cast<void*>(m_map[tag].p));
    }
    const CRuntimeClass* pClass = nullptr;
    if (tag == kNewClassTag) {
        pClass = ReadClass();
    } else {
        WORD index = tag & ~kClassTag;
        if (index >= m_map.size() || !m_map[index].isClass) throw CArchiveException("archive: bad class index");
        pClass = static_cast<const CRuntimeClass*>(m_map[index].p);
    }
    if (pExpected && !pClass->IsDerivedFrom(pExpected)) throw CArchiveException("archive: unexpected class");
    std::unique_ptr<CObject> object(pClass->CreateObject());
    m_map.push_back({object.get(), false});
    object->Serialize(*this);
    return object.release();
}
