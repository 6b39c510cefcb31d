// A simulated scale on the simulated network. It keeps its tables with the
// simulator's own table logic (scale-sim's Tables), answers every frame as
// scale-sim does, and misbehaves as its fault profile says. Each fault is
// decided by the message and its attempt, not by the order of draws: the
// draws for a frame come from a hash of the run's seed, the scale, the
// message's place among the distinct messages the scale has read (by their
// bytes) and how often that message came before; a connect try's from its
// place among the scale's tries. Two clients that send the same messages
// therefore meet the same faults at the same messages, however differently
// they retry. It keeps what passed on each of its connections, for the
// run's digest, and counts the frames it read and the faults it applied.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/sim/sim_network.h"
#include "scale-sim/reply_fields.h"
#include "scale-sim/sim_frame.h"
#include "scale-sim/sim_tables.h"

namespace veltrax::simulation {

// Chances are per mille, per frame unless said otherwise.
struct FaultProfile {
  uint32_t drop_frame = 0;  // the frame never reaches the scale: no change, no answer
  uint32_t lose_reply = 0;  // the scale stores the frame, then its answer is lost
  uint32_t late = 0;        // the answer comes late_lo..late_hi ms late
  uint32_t late_lo = 0, late_hi = 0;
  uint32_t split = 0;  // the answer comes in 2 to 4 pieces with pauses
  uint32_t split_pause_lo = 1, split_pause_hi = 600;  // of split_pause_lo..hi ms each
  uint32_t duplicate = 0;                             // an answer with a record comes twice
  uint32_t stale = 0;           // a read is first answered with the record before it
  bool stale_for_ever = false;  // every read of a numbered table that finds a record
                                // is answered only with the record before it
  bool stale_once = false;      // such a read is first answered with the record before
                                // it, once per request: asked again, it gets its own
  uint32_t repeat = 0;          // a read of table 1992 is answered with the record it
                                // was asked after, one the scale sent already
  uint32_t garble = 0;          // a byte of the answer's record changes on the way
  uint32_t ack_twice = 0;       // an answer without a record goes twice, in one segment
  uint32_t status_behind = 0;   // an answer with a record has a bare status answer
                                // behind it, in the same segment
  uint32_t ack_again = 0;       // an answer to a change comes again in a segment of its
                                // own, 1 to 10 ms behind: before a sender's next frame,
                                // which waits 30 ms after each answer
  // What the scale stores as its replies' CRC. A scale that fills it has a
  // reply garbled only once the library must know that it fills it (see
  // SimScale::LibraryKnowsTheChecksums); one that does not is garbled at
  // the profile's rate, a change no client can see.
  sim::ReplyCrc reply_crc = sim::ReplyCrc::Right;
  // (its checksum then fails)
  uint32_t short_record = 0;  // a read's record comes shorter than the table's, its
                              // Length to match (only where the table's records are whole)
  bool trim_records = false;  // the scale leaves the zeros off the end of the long texts'
                              // and the blocks' records it sends, as the protocol lets it
  uint32_t reject = 0;        // a write is refused with reject_status (1 or 2)
  uint8_t reject_status = 1;
  bool reject_every_change = false;  // deletes and clear orders are refused too
  bool first_record = false;         // every read is answered with its table's first record
  bool stream = false;         // after answering a read, sends that answer again every ms until
                               // the connection ends: the line never goes quiet
  uint32_t close_after = 0;    // the scale closes each connection once it answered this
                               // many frames, and reads no more of it (0: never)
  uint32_t reset_after = 0;    // the same with a reset (when close_after is 0)
  uint8_t lacking_status = 0;  // the status of a delete of a record the scale lacks
  uint32_t bad_mark = 0;       // the answer opens with 2 instead of 102
  uint32_t short_reply = 0;    // only the first 14 bytes of the answer come
  uint32_t reset = 0;          // the connection is reset after the frame (answer or not)
  uint32_t close = 0;          // the scale closes the connection after answering
  uint32_t hold_reading = 0;   // after the frame the scale reads nothing for hold_lo..hold_hi ms
  uint32_t hold_lo = 0, hold_hi = 0;
  uint32_t window = 0;   // the scale's receive buffer per connection, bytes; 0: no limit
  uint32_t restart = 0;  // the scale restarts: every connection reset, unsent answers lost
  uint32_t boot_lo = 0, boot_hi = 0;       // how long a restart refuses connects, ms
  uint32_t refuse = 0;                     // per connect try: refused
  uint32_t stall = 0;                      // per connect try: never answered
  uint32_t accept_hi = 5;                  // per connect try: accepted within 0..accept_hi ms
  uint32_t answer_lo = 1, answer_hi = 20;  // the scale's own time to answer, ms

  std::string Describe() const;
  // No fault at all: every frame reaches the scale and is answered once, in
  // time, whole and right, and every connect is accepted. (How the scale
  // fills its replies' checksum, its receive buffer, the status of a delete
  // of a record it lacks and whether it trims its records are its ways, not
  // faults.)
  bool Sound() const;
};

// Adds to profile what makes this scale misbehave as scale-sim's fault of
// that text does ("silent", "late=MS", "close-after=N", "reset-after=N",
// "split", "reject=S", "stale", "stale-ever", "repeat", "stream",
// "bad-mark", "short", "refuse"); false for any other text.
bool AddScaleSimFault(const std::string& text, FaultProfile* profile);

class SimScale : public platform::sim::Server {
 public:
  SimScale(platform::sim::Scheduler& scheduler, platform::sim::Network& network, int number,
           const FaultProfile& profile);

  sim::Tables& Tables() { return tables_; }
  int Number() const { return number_; }
  uint64_t FramesApplied() const { return frames_applied_; }
  // Whole frames the scale read, on every connection (frames it stopped
  // reading after close_after or reset_after are not read).
  uint64_t FramesRead() const { return frames_read_; }
  // How often one of the profile's faults was applied: a frame lost, an
  // answer changed, late, cut, doubled or lost, a connection ended, a
  // connect try refused or left hanging.
  uint64_t FaultsMet() const { return faults_met_; }
  // The span of the scale's traffic: from its first connect try to the last
  // thing that happened on any connection (a try, bytes, an end), in
  // virtual time; 0 and 0 when nobody tried.
  uint64_t FirstTryAt() const;
  uint64_t LastActivityAt() const;
  // What passes on one connection is bounded; a connection past the bound
  // is reset, the scale takes no connection after it, and this tells which
  // (empty while every connection stayed within it).
  static constexpr uint64_t kConnectionBytesBound = 16ull << 20;
  const std::string& OverBound() const { return over_bound_; }
  // Ends the scale's part in the run: every connection is reset, and from
  // now on it refuses every connect and reads nothing, so that the run's
  // clients fail and end.
  void PullThePlug();
  // Pulls the plug at the first frame or answer after *alarm is raised.
  void WatchAlarm(const std::atomic<bool>* alarm) { alarm_ = alarm; }
  // Bytes of the library's streams that were no whole frame: the start of a
  // frame followed by another frame's first byte, on one connection. Empty
  // when every stream held only whole frames.
  const std::string& BrokenStream() const { return broken_stream_; }
  // From now on the scale judges every frame by its table's rules
  // (table_rules.h): one its table does not take it refuses with status 2
  // and changes nothing for. The simulation's scales judge; a test that
  // hands a scale frames of its own making leaves them to it.
  void JudgeFrames() { judges_frames_ = true; }
  // The first frame the scale refused so, and why; empty while every frame
  // was one of its table's.
  const std::string& Misshaped() const { return misshaped_; }

  // One connect try to this scale and what passed on it, in virtual time.
  struct WireChunk {
    uint64_t at;
    bool to_scale;  // the library's bytes as the scale read them; else the scale's as it sent them
    sim::Bytes bytes;
  };
  struct ConnectionLog {
    Connect answer = Connect::Accept;
    uint64_t tried_at = 0;
    std::vector<WireChunk> chunks;
    const char* end = "open";  // who ended it, and how
    uint64_t end_at = 0;
  };
  // The scale's connect tries in the order they came.
  const std::vector<ConnectionLog>& Connections() const { return log_; }

  // Whether the reply bytes at offset of the stream the scale sent on its
  // latest connection were its answer to this frame (any copy of it).
  // Bytes it sent as the answer to another frame, or sent at no frame's
  // asking, are not.
  bool AnsweredAt(uint64_t offset, const sim::Bytes& frame) const;

  ConnectAnswer OnConnect(platform::sim::ConnId connection) override;
  uint32_t ReceiveWindow() const override { return profile_.window; }
  void OnAccepted(platform::sim::ConnId connection) override;
  void OnData(platform::sim::ConnId connection, const uint8_t* bytes, size_t count) override;
  void OnClosed(platform::sim::ConnId connection) override;

 private:
  void Handle(platform::sim::ConnId connection, const sim::Frame& frame);
  // The answer to a read in place of the table's own, as the profile's
  // faults make it (nothing changed when none applies).
  void MisreadAnswer(const sim::Frame& frame, platform::sim::Random& draws,
                     sim::TableAnswer& answer, const std::string& what);
  // The record of a read's answer as the scale sends it: trimmed where its
  // way is to, or cut short by the profile's fault.
  void SizeRecord(const sim::Frame& frame, platform::sim::Random& draws, sim::TableAnswer& answer,
                  const std::string& what);
  // The draws for this frame: keyed by the message and its attempt.
  platform::sim::Random DrawsFor(const sim::Frame& frame);
  // One draw of a fault's chance, counted when it hits.
  bool Fault(platform::sim::Random& draws, uint32_t chance);
  // Counts bytes that passed on a connection; false once past the bound.
  bool WithinBound(platform::sim::ConnId connection, size_t count);
  // Sends the answer after delay, unless the scale restarted or the
  // connection ended meanwhile.
  // How the library judges a reply's CRC, as far as the scale can tell.
  enum class Sent { Other, Holds, Fails, Cut };
  void Answer(platform::sim::ConnId connection, sim::Bytes reply, uint64_t delay,
              Sent kind = Sent::Other);
  // Whether the replies the client has read so far include a run of whole
  // replies whose CRC held long enough that the library counts this scale
  // as filling its checksums (with room for replies it read but did not
  // judge, and none cut short among them, which could have run together).
  bool LibraryKnowsTheChecksums();
  sim::Bytes Seal(sim::Bytes reply);
  void Restart(platform::sim::Random& draws);
  void Trace(const std::string& line);
  ConnectionLog* LogOf(platform::sim::ConnId connection);
  void LogEnd(platform::sim::ConnId connection, const char* end);

  platform::sim::Scheduler& scheduler_;
  platform::sim::Network& network_;
  const int number_;
  const FaultProfile profile_;
  sim::Tables tables_;
  // Sends reply again every kStreamEveryMs while the connection lasts.
  void StreamFrom(platform::sim::ConnId connection, sim::Bytes reply, uint64_t at);

  std::map<platform::sim::ConnId, sim::FrameGatherer> sessions_;
  std::map<platform::sim::ConnId, uint32_t> answered_;  // frames handled, per connection
  // The request a stale_once scale last answered stale: (table, number).
  std::pair<uint16_t, uint32_t> stale_request_{0, 0};
  uint64_t generation_ = 0;  // moves on at every restart
  uint64_t booting_until_ = 0;
  uint64_t busy_until_ = 0;  // the scale answers its frames one after another
  uint64_t frames_applied_ = 0;
  uint64_t frames_read_ = 0;
  uint64_t faults_met_ = 0;
  // The distinct messages read so far, by their bytes, with their place
  // and how often each came.
  std::map<sim::Bytes, std::pair<uint32_t, uint32_t>> messages_;
  std::map<platform::sim::ConnId, uint64_t> bytes_on_;  // both ways, per connection
  std::string over_bound_;
  bool unplugged_ = false;
  const std::atomic<bool>* alarm_ = nullptr;
  struct SentReply {
    uint64_t end;  // the byte of the connection's stream just behind it
    Sent kind;
  };
  std::map<platform::sim::ConnId, std::deque<SentReply>> sent_;
  std::map<platform::sim::ConnId, uint64_t> sent_bytes_;
  // What each stretch of a connection's stream answered.
  struct Answered {
    uint64_t begin, end;
    sim::Bytes frame;
  };
  std::map<platform::sim::ConnId, std::vector<Answered>> answered_at_;
  sim::Bytes answering_;        // the frame being handled
  uint32_t drawn_attempt_ = 0;  // how often the frame being handled came before
  // An answer that goes out within this long of its frame is one the
  // client is still waiting for.
  static constexpr uint64_t kPromptMs = 50;
  platform::sim::ConnId latest_ = 0;
  int held_in_a_row_ = 0;
  bool checksums_known_ = false;
  std::mt19937 crc_random_;
  std::string broken_stream_;
  bool judges_frames_ = false;
  std::string misshaped_;
  std::vector<ConnectionLog> log_;
  std::map<platform::sim::ConnId, size_t> log_index_;
};

}  // namespace veltrax::simulation
