/*
 * Builds JSON by appending to one string, with no tree in between. Values and keys first pass
 * BeforeValue, which decides on a comma from two flags; Close sets the flag for the level outside.
 * Nesting is not checked, so callers must pair Begin with End and put a Key before each member's
 * value.
 */
#include "veltrax/json_text.h"

namespace veltrax::tool {

std::string JsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as less than 0x20; they pass
    // through unchanged.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

void JsonWriter::BeforeValue() {
  // The comma, if due, was already written before the key.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  open_ += '{';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  open_ += '[';
  first_ = true;
  return *this;
}

void JsonWriter::Close(char mark) {
  out_ += mark;
  if (!open_.empty()) open_.pop_back();
  // The closed value is an element of the level outside, so its next sibling needs a comma.
  first_ = false;
  if (open_.empty()) out_ += '\n';
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_ += JsonString(name) + ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ += JsonString(text);
  return *this;
}

JsonWriter& JsonWriter::Number(long long value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

}  // namespace veltrax::tool
