#include "WaitUntil.h"

bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < limitMs; ::Sleep(10))
        if (condition()) return true;
    return condition();
}
