// The README's code map: every source file has a row (a header beside its
// source file counts with it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(Readme, CodeMapNamesEverySourceFile) {
  const std::filesystem::path root = GRAVLOK_SOURCE_DIR;
  std::ifstream in(root / "README.md", std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t start = readme.find("| Path | What it holds |");
  ASSERT_NE(start, std::string::npos);
  const std::string map = readme.substr(start, readme.find("\n\n", start) - start);
  int files = 0;
  for (const char* folder : {"door", "game", "tools"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::filesystem::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      if (path.extension() == ".h" &&
          std::filesystem::exists(std::filesystem::path(path).replace_extension(".cpp")))
        continue;
      ++files;
      const std::string relative = std::filesystem::relative(path, root).string();
      const bool named = map.find("`" + relative + "`") != std::string::npos ||
                         map.find("`" + path.filename().string() + "`") != std::string::npos;
      EXPECT_TRUE(named) << relative << " has no row in the README's code map";
    }
  }
  EXPECT_GT(files, 40);
}

}  // namespace
