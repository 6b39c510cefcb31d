// How many bytes complete a reply whose first bytes have arrived. One receive
// can deliver part of a reply on any real network, so the socket keeps
// receiving until the frame that the first bytes announce is whole.
#pragma once

#include <cstdint>

namespace veltrax {

// The number of bytes the reply in buffer needs, never more than capacity:
// - first byte 102 (a scale's reply): Length (bytes 2-3) + 10;
// - first byte 2 (the relay's plain login answer): Length (bytes 1-2) + 9;
// - either of those with fewer than 5 bytes received: 5, to learn the Length;
// - a Length announcing more than capacity: what was received, as it is (such
//   a reply can never be whole; the caller's checks refuse it);
// - any other first byte: what was received, as it is.
// received must be at least 1.
int ReplyExtent(const uint8_t* buffer, int received, int capacity);

// Whether bytes opening with this one can be a reply: a scale's (102) or the
// relay's plain frame (2). Anything else is the tail of a reply or noise,
// and answers nothing.
bool OpensLikeAReply(uint8_t first);

}  // namespace veltrax
