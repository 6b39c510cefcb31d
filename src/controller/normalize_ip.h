// The test and canonical form of an IPv4 address text.
#pragma once

#include <string>
#include <string_view>

namespace veltrax {

// Four dot-separated decimal parts, each trimmed of blanks and control
// characters and below 255, printed as "%d.%d.%d.%d"; empty when the text is
// no usable address.
std::string NormalizeIp(std::string_view text);

// Why NormalizeIp refuses text, as a clause for a reason ("its part 1 (999)
// is above 254"); empty when it does not.
std::string WhyNotIpv4(std::string_view text);

}  // namespace veltrax
