// Whole-file reading and writing shared by the library and the program (the program compiles
// this file too). Every write goes through EscribirTodo, which retries a write interrupted by
// a signal and writes what a short write left.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace selvar {

// Files read whole (job files, the log, documents) are never larger than this.
inline constexpr std::size_t kTamMaximoArchivo = std::size_t{64} << 20;

// A whole file's bytes; empty when there is no file (then `existe`, when given, is false).
// Throws std::runtime_error naming the file when it cannot be read, when it is not a regular
// file (a FIFO, a device) or when it holds more than `maximo` bytes. `estado`, when given,
// receives the file's status as it was opened. Without `seguirEnlaces` a symbolic link at `ruta`
// is refused the same way (a file from outside is read only where it was named).
std::string LeerArchivoCompleto(const std::string& ruta, bool* existe = nullptr,
                                std::size_t maximo = kTamMaximoArchivo, struct stat* estado = nullptr,
                                bool seguirEnlaces = true);

// Writes all of `bytes` to the open descriptor `fd`. False (errno says why) when it failed.
bool EscribirTodo(int fd, std::string_view bytes);

// Replaces the file `ruta` by `bytes`: written to a sibling file and renamed over it, so a
// failure never leaves half a file. An existing regular file is swapped with the sibling
// instead where the file system allows it (RENAME_EXCHANGE) and its old content loses its name
// at once; a helper thread of the process then closes it, which frees it, so the caller does
// not wait for that. An existing file keeps its permissions; a new one gets `modo` (less the
// umask). When the folder takes no new file, an existing file is rewritten in place. Throws
// std::runtime_error naming the file when it cannot be written, at once (nothing waits on it)
// when `ruta` is a FIFO, a device or a socket.
// `entreBloques`, when given, is called before every megabyte of `bytes` after the first (and once
// before an in-place rewrite starts): a write whose time is up stops there by throwing, which
// leaves `ruta` as it was and no file beside it, and the exception reaches the caller as thrown.
void EscribirArchivoCompleto(const std::string& ruta, std::string_view bytes, unsigned modo = 0600,
                             const std::function<void()>& entreBloques = {});

// Makes the file `ruta` hold `bytes` by writing over its own bytes (same inode, permissions
// kept), for a file that only this process uses while it writes it, such as a job file that its
// caller waits on. Replacing a file by rename makes the file system write out the new file and
// discard the old one's blocks at once, which costs milliseconds; an overwrite costs a copy.
// The bytes past the old end are written first, so a full disk leaves the old bytes as they
// were. A missing file, a symbolic link, a file with other hard links or anything but a regular
// file goes through EscribirArchivoCompleto instead. Throws std::runtime_error naming the file.
// `yaLosTiene`, when given, sees the status of the regular file at `ruta` before anything is
// opened; when it answers that the file already holds `bytes`, the file is left untouched and the
// result is false.
bool SobrescribirArchivo(const std::string& ruta, std::string_view bytes, unsigned modo = 0600,
                         const std::function<bool(const struct stat&)>& yaLosTiene = {});

}  // namespace selvar
