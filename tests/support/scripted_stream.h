// A link played by the test, for protocol tests without a pseudo-terminal:
// each request written gets the next scripted answer, a list of bursts. A
// read takes bytes from the current burst only; the end of a burst is
// silence, as a gap longer than the inter-byte time-out is on a real line.
// Bytes left unread when the next request goes out run on into its answer.
// A recorded --trace log turns into such a script (FromTrace), so a session
// can be replayed against the code.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/byte_stream.h"

namespace kt9::test {

using Bytes = std::vector<uint8_t>;

class ScriptedStream : public ByteStream {
 public:
  explicit ScriptedStream(LinkOptions options = {}) : options_(std::move(options)) {}

  // The answer to the next request without one: its bursts, in order. A
  // request with no answer left gets silence.
  void Answer(std::vector<Bytes> bursts) { answers_.push_back(std::move(bursts)); }

  bool WriteBytes(const uint8_t* data, std::size_t count) override;
  bool ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) override;
  bool Drain() override;
  const LinkOptions& Options() const override { return options_; }

  // The link is gone: reads fail from now on.
  void HangUp() { hungUp_ = true; }
  bool Lost() const override { return hungUp_; }

  const std::vector<Bytes>& Written() const { return written_; }
  int Reads() const { return reads_; }
  // Reads that ended before they had their count: each of those waited out a
  // time-out on a real line (the first-byte wait when nothing came).
  int Silences() const { return silences_; }
  // The first-byte wait of every read, in order.
  const std::vector<std::chrono::milliseconds>& Waits() const { return waits_; }

 private:
  LinkOptions options_;
  std::deque<std::vector<Bytes>> answers_;
  std::deque<Bytes> pending_;  // bursts of the current answer not yet read
  std::vector<Bytes> written_;
  std::vector<std::chrono::milliseconds> waits_;
  int reads_ = 0;
  int silences_ = 0;
  bool hungUp_ = false;
};

// A --trace log as a script: every "recv" line after a "send" line is a
// burst of that request's answer (empty ones are silence), and the "send"
// lines are what the code must write, in order. Nothing when a line cannot
// be read.
struct TraceScript {
  std::vector<Bytes> sends;
  std::vector<std::vector<Bytes>> answers;
};
std::optional<TraceScript> ReadTrace(const std::string& text);

}  // namespace kt9::test
