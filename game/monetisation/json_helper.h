#pragma once
// JSON arrays to and from text, wrapped as the field "array" of a record, as the engine's JSON
// writer stores them.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace stumbrix {

class JsonHelper {
public:
    template <class T>
    static std::string arrayToJson(const std::vector<T>& array) {
        return nlohmann::json{{"array", array}}.dump();
    }
    // Nothing (an empty list) when the text is not a JSON array of T.
    template <class T>
    static std::vector<T> getJsonArray(const std::string& json) {
        auto record = nlohmann::json::parse("{ \"array\": " + json + "}", nullptr, false);
        if (record.is_discarded()) return {};
        try {
            return record.at("array").get<std::vector<T>>();
        } catch (const nlohmann::json::exception&) {
            return {};
        }
    }
};

}  // namespace stumbrix
