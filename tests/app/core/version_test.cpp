/*
 * Checks the program's version text against the build's definition and its two dots.
 */
#include "core/Version.h"

#include <gtest/gtest.h>

TEST(Version, ComesFromTheBuild) {
  EXPECT_EQ(VersionPrograma().toStdString(), QUENTA_VERSION_TEXT);
  EXPECT_EQ(VersionPrograma().count(QLatin1Char('.')), 2);
}
