// Linked into every fuzz target (cmake/Tervan.cmake, tervan_add_fuzzer): the system
// libraries behind Qt's fonts keep caches for the life of the process, which the leak
// check must not count against the reader under test.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libdbus-1\n";
}
