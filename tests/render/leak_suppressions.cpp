// LeakSanitizer's suppressions for the render tests, which it reads from this function when
// the tests are built with the sanitizers. fontconfig keeps its configuration, and pango the
// fonts each thread has looked up, for the life of the process, freeing neither at exit: what
// they allocate is not reported. librsvg's, GLib's and cairo's allocations are (GLib's objects
// with G_SLICE=always-malloc, which tests/CMakeLists.txt sets), so that a document, surface or
// context that svgfill forgets to release still fails the tests.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n";
}
