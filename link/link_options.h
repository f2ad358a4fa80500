// How the link to the pedal is timed: the read and write time-outs of the
// serial port, the pauses of the request protocol, and where the port is.
// The serial port and both protocols take their timing from here.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace kt9 {

// Driver queues and the largest single raw read.
inline constexpr std::size_t kLinkQueueSize = 3673;

// Read and write time-outs. A read waits up to a bound fitted to its request
// for the first byte of the reply; once bytes flow it ends when it has what it
// asked for or when `interByte` passes without a byte (a reply cut short), and
// never runs longer than that bound plus `perByte` for each byte asked for.
// A write of N bytes may take perByte * N + `constant`. Tests shorten them;
// the defaults are the pedal's values.
struct LinkTimeouts {
  std::chrono::milliseconds interByte{100};
  std::chrono::milliseconds perByte{20};
  std::chrono::milliseconds constant{100};
  // The pedal starts every reply within a few milliseconds of a request,
  // status polls and acknowledgements included: a second of silence means
  // nobody is answering.
  std::chrono::milliseconds reply{1000};
  // The bootloader answers an erase only once the pages are erased; the whole
  // main program (170 pages) takes it several seconds, so the wait grows with
  // the page count (170 pages: 21 s, what a single read gave it before).
  std::chrono::milliseconds erasePerPage{125};
};

// The pauses of the request protocol. The ones left are for the pedal's
// storing: after a write it is busy until the data is in its memory, and the
// first programs for the pedal gave it half a second more after the system
// record, which changes how the whole pedal works. Tests shorten them; the
// defaults are the pedal's values.
struct RequestPacing {
  std::chrono::milliseconds afterRequest{0};        // before a reply is read (0: the read waits anyway)
  std::chrono::milliseconds afterSystemWrite{500};  // after the system record is stored
  std::chrono::milliseconds betweenBusyPolls{10};   // a busy pedal is asked again this soon
  std::chrono::milliseconds betweenEmptyAcks{0};    // after an empty read for a patch write's ack
  // A pedal busy for longer has failed the write. Storing a record takes the
  // pedal milliseconds; five seconds is a thousand times that, and still
  // ends the restore of a pedal stuck busy well within ten seconds of the
  // write that stuck it, instead of the half minute an owner would not sit
  // through.
  std::chrono::milliseconds busyLimit{5000};
};

// How a Communicator finds and watches its port.
struct LinkOptions {
  std::string port;       // explicit port path or usb:VID:PID[:SERIAL]; empty: discover the pedal
  bool trace = false;     // hex dump of every byte crossing the link to stderr
  LinkTimeouts timeouts;  // working time-outs
  RequestPacing pacing;   // pauses of the request protocol

  // Port from KT9_PORT, trace from KT9_TRACE=1, default time-outs.
  static LinkOptions FromEnvironment();
};

// How long a read for a reply waits for its first byte: the reply time-out,
// whatever the reply's length (a reply ends at its frame, not at a time).
std::chrono::milliseconds FirstByteWait(const LinkOptions& options, std::size_t count);

}  // namespace kt9
