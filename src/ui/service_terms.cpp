/*
 * Translates by lookup: the first call turns the table into a hash from normalised English text to
 * Portuguese text, and later calls only read that hash. The table's texts and the text asked for
 * go through the same normalisation, so they meet on one key. A text without an entry comes back
 * untouched.
 */
#include "ui/service_terms.h"

#include <QHash>

#include <iterator>

namespace {

// Both texts are UTF-8; the hash is built by decoding them as such, which the ordinal signs and
// the dash need.
struct Term {
    const char *service;
    const char *shown;
};

// The names of rounds and sets that the scoreboard uses, in the forms it
// writes them, and what the window says instead.
constexpr Term TERMS[] = {
    {"Round 1", "1ª rodada"},
    {"1st Round", "1ª rodada"},
    {"First Round", "1ª rodada"},
    {"Round 2", "2ª rodada"},
    {"2nd Round", "2ª rodada"},
    {"Second Round", "2ª rodada"},
    {"Round 3", "3ª rodada"},
    {"3rd Round", "3ª rodada"},
    {"Third Round", "3ª rodada"},
    {"Round 4", "4ª rodada"},
    {"4th Round", "4ª rodada"},
    {"Fourth Round", "4ª rodada"},
    {"Round of 128", "64-avos de final"},
    {"Round of 64", "32-avos de final"},
    {"Round of 32", "16-avos de final"},
    {"Round of 16", "Oitavas de final"},
    {"Quarterfinal", "Quartas de final"},
    {"Quarterfinals", "Quartas de final"},
    {"Quarter-final", "Quartas de final"},
    {"Quarter-finals", "Quartas de final"},
    {"Semifinal", "Semifinal"},
    {"Semifinals", "Semifinal"},
    {"Semi-final", "Semifinal"},
    {"Semi-finals", "Semifinal"},
    {"Final", "Final"},
    {"Finals", "Final"},
    {"Qualifying", "Qualificatório"},
    {"Qualifying 1st Round", "Qualificatório – 1ª rodada"},
    {"Qualifying Round 1", "Qualificatório – 1ª rodada"},
    {"Qualifying 2nd Round", "Qualificatório – 2ª rodada"},
    {"Qualifying Round 2", "Qualificatório – 2ª rodada"},
    {"Qualifying 3rd Round", "Qualificatório – 3ª rodada"},
    {"Qualifying Round 3", "Qualificatório – 3ª rodada"},
    {"Qualifying Final", "Qualificatório – rodada final"},
    {"Qualifying Final Round", "Qualificatório – rodada final"},
    {"Group Stage", "Fase de grupos"},
    {"Round Robin", "Fase de grupos"},
    {"1st Set", "1º set"},
    {"2nd Set", "2º set"},
    {"3rd Set", "3º set"},
    {"4th Set", "4º set"},
    {"5th Set", "5º set"},
    {"Set 1", "1º set"},
    {"Set 2", "2º set"},
    {"Set 3", "3º set"},
    {"Set 4", "4º set"},
    {"Set 5", "5º set"},
};

// Spacing and case as the service happens to write them do not matter.
QString key_of(const QString &text)
{
    // Trims the ends and shrinks inner runs of whitespace to one space, so " ROUND  of 16" becomes
    // "round of 16". Hyphens stay, which is why "Quarter-final" and "Quarterfinal" each need a
    // row.
    return text.simplified().toCaseFolded();
}

} // namespace

QString shown_term(const QString &service_text)
{
    static const QHash<QString, QString> shown = [] {
        QHash<QString, QString> table;
        table.reserve(static_cast<qsizetype>(std::size(TERMS)));
        // If two rows came to the same key, the later one would replace the earlier.
        for (const Term &term : TERMS)
            table.insert(key_of(QString::fromUtf8(term.service)), QString::fromUtf8(term.shown));
        return table;
    }();
    // The fallback is the text as given, not its key, so an unknown "Pool A" keeps its capitals.
    return shown.value(key_of(service_text), service_text);
}
