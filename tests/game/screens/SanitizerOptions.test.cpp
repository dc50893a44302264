// This executable loads the GL driver and the audio back ends, enough thread-local modules for glibc to move
// the main thread's TLS vector; the leak checker's tracer then reads a stale copy of it at exit and crashes.
// Not intercepting __tls_get_addr keeps the tracer off that copy. Settings given in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
