// A text read line by line as a Pascal runtime reads a text file: lines end
// with CR LF, LF or CR; a Ctrl-Z ends the text unless it is taken as an
// ordinary character; numbers are read the way the game's files hold them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class TextReader {
 public:
  TextReader() = default;
  // Read content from its start; ctrlZEnds: a Ctrl-Z is the end of the text.
  void Reset(std::string content, bool ctrlZEnds = true);
  // End of the text: nothing left to read (a Ctrl-Z that ends it counts).
  bool Eof() const { return Peek() < 0; }
  // The rest of the current line, its first max characters kept, and the
  // line end skipped. Empty at the end of the text.
  std::string ReadLine(std::size_t max = 255);
  // A signed 16-bit number: blanks, tabs and line ends before it are skipped,
  // the number runs to the next blank or line end, the rest of its line is
  // skipped. ok is false when the text is no valid number (at the end of the
  // text the number is 0 and ok stays true).
  int16_t ReadNumberLine(bool& ok);

 private:
  int Peek() const;
  int Get();
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // where the text ends: its size, or its first Ctrl-Z
};
