#include <gtest/gtest.h>
#include <dlfcn.h>

#include <string>

TEST(SelvarLibrary, LoadsFromTheOutputFolder) {
  const std::string path = std::string(QUENTA_BIN_DIR) + "/libselvar.so";
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "SelvarPing"), nullptr);
  dlclose(handle);
}
