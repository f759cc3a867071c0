// The sysop's kit: the game's ANSI screens and its starter data files.
#pragma once
#include <array>
#include <map>
#include <string>

// The five land names written into lands.dat, land 1 first.
const std::array<std::string, 5>& KitLandNames();

// Every file of the kit by file name, as the bytes to write.
std::map<std::string, std::string> KitFiles();
