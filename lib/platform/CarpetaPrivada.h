// The per-user private folder for temporary and exchange files (job files, the library's
// log, report data). Shared by the program and the library, so both use the same folder.
// Self-contained: no dependency on the library state, so the program can compile it too.
#pragma once

#include <string>

namespace selvar {

// The private temporary folder, without a trailing slash, created with mode 0700 when
// missing. Chosen in this order: $QUENTA_TEMP (tests), $XDG_RUNTIME_DIR/quenta,
// /tmp/quenta-<uid>. A folder that is a symbolic link, not a directory or owned by another
// user is refused; one of the two default folders with a wider mode is narrowed to 0700. The
// folder $QUENTA_TEMP names is never changed: when it exists and is not ours alone (others
// may read or write it, or it is another user's), the folder is its subfolder quenta-<uid>,
// checked as above.
// Throws std::runtime_error naming the folder and the reason when it cannot be made safe.
std::string CarpetaTemporalPrivada();

// Creates `carpeta` (mode 0700) when missing and checks it as above. Throws on failure.
void AsegurarCarpetaPrivada(const std::string& carpeta);

}  // namespace selvar
