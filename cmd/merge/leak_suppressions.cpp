// LeakSanitizer's suppressions for svgfill-merge in a sanitized build, read from this function:
// fontconfig keeps its configuration, and pango the fonts each thread looked up, for the life of
// the process, freeing neither at exit. Everything else that draws is still checked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n";
}

// What was suppressed is not told: standard error carries svgfill-merge's messages alone.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
