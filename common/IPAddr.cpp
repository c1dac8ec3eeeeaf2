#include "common/IPAddr.h"

// Registered with the class list when the module loads.
IMPLEMENT_SERIAL(CIPAddr, CObject, 1)
IMPLEMENT_SERIAL(CIPEndpoint, CObject, 1)
IMPLEMENT_SERIAL(CIPSubNet, CObject, 1)

void CIPAddr::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_dwAddress;
    else
        ar >> m_dwAddress;
}

// Members go through their own Serialize, so no class tag stands before them.
void CIPEndpoint::Serialize(CArchive& ar) {
    m_address.Serialize(ar);
    if (ar.IsStoring())
        ar << m_wPort;
    else
        ar >> m_wPort;
}

void CIPSubNet::Serialize(CArchive& ar) {
    m_address.Serialize(ar);
    m_mask.Serialize(ar);
}
