#include "common/GuardedMemory.h"

#include <cstring>

#if !defined(__i386__)
#error "the guard is a 32-bit x86 exception frame"
#endif

// A frame-based exception handler registered by hand around one plain C step. On a memory
// fault inside the step the handler resumes at the frame's recovery point, with the stack
// and frame pointers of the call, and the step reports false. The step must hold no object
// that needs destroying: everything it abandons is plain memory.

namespace {

// The registration record, extended by the recovery point; it lives on the guarded call's stack.
struct GuardFrame {
    GuardFrame* pPrevious;
    void* pHandler;
    DWORD dwResumeEip;
    DWORD dwEbp;
};

bool IsMemoryFault(DWORD dwCode) {
    return dwCode == EXCEPTION_ACCESS_VIOLATION || dwCode == EXCEPTION_IN_PAGE_ERROR ||
           dwCode == EXCEPTION_GUARD_PAGE || dwCode == EXCEPTION_DATATYPE_MISALIGNMENT;
}

}  // namespace

extern "C" EXCEPTION_DISPOSITION __cdecl ZntGuardHandler(EXCEPTION_RECORD* pRecord, void* pFrame, CONTEXT* pContext,
                                                         void*) {
    if (pRecord->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    if (!IsMemoryFault(pRecord->ExceptionCode)) return ExceptionContinueSearch;
    const GuardFrame* frame = static_cast<const GuardFrame*>(pFrame);
    pContext->Esp = DWORD(reinterpret_cast<UINT_PTR>(frame));
    pContext->Ebp = frame->dwEbp;
    pContext->Eip = frame->dwResumeEip;
    return ExceptionContinueExecution;
}

// int __cdecl ZntGuardedStep(void (__cdecl* step)(void*), void* arg): 1 when the step ran to
// its end, 0 when a memory fault cut it short. The callee-saved registers are pushed before the
// record and popped after it on both ways out.
asm(R"(
    .text
    .globl _ZntGuardedStep
    .def _ZntGuardedStep; .scl 2; .type 32; .endef
_ZntGuardedStep:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    pushl $1f
    pushl $_ZntGuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 12(%ebp)
    call *8(%ebp)
    addl $4, %esp
    movl $1, %eax
    jmp 2f
1:
    xorl %eax, %eax
2:
    movl (%esp), %edx
    movl %edx, %fs:0
    addl $16, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

extern "C" int __cdecl ZntGuardedStep(void(__cdecl* pfnStep)(void*), void* pArgument);

namespace {

struct CopyStep {
    void* pTarget;
    const void* pSource;
    size_t cb;
};

struct LengthStep {
    const char* psz;
    size_t cch;
};

// The library's own copy and length: leaf calls that hold nothing a fault could leave behind.
void __cdecl CopyBytes(void* pArgument) {
    CopyStep* step = static_cast<CopyStep*>(pArgument);
    std::memcpy(step->pTarget, step->pSource, step->cb);
}

void __cdecl MeasureText(void* pArgument) {
    LengthStep* step = static_cast<LengthStep*>(pArgument);
    step->cch = std::strlen(step->psz);
}

}  // namespace

bool GuardedCopy(void* pTarget, const void* pSource, size_t cb) {
    if (cb == 0) return true;
    CopyStep step = {pTarget, pSource, cb};
    return ZntGuardedStep(&CopyBytes, &step) != 0;
}

bool GuardedCopyString(std::string& target, const char* pszSource) {
    if (!pszSource) {
        target.clear();
        return true;
    }
    LengthStep length = {pszSource, 0};
    if (!ZntGuardedStep(&MeasureText, &length)) return false;
    std::string text(length.cch, '\0');
    if (!GuardedCopy(&text[0], pszSource, length.cch)) return false;
    target.swap(text);
    return true;
}
