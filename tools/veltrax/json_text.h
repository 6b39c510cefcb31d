// A little JSON writing for the tool's --json reports: quoted strings and a
// writer that puts the commas between members and elements.
#pragma once

#include <string>
#include <string_view>

namespace veltrax::tool {

// The UTF-8 text as a JSON string, quotes included; control characters,
// quotes and backslashes escaped.
std::string JsonString(std::string_view text);

// Builds one JSON value. Begin/End nest objects and arrays; Key names the
// next member of an object.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(long long value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // The text so far, with a line end once the outer value is closed.
  const std::string& Text() const { return out_; }

 private:
  void BeforeValue();
  void Close(char mark);

  std::string out_;
  std::string open_;  // '{' or '[' per open level
  bool first_ = true;
  bool after_key_ = false;
};

}  // namespace veltrax::tool
