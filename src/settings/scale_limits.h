// The numbers a scale is known by and the ports it can be reached on: one
// definition for the job start, the scale lists and the tools that check
// the same settings before a call.
#pragma once

namespace veltrax::settings {

// Scale numbers: the rows of ScaleAddress.ini and of a scale list.
inline constexpr int kFirstScale = 1;
inline constexpr int kLastScale = 255;

// The port lookup admits 0 to 65536; only these are ports to connect to.
inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 65534;

constexpr bool IsScaleNumber(int number) { return number >= kFirstScale && number <= kLastScale; }
constexpr bool IsUsablePort(int port) { return port >= kLowestPort && port <= kHighestPort; }

// In WAN mode every scale is reached through the relay server on this port,
// whatever port the address book gives the scale.
inline constexpr int kRelayPort = 56666;

}  // namespace veltrax::settings
