// Text helpers of the terminal view: widths of UTF-16 texts in terminal
// cells, padding and clipping by those widths, and the progress bar drawn
// from the percent in a send's status text. Portable, no terminal access.
#pragma once

#include <string>
#include <string_view>

namespace veltrax::tool {

// Terminal cells the text takes: 2 for East Asian wide and full-width
// characters (the Chinese texts and their full-width punctuation), 0 for
// control characters, 1 for the rest.
int DisplayWidth(std::u16string_view text);

// The text cut to at most `cells` terminal cells (never inside a character).
std::u16string ClipToWidth(std::u16string_view text, int cells);

// The text followed by blanks up to `cells` terminal cells.
std::u16string PadToWidth(std::u16string_view text, int cells);

// The first number written directly before a '%' in the text (the status of
// a send row reads "下发中,45%(...)" in every language that keeps the
// placeholder), clamped to 0..100; -1 when there is none.
int ProgressPercent(std::u16string_view status);

// "[#####-----] 50%" with `cells` marks between the brackets.
std::u16string ProgressBar(int percent, int cells);

}  // namespace veltrax::tool
