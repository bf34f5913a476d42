// json.h - a small writer for the one-line JSON objects the headless runner prints.
#pragma once

#include <string>
#include <string_view>

namespace headless {

std::string jsonString(std::string_view text);
// Shortest form that reads back the same float; integers print without a point.
std::string jsonNumber(double value);

class JsonObject {
  public:
    JsonObject& add(std::string_view key, std::string_view rawJson);
    JsonObject& str(std::string_view key, std::string_view text) {
        return add(key, jsonString(text));
    }
    JsonObject& num(std::string_view key, double value) { return add(key, jsonNumber(value)); }
    JsonObject& boolean(std::string_view key, bool value) {
        return add(key, value ? "true" : "false");
    }
    std::string finish() const { return body_ + "}"; }

  private:
    std::string body_ = "{";
    bool first_ = true;
};

}  // namespace headless
