// The text of the wire trace: one message sent or one reply received as a
// heading with its decoded header, then its bytes in hex, sixteen a line.
// Pure: bytes in, text out. The relay login's password and the checksum
// over it never appear: their bytes are written as "**".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrax {

enum class WireDirection { Sent, Received };

// Every line starts with prefix (the time and the peer) and ends with "\n".
// "=>" marks what was sent, "<=" what came back.
std::string FormatWireEvent(const std::string& prefix, WireDirection direction,
                            const uint8_t* bytes, size_t size);

// The name of a frame's Operation ("write", "read record", ...); "unknown"
// for a value that is no operation (a reply's, until its status bits are
// cleared).
const char* OperationName(uint16_t operation);

}  // namespace veltrax
