/*
 * Walks the bytes once with a counter of open brackets and two flags for strings, and stops at the
 * first bracket that goes past the limit.
 */
#include "api/json_depth.h"

bool json_nesting_exceeds(const QByteArray &text, int max_depth)
{
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            // Exactly max_depth levels still pass: with a limit of 2, "[[" goes on and "[[["
            // returns true.
            if (++depth > max_depth)
                return true;
            break;
        case ']':
        case '}':
            // A stray closer makes the text invalid; the parser says so.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}
