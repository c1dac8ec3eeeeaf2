#include "framework/Object.h"

#include <cstring>

namespace {
// Head of the class list. Registrars run during static initialisation, which is
// single-threaded, so the list needs no lock.
CRuntimeClass* g_pFirstClass = nullptr;
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

CClassRegistrar::CClassRegistrar(CRuntimeClass* pClass) {
    pClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = pClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass) return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* pszClassName) {
    if (!pszClassName) return nullptr;
    for (const CRuntimeClass* p = g_pFirstClass; p; p = p->m_pNextClass)
        if (std::strcmp(p->m_lpszClassName, pszClassName) == 0) return p;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* pszClassName) {
    const CRuntimeClass* p = FromName(pszClassName);
    return p ? p->CreateObject() : nullptr;
}
