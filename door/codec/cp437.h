// The PC's text screen in the terms of other terminals: its character set,
// code page 437, as UTF-8, and the order of its eight colours among ANSI's.
#pragma once
#include <cstdint>
#include <string_view>

// Every code page 437 character as UTF-8; 0 to 31 and 127 as their glyphs.
// Sixteen to a row, which clang-format cannot line up in UTF-8:
// clang-format off
inline constexpr const char* kCp437[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};
// clang-format on

// Every code page 437 character as a plain ASCII stand-in, for a terminal
// that shows neither UTF-8 nor the PC's own bytes: box lines as + - |,
// blocks and shades as #, letters without their accents.
inline constexpr char kCp437Plain[257] =
    " @@****o#o#mfdd*"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsmtFTOd8fen"
    "=+><||/=o..Vn2# ";
static_assert(std::string_view(kCp437Plain).size() == 256, "one stand-in a character");

// PC colour 0..7 to its ANSI colour digit: blue and red, cyan and brown swap.
// The order is its own inverse, so it also takes an ANSI digit to its PC colour.
inline constexpr uint8_t PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 text of a code page 437 character.
inline std::string_view Cp437Glyph(uint8_t ch) { return kCp437[ch]; }

// The plain stand-in of a code page 437 character.
inline std::string_view Cp437Plain(const uint8_t& ch) { return {&kCp437Plain[ch], 1}; }

// The code page 437 character of a UTF-8 character outside ASCII, 0 when it has none.
inline uint8_t Cp437FromUtf8(std::string_view glyph) {
  for (int ch = 1; ch < 256; ++ch)
    if (ch != 32 && glyph == kCp437[ch] && glyph.size() > 1) return static_cast<uint8_t>(ch);
  return 0;
}
