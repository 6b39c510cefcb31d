// A digest of what one run produced, and nothing of how long it took: the
// bytes each simulated scale read and sent on each of its connections in
// the order they came, how each connection ended, the files the job left
// (the received file, ScaleAddress.ini's RESULT and TransLog keys, what is
// left in the application folder), the call's result, the rows' states and
// their cells as the dialog last showed them. Two versions of the code whose
// runs of a seed have the same digest behaved the same to every scale and
// to the host, whatever their threads and waits did in between.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax::simulation {

class RunDigest {
 public:
  // keep_text: also keep what went in, a line per item, so that two
  // versions' digests of a seed can be compared item by item.
  explicit RunDigest(bool keep_text) : keep_text_(keep_text) {}

  // One item: its label and its bytes (shown in hex in the text).
  void Add(const std::string& label, const std::string& bytes);
  void AddNumber(const std::string& label, int64_t value);
  // An item shown as it is in the text (for texts and names).
  void AddText(const std::string& label, const std::string& text);

  uint64_t Value() const;
  const std::string& Text() const { return text_; }

 private:
  void Feed(const std::string& bytes);

  bool keep_text_;
  uint64_t state_ = 0xCBF29CE484222325ull;  // FNV-1a's offset basis
  std::string text_;
};

// The digest as the digest files write it: 16 hex digits.
std::string DigestHex(uint64_t digest);

}  // namespace veltrax::simulation
