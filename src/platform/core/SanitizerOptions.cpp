// The sanitizers' settings for every program of the asan build (the tests, the game, the fuzz
// targets), so that a run by hand reports what CI reports. Other builds compile nothing here.
// Settings in the environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) come on top of these.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AXE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define AXE_ADDRESS_SANITIZER 1
#endif

#ifdef AXE_ADDRESS_SANITIZER
extern "C" {

// intercept_tls_get_addr=0: clang 14's leak checker misreads the dynamic thread-local storage of the
// software GL driver's threads on this glibc and crashes at exit ("Tracer caught signal 11") instead
// of checking for leaks; without following that storage the check runs.
const char* __asan_default_options() {
    return "intercept_tls_get_addr=0:check_initialization_order=1:detect_stack_use_after_return=1";
}

// Undefined behaviour is a failure like any other report, with the stack that led to it.
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

}  // extern "C"
#endif
