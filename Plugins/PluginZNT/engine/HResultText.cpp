#include "Plugins/PluginZNT/PluginZNTInterface.h"

namespace {

struct HResultEntry {
    DWORD dwCode;
    const char* pszText;
};

const HResultEntry kHResultTexts[] = {
    {0x00000000, "Success"},
    {0x00000001, "Failure"},
    {0x8000000A, "The data necessary to complete this operation is not yet available."},
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x80004006, "Thread local storage failure"},
    {0x80004007, "Get shared memory allocator failure"},
    {0x80004008, "Get memory allocator failure"},
    {0x80004009, "Unable to initialize class cache"},
    {0x8000400A, "Unable to initialize RPC services"},
    {0x8000400B, "Cannot set thread local storage channel control"},
    {0x8000400C, "Could not allocate thread local storage channel control"},
    {0x8000400D, "The user supplied memory allocator is unacceptable"},
    {0x8000400E, "The OLE service mutex already exists"},
    {0x8000400F, "The OLE service file mapping already exists"},
    {0x80004010, "Unable to map view of file for OLE service"},
    {0x80004011, "Failure attempting to launch OLE service"},
    {0x80004012, "There was an attempt to call CoInitialize a second time while single threaded"},
    {0x80004013, "A Remote activation was necessary but was not allowed"},
    {0x80004014, "A Remote activation was necessary but the server name provided was invalid"},
    {0x80004015, "The class is configured to run as a security id different from the caller"},
    {0x80004016, "Use of Ole1 services requiring DDE windows is disabled"},
    {0x80004017, "A RunAs specification must be <domain name>\\<user name> or simply <user name>"},
    {0x80004018, "The server process could not be started.  The pathname may be incorrect."},
    {0x80004019,
     "The server process could not be started as the configured identity.  The pathname may be incorrect or "
     "unavailable."},
    {0x8000401A,
     "The server process could not be started because the configured identity is incorrect.  Check the username "
     "and password."},
    {0x8000401B, "The client is not allowed to launch this server."},
    {0x8000401C, "The service providing this server could not be started."},
    {0x8000401D, "This computer was unable to communicate with the computer providing the server."},
    {0x8000401E, "The server did not respond after being launched."},
    {0x8000401F, "The registration information (CLSID) for this server is inconsistent or incomplete."},
    {0x80004020, "The registration information (IID) for this interface is inconsistent or incomplete."},
    {0x80004021, "The operation attempted is not supported."},
    {0x80004022, "A dll must be loaded."},
    {0x80004023, "A Microsoft Software Installer error was encountered."},
    {0x8000FFFF, "Unexpected Error"},
    {0x80040258, "There was an overflow in an internal data buffer / object queue."},
    {0x8004025F, "There was a timeout while waiting for the object to be scanned."},
    {0x80070005, "General access denied error"},
    {0x80070006, "Invalid handle"},
    {0x8007000E, "Ran out of memory"},
    {0x80070057, "One or more arguments are invalid"},
};

}  // namespace

CString ZanthorDataScanningInterface::HResultText(HRESULT hr) {
    for (const HResultEntry& entry : kHResultTexts)
        if (entry.dwCode == DWORD(hr)) return CString(entry.pszText);
    CString text;
    text.Format("(%x)", unsigned(hr));
    return text;
}
