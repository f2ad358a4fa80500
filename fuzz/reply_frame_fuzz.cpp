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
#include "link/communicator.h"
#include "link/device_requests.h"

using kt9::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  kt9::Communicator link(kt9::LinkOptions{});  // never opened: only its reply parser is used
  for (std::size_t i = 0; i < size; ++i) {
    if (kt9::ParseReplyByte(link, data[i]) != 1) continue;
    const kt9::ReplyParser& reply = link.Parser();
    Require(reply.received <= reply.payload.size(), "the payload buffer holds every byte received");
    const std::span<const uint8_t> payload(reply.payload.data(), reply.received);
    const std::vector<uint8_t> frame = kt9::BuildFrame(reply.command, reply.address, reply.length, payload);
    Require(frame.size() <= i + 1, "an accepted frame fits in the bytes received");
    const std::span<const uint8_t> arrived(data + i + 1 - frame.size(), frame.size());
    Require(std::equal(arrived.begin(), arrived.end(), frame.begin()), "an accepted frame is one the request side builds");
  }
  return 0;
}
