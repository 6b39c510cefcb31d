// The steps a worker runs before its transfer: resolving the relay's name,
// connecting with retries, the relay login, and the LAN reconnection after a
// scale stopped answering. They run on the worker's thread with the worker's
// own socket and return what happened; the worker turns that into its row's
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/env.h"
#include "protocol/wire_observer.h"
#include "transport/tcp_client.h"

namespace veltrax {

inline constexpr uint32_t kConnectTimeoutMs = 1000;
inline constexpr int kOpenConnectionCalls = 3;

// Login attempts per worker: send and send-or-delete, receive, delete.
inline constexpr int kSendLoginAttempts = 5;
inline constexpr int kReceiveLoginAttempts = 3;
inline constexpr int kDeleteLoginAttempts = 3;
inline constexpr uint32_t kLoginExchangeTimeoutMs = 1000;
inline constexpr uint32_t kLoginPauseMs = 200;
inline constexpr uint32_t kLoginLimitMs = 10000;

// Connect calls of one Reconnect, and the budget of reconnections a transfer
// starts with and gets back after every valid reply (LAN only).
inline constexpr int kSendReconnectCalls = 3;
inline constexpr int kReceiveReconnectCalls = 4;
inline constexpr int kReconnectBudgetStart = 5;
inline constexpr int kReconnectBudgetRestored = 10;

// Dotted decimal text of an IPv4 address with its terminator.
inline constexpr size_t kResolvedAddressSize = 16;

// Resolves the relay server's host name to the dotted text of its first IPv4
// address. Returns false when no socket can be created (a line saying so goes
// to standard output) or the lookup fails; true with address empty when the
// name has no IPv4 address. Safe on many threads at once.
bool ResolveHost(platform::Env& env, const char* host_name, char (&address)[kResolvedAddressSize]);

// Up to three Connect calls of 1000 ms. Returns true once one succeeded,
// false when none did.
bool OpenConnection(TcpClient& socket, const char* host, int port);

// What a relay login came to.
enum class LoginOutcome {
  Accepted,
  TimedOut,        // the overall limit passed before an attempt could start
  NoAnswer,        // an exchange failed: the relay is not answering
  NotRegistered,   // the relay knows no such scale
  WrongPassword,   // the relay refused the password
  AttemptsRunOut,  // no attempt brought an answer that decides
};

// Logs the scale in at the relay server over the connected socket.
// password is the job's 8-bit text, untrimmed. observer, when given, sees
// each login frame sent and each answer received. Its pauses and its limit
// go by env.
LoginOutcome RelayLogin(platform::Env& env, TcpClient& socket, uint32_t scale_id,
                        std::string_view password, int attempts, WireObserver* observer = nullptr);

// Closes the connection and makes up to connect_calls Connect calls; takes one
// unit off budget whatever the outcome. Reports nothing; returns whether a
// connection came back.
bool Reconnect(TcpClient& socket, const char* host, int port, int connect_calls, int& budget);

}  // namespace veltrax
