#include "core/Version.h"

QString VersionPrograma() { return QStringLiteral(QUENTA_VERSION_TEXT); }
