#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The two contents that store_writer_child saves in turn.
inline nlohmann::ordered_json store_writer_content(char tag)
{
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (int i = 0; i < 20000; ++i)
        names.push_back(std::string(1, tag) + " player " + std::to_string(i) + " \xC3\x91\xC3\xBA\xC3\xB1" "ez");
    return names;
}
