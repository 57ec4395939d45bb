// Run-time defaults of AddressSanitizer for every program of a sanitizer build (ASAN_OPTIONS still
// overrides them).
//
// intercept_tls_get_addr=0: the runtime's record of each thread's dynamic TLS blocks guesses a
// block's bounds from a header that glibc no longer writes. When a block happens to start 16 bytes
// into a page (libLLVM's, which Mesa's llvmpipe loads, now and then, and often on a loaded machine
// where thread timing shifts the heap), the allocator's own chunk header is read as that header,
// and the leak check at exit scans the bogus range and dies ("Tracer caught signal 11"). Without
// the interception no dynamic TLS ranges are recorded; the static TLS of every thread is still
// scanned.
//
// quarantine_size_mb=16: the GL driver allocates and frees in every draw, and the default 256 MB
// quarantine hands it fresh pages to fault in each time (and a forked child copies every such page
// it writes). Freed memory is still held back for reuse.

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0:quarantine_size_mb=16";
}
