#include "api/answer_reader.h"

#include "api/http.h"

namespace dom = simdjson::dom;

static_assert(HttpClient::BODY_SPARE_BYTES >= qsizetype(simdjson::SIMDJSON_PADDING),
              "HTTP bodies must leave room for the parser's reads past their end");

AnswerReader::AnswerReader(int max_depth)
    : m_parser(static_cast<size_t>(HttpClient::MAX_BODY_BYTES))
{
    // The depth is fixed when the parser first allocates; later answers
    // that need more room keep it. simdjson's depth counts the containers
    // that hold a value with the value's own level: a value inside
    // max_depth containers needs one more.
    m_ready = m_parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, static_cast<size_t>(max_depth) + 1)
        == simdjson::SUCCESS;
}

AnswerRead AnswerReader::read(const QByteArray &body, dom::element *root)
{
    if (body.size() > HttpClient::MAX_BODY_BYTES)
        return AnswerRead::TooLarge;
    if (!m_ready)
        return AnswerRead::Invalid;
    const char *text = body.constData();
    auto size = static_cast<size_t>(body.size());
    if (body.startsWith("\xEF\xBB\xBF")) {
        text += 3;
        size -= 3;
    }
    QByteArray shared = body; // the same bytes, only to ask about the space after them
    const bool padded = shared.data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    switch (m_parser.parse(text, size, !padded).get(*root)) {
    case simdjson::SUCCESS:
        return AnswerRead::Ok;
    case simdjson::DEPTH_ERROR:
        return AnswerRead::TooDeep;
    case simdjson::CAPACITY:
        return AnswerRead::TooLarge;
    default:
        return AnswerRead::Invalid;
    }
}

std::optional<dom::element> json_field(dom::element object, std::string_view key)
{
    std::optional<dom::element> found;
    dom::object members;
    if (object.get_object().get(members) != simdjson::SUCCESS)
        return found;
    for (const dom::key_value_pair member : members) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

namespace {

struct EmptyValues {
    simdjson::padded_string text{std::string_view("[{},[]]")};
    dom::parser parser;
    dom::element object;
    dom::element list;

    EmptyValues()
    {
        const dom::array both = parser.parse(text).get_array().value_unsafe();
        object = both.at(0).value_unsafe();
        list = both.at(1).value_unsafe();
    }
};

const EmptyValues &empty_values()
{
    static const EmptyValues values;
    return values;
}

} // namespace

dom::element json_empty_object()
{
    return empty_values().object;
}

dom::element json_empty_list()
{
    return empty_values().list;
}
