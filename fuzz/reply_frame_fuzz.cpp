// The normal-mode reply parser on any byte stream, as the link's reads hand
// it over. Whatever the pedal (or a noisy cable) sends, a frame the parser
// accepts must be exactly the frame the request side would build from its
// fields, ending at the byte that completed it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/require.h"
#include "protocol/device_requests.h"
#include "protocol/reply_parser.h"

using kt9::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  kt9::ReplyParser reply;
  for (std::size_t i = 0; i < size; ++i) {
    // A read never asks for more than can still end the frame, so the frame
    // must not end before that many more bytes.
    const std::size_t fewest = reply.BytesToFrameEnd();
    const bool last = reply.State() == kt9::ReplyState::kEnd;
    const bool valid = reply.ParseReplyByte(data[i]);
    Require(last == (fewest == 1), "a frame ends exactly when one byte was still to come");
    if (!valid) continue;
    const std::vector<uint8_t> frame =
        kt9::BuildFrame(reply.Command(), reply.Address(), reply.Length(), reply.Payload());
    Require(frame.size() <= i + 1, "an accepted frame fits in the bytes received");
    const std::span<const uint8_t> arrived(data + i + 1 - frame.size(), frame.size());
    Require(std::equal(arrived.begin(), arrived.end(), frame.begin()), "an accepted frame is one the request side builds");
  }
  return 0;
}
