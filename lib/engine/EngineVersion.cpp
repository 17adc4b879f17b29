namespace selvar { extern const char* const kEngineVersion = SELVAR_VERSION_TEXT; }
