// The caller's character set found by itself (/UTF8:AUTO): at the start of
// the call the door asks the caller's terminal where its cursor is after a
// two-byte UTF-8 character, and takes the caller as UTF-8 when the character
// took one column, as code page 437 when it took two or no answer came
// within kCharsetAnswerMs. The line is left as it was.
#pragma once
#include <cstdint>
#include <string_view>

// The bytes of the question: the cursor to column 1, U+00E4 in UTF-8, and a
// cursor position request.
inline constexpr std::string_view kCharsetProbe = "\r\xc3\xa4\x1b[6n";
// What wipes the question's character off the caller's screen again.
inline constexpr std::string_view kCharsetWipe = "\r\x1b[K";
// How long the door waits for the answer.
inline constexpr uint32_t kCharsetAnswerMs = 1000;

// Ask the caller's terminal and set Door.Utf8Caller from its answer.
void DetectCallerCharset();
// The column of a cursor position report (ESC [ row ; column R) at the end
// of the bytes, 0 when they end in none.
int ReportedColumn(std::string_view bytes);
