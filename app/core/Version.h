#pragma once
#include <QString>

// The program's version as "major.minor.revision", from the build.
QString VersionPrograma();
