// The C interface of the library.
#define SELVAR_EXPORT extern "C" __attribute__((visibility("default")))

SELVAR_EXPORT int SelvarPing() { return 0; }
