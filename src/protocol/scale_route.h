// How a worker reaches its scale: directly, at the scale's own address and
// port, or through the relay server, which forwards one connection to the
// scale that its login names. The job start makes one route per row; the
// worker's link asks it where to connect, how to make a new connection
// ready, whether a connection may be opened again, and what becomes of the
// answers a connection still owes when a new message is due.
//
// A route never changes once made, and every call is const: the job start
// and the worker's thread may hold the same one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/env.h"
#include "protocol/connection.h"
#include "protocol/wire_observer.h"
#include "transport/tcp_client.h"

namespace veltrax {

// A host name with its terminator fits 20 bytes; a password is kept to its
// first 32 bytes (the relay login carries only 12 of them).
inline constexpr size_t kMaxHostBytes = 20;
inline constexpr size_t kMaxPasswordBytes = 32;

class ScaleRoute {
 public:
  // Before a new message, the answers still owed get at least a second of
  // quiet where nothing else can settle them (see RelayedRoute), and never
  // more where a new connection can (see DirectRoute).
  static constexpr uint32_t kOwedQuietMs = 1000;

  virtual ~ScaleRoute() = default;
  ScaleRoute(const ScaleRoute&) = delete;
  ScaleRoute& operator=(const ScaleRoute&) = delete;

  // The scale's address, or the relay's host name: up to its first NUL and
  // at most kMaxHostBytes.
  const std::string& Host() const { return host_; }
  int32_t Port() const { return port_; }

  // Fills address with what the connection goes to. False when a name
  // could not be looked up at all; true with address empty when it has no
  // IPv4 address (the connect then fails).
  virtual bool Resolve(platform::Env& env, std::string& address) const = 0;

  // Makes a connection just opened ready for the transfer, trying up to
  // attempts times where that takes an exchange. Accepted when it is ready.
  // observer, when given, sees every frame this sends and receives.
  virtual LoginOutcome LogIn(platform::Env& env, TcpClient& socket, int attempts,
                             WireObserver* observer) const = 0;

  // Whether a message that spent its attempts on one connection may go
  // again on a new one (within the exchange's budget of reconnections).
  virtual bool Reopens() const = 0;

  // How long the answers a connection still owes are waited for before a
  // new message, given the message's own time-out and the slowest answer
  // this connection has had.
  virtual uint32_t OwedWaitMs(uint32_t timeout_ms, uint32_t slowest_answer_ms) const = 0;

  // An answer was still owed when that wait ended: afterwards the
  // connection owes nothing, so nothing late can answer the new message.
  // address is what Resolve gave; connect_calls the Connect calls a new
  // connection may take.
  virtual void SettleOwed(TcpClient& socket, const std::string& address,
                          int connect_calls) const = 0;

 protected:
  ScaleRoute(const std::string& host, int32_t port);

 private:
  const std::string host_;
  const int32_t port_;
};

// The scale at its own address: nothing to look up or log in to, and a new
// connection whenever one is in doubt.
class DirectRoute final : public ScaleRoute {
 public:
  // An answer late by more than three times this scale's slowest is not
  // worth a wait, with this floor for a scale seen only to answer at once.
  static constexpr uint32_t kOwedFloorMs = 200;

  // address: dotted IPv4 text.
  DirectRoute(const std::string& address, int32_t port) : ScaleRoute(address, port) {}

  bool Resolve(platform::Env& env, std::string& address) const override;
  // Accepted at once: nothing is sent.
  LoginOutcome LogIn(platform::Env& env, TcpClient& socket, int attempts,
                     WireObserver* observer) const override;
  bool Reopens() const override { return true; }
  // min(timeout, kOwedQuietMs, max(kOwedFloorMs, 3 x slowest)): a new
  // connection settles any debt for the price of a connect.
  uint32_t OwedWaitMs(uint32_t timeout_ms, uint32_t slowest_answer_ms) const override;
  // Closes the connection and opens a new one (connect_calls Connect calls),
  // charged to no budget.
  void SettleOwed(TcpClient& socket, const std::string& address, int connect_calls) const override;
};

// Through the relay server, logged in with the scale's
// identifier and password. The relay forwards one connection only, so it is
// never opened again.
class RelayedRoute final : public ScaleRoute {
 public:
  // relay_host: a host name or dotted IPv4 text; port: the relay's, whatever
  // the scale's own is. password: 8-bit text, cut to kMaxPasswordBytes and
  // without the bytes 0..32 at both ends; it goes nowhere but into the
  // login frame.
  RelayedRoute(const std::string& relay_host, int32_t port, uint32_t scale_id,
               const std::string& password);
  // The password is wiped.
  ~RelayedRoute() override;

  // The relay host's first IPv4 address.
  bool Resolve(platform::Env& env, std::string& address) const override;
  // The relay login (RelayLogin).
  LoginOutcome LogIn(platform::Env& env, TcpClient& socket, int attempts,
                     WireObserver* observer) const override;
  bool Reopens() const override { return false; }
  // min(timeout, max(kOwedQuietMs, slowest)): a scale seen to take longer
  // gets as long.
  uint32_t OwedWaitMs(uint32_t timeout_ms, uint32_t slowest_answer_ms) const override;
  // Writes the debt off: the connection is the only one there is.
  void SettleOwed(TcpClient& socket, const std::string& address, int connect_calls) const override;

  uint32_t ScaleId() const { return scale_id_; }

 private:
  const uint32_t scale_id_;
  std::string password_;  // not const: wiped at the end
};

}  // namespace veltrax
