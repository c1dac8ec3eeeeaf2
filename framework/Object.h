// CObject and CRuntimeClass: the object base with run-time class information,
// creation by class name and the module's class list.
#pragma once

#include <windows.h>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();  // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;  // the class list, linked at module load

    CObject* CreateObject() const;  // null when the class is not creatable
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    static const CRuntimeClass* FromName(const char* pszClassName);  // null when unknown
    static CObject* CreateObject(const char* pszClassName);
};

// Enters a class into the class list; one static instance per serialisable class.
struct CClassRegistrar {
    explicit CClassRegistrar(CRuntimeClass* pClass);
};

// Virtual slots in order: the run-time class query, the destructor, Serialize.
class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)            \
public:                                        \
    static CRuntimeClass class##class_name;    \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNAMIC(class_name)    \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, pfnNew)                                   \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), schema, pfnNew, \
                                                   RUNTIME_CLASS(base_name), nullptr};              \
    static CClassRegistrar g_register##class_name(&class_name::class##class_name);                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_name) IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)              \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject)
