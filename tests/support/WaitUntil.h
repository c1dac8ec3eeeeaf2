// Polling for what another thread or process brings about.
#pragma once

#include <windows.h>

#include <functional>

// Polls until the condition holds; false once the time is up (checked one last time then).
bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs = 5000);
