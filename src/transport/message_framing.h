// How a byte stream is cut into messages. The socket gathers the bytes of
// one message until it is whole, but what a message looks like is the
// protocol's to say: the protocol above hands its framing in.
#pragma once

#include <cstdint>

namespace veltrax {

struct MessageFraming {
  // The number of bytes the message opening buffer needs, at most capacity;
  // the received count as it is when the bytes open no message or announce
  // more than capacity. received is at least 1.
  int (*extent)(const uint8_t* buffer, int received, int capacity) = nullptr;
  // Whether bytes opening with this one can be a message; anything else is
  // the tail of one or noise, and answers nothing.
  bool (*opens_message)(uint8_t first) = nullptr;
  // The bytes a message needs before it can be judged as it stands, when
  // the rest it announces has not come.
  int stands_from = 0;
  // Whether received bytes open a message whose header stands by itself:
  // bytes that come while another is gathered and stand so are a message
  // of their own, not the rest of the one before.
  bool (*stands)(const uint8_t* buffer, int received) = nullptr;
};

}  // namespace veltrax
