#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <simdjson.h>

#include <optional>
#include <string_view>

// The answers of the outside services nest a few levels deep (the captured
// scoreboards 15 at most). An answer nested far deeper (a value inside more
// than this many arrays and objects) is no answer of theirs: the reader
// refuses it while it parses, with memory for this many levels and no more.
inline constexpr int MAX_ANSWER_DEPTH = 64;

// How the reader took one answer.
enum class AnswerRead {
    Ok,
    Invalid,  // not one JSON value: empty, cut off, not UTF-8, a number beyond 64 bits or a double, ...
    TooDeep,  // holds a value inside more arrays and objects than the reader's depth
    TooLarge, // more bytes than an answer may have (HttpClient::MAX_BODY_BYTES)
};

// Parses the answers of the outside services (simdjson's DOM). The whole
// answer is checked before anything of it is read, so a broken answer is
// refused whole. The reader keeps its buffers from one answer to the next and
// holds the document of the last answer only; one thread uses it at a time.
//
// simdjson reads up to SIMDJSON_PADDING bytes past the end of the text: a
// body that has that much spare capacity after its end (as HttpClient's
// bodies have) is parsed in place, any other is first copied.
class AnswerReader final
{
public:
    explicit AnswerReader(int max_depth = MAX_ANSWER_DEPTH);
    Q_DISABLE_COPY_MOVE(AnswerReader)

    // On Ok, *root is the answer's top value, valid until the next read or
    // the reader's end. A UTF-8 byte-order mark before the value is skipped.
    AnswerRead read(const QByteArray &body, simdjson::dom::element *root);

private:
    simdjson::dom::parser m_parser;
    bool m_ready = false;
};

// The member named key of a JSON object, null included; nothing when there
// is none. Of several members of that name the last counts, as with readers
// that keep one value per name.
std::optional<simdjson::dom::element> json_field(simdjson::dom::element object, std::string_view key);

// An empty object and an empty list, standing in for members that are
// missing. They live as long as the program; any thread may read them.
simdjson::dom::element json_empty_object();
simdjson::dom::element json_empty_list();
