#include "tests/support/StackProbe.h"

int BytesLeftByCall(FARPROC pfn, int nArgs, HRESULT* phr) {
    int left;
    HRESULT hr;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl $0\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%%ebx\n\t"
        "movl %%esi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(hr), "=d"(left), "+c"(nArgs)
        : "b"(pfn)
        : "esi", "memory", "cc");
    *phr = hr;
    return left;
}
