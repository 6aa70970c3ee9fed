#pragma once

#include <QByteArray>

// The answers of the outside services nest a few levels deep (the captured
// scoreboards 15 at most). An answer nested far deeper is no answer of theirs, and parsing
// it would cost memory in proportion to its depth (hundreds of megabytes for
// an answer at the size cap), so the parsers refuse it before parsing.
inline constexpr int MAX_ANSWER_DEPTH = 64;

// True when the text opens more than max_depth arrays or objects at once.
// Brackets inside strings (escapes included) do not count. One pass over the
// bytes; says nothing about whether the text is valid JSON.
bool json_nesting_exceeds(const QByteArray &text, int max_depth = MAX_ANSWER_DEPTH);
