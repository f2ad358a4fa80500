// What the protocols need from a link: whole writes, reads under the link's
// time-out rules, and throwing away stale input. The Communicator is the real
// one; tests script one, or replay a recorded --trace log through one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/link_options.h"

namespace kt9 {

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // One write of the whole run; its success.
  virtual bool WriteBytes(const uint8_t* data, std::size_t count) = 0;

  // Up to `count` bytes (kLinkQueueSize when 0) into `out` (replaced). Ends
  // when `count` bytes are in, when no first byte comes within `firstByte`,
  // when the link's inter-byte time-out passes between two bytes, or at the
  // read's overall limit. False only when the read itself fails (a hung-up
  // port); a time-out succeeds with what came, possibly nothing.
  virtual bool ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) = 0;

  // Throws away whatever input is already waiting, without waiting for more.
  virtual bool Drain() = 0;

  // The time-outs and pauses the protocols run under.
  virtual const LinkOptions& Options() const = 0;

  // Whether the stream can carry anything at all (a port that is open). A
  // stream handed to an operation is open; one closed under it is not.
  virtual bool IsOpen() const { return true; }

  // Whether a read has failed since the stream was opened: the port is gone
  // (the cable pulled), not merely silent. Nothing more can be asked then.
  virtual bool Lost() const { return false; }

  // The operation is done with the pedal: a port is closed, so the pedal is
  // free (for another program, or to be unplugged) before the user is asked
  // anything more. Nothing is sent afterwards.
  virtual void Release() {}
};

}  // namespace kt9
