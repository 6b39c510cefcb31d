#include "platform/wipe.h"

namespace veltrax::platform {

void WipeBytes(void* data, size_t size) {
  // Stores through a volatile pointer are kept even when nothing reads the
  // memory again.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void WipeText(std::string& text) {
  // Growing to the capacity never reallocates, so the whole buffer the text
  // was in is reached.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace veltrax::platform
