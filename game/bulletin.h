// The score bulletin a BBS shows its callers: "scores.ans" and "scores.txt"
// in the game folder.
#pragma once
#include <cstdint>
#include <string>

#include "game/gamefiles.h"

// The bulletin's two texts for a land table and the player files: ANSI in
// the game's colours, and plain text; each line ends with CR LF.
std::string ScoresAnsi(const LandTable& table, const std::vector<PlayerFileEntry>& files);
std::string ScoresText(const LandTable& table, const std::vector<PlayerFileEntry>& files);

// Write "scores.ans" and "scores.txt" from the game's files, each replaced
// at once; the DOS error number, 0 when both are written (a land table that
// cannot be read writes neither: file not found or bad numeric format).
uint16_t WriteScoreBulletin();
