// Owners of one Win32 handle type each: closed by the destructor, movable, not copyable.
// The framework's own owners and the foundation's are all made from this one template.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <utility>

// The invalid value is an integer: a pointer constant such as INVALID_HANDLE_VALUE
// cannot be a template argument.
template <typename T, auto Close, LONG_PTR InvalidValue = 0>
class CUniqueResource {
public:
    CUniqueResource() noexcept = default;
    explicit CUniqueResource(T h) noexcept : m_h(h) {}
    CUniqueResource(CUniqueResource&& other) noexcept : m_h(other.Release()) {}
    CUniqueResource& operator=(CUniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CUniqueResource(const CUniqueResource&) = delete;
    CUniqueResource& operator=(const CUniqueResource&) = delete;
    ~CUniqueResource() { Reset(); }

    T Get() const noexcept { return m_h; }
    explicit operator bool() const noexcept { return m_h != Invalid(); }
    T Release() noexcept { return std::exchange(m_h, Invalid()); }
    // Taking over the handle already held keeps it open.
    void Reset(T h = Invalid()) noexcept {
        if (m_h != Invalid() && m_h != h) Close(m_h);
        m_h = h;
    }

private:
    static T Invalid() noexcept { return reinterpret_cast<T>(InvalidValue); }

    T m_h = Invalid();
};

// Kernel objects: mutexes, events, threads, processes.
using CUniqueHandle = CUniqueResource<HANDLE, &::CloseHandle>;
// Files from CreateFile, whose failure value is INVALID_HANDLE_VALUE.
using CUniqueFile = CUniqueResource<HANDLE, &::CloseHandle, -1>;
using CUniqueModule = CUniqueResource<HMODULE, &::FreeLibrary>;
using CUniqueKey = CUniqueResource<HKEY, &::RegCloseKey>;
using CUniqueFind = CUniqueResource<HANDLE, &::FindClose, -1>;
using CUniqueChangeNotification = CUniqueResource<HANDLE, &::FindCloseChangeNotification, -1>;
// GDI objects: bitmaps and brushes, freed with DeleteObject once no window draws with them.
using CUniqueBitmap = CUniqueResource<HBITMAP, &::DeleteObject>;
using CUniqueBrush = CUniqueResource<HBRUSH, &::DeleteObject>;
using CUniqueMenu = CUniqueResource<HMENU, &::DestroyMenu>;
using CUniqueImageList = CUniqueResource<HIMAGELIST, &::ImageList_Destroy>;
// A window that no view stands for, such as a message-only one.
using CUniqueWindow = CUniqueResource<HWND, &::DestroyWindow>;
