/*
 * Turns a match category into a fixed hex colour string.
 */
#pragma once

#include "api/models.h"

#include <QString>

// Colour of each draw: the category tabs and the cards' stripe.
inline QString category_color(MatchCategory category)
{
    // No default label, so a compiler can warn about a category without a case.
    switch (category) {
    case MatchCategory::MENS_SINGLES:
        return QStringLiteral("#4A90E2");
    case MatchCategory::WOMENS_SINGLES:
        return QStringLiteral("#E879A0");
    case MatchCategory::MENS_DOUBLES:
        return QStringLiteral("#4CAF50");
    case MatchCategory::WOMENS_DOUBLES:
        return QStringLiteral("#9B59B6");
    case MatchCategory::MIXED_DOUBLES:
        return QStringLiteral("#FF9500");
    }
    // Reached only by a value outside the enumerators, which gets the men's singles blue.
    return QStringLiteral("#4A90E2");
}
