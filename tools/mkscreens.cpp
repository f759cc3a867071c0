// Writes the sysop's kit (screens and starter data) into the folder named on
// the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/screens.h"

// Writes every kit file into argv[1].
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gravlok_mkscreens FOLDER\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& [name, bytes] : KitFiles()) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::cerr << "gravlok_mkscreens: cannot write " << (dir / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
