// Leak checking of the program and of its display tests under AddressSanitizer.
//
// The program keeps one X connection open for its whole life on purpose (see
// CreateWindowManagerAtoms): a virtual X server without other clients resets when
// the last one leaves, and the window-manager atoms go with it. Leak checking
// therefore ignores what was allocated under that function, and nothing else.
// libX11 has no frame pointers, so the function shows in an allocation's stack
// only when stacks are taken the slow way.

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:Work::CreateWindowManagerAtoms\n"; }

// The suppressed allocations are expected: no report of them on standard error,
// where the program's own lines go.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
