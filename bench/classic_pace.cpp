#include "bench/classic_pace.h"

#include <algorithm>
#include <thread>

#include "protocol/bootloader_frame.h"

namespace kt9::bench {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBeforeReply{50};
constexpr milliseconds kBetweenBusyPolls{100};
constexpr milliseconds kAfterEmptyAck{50};
constexpr milliseconds kPerByte{20};
constexpr milliseconds kReadConstant{100};
constexpr milliseconds kBootSilence{100};

}  // namespace

ClassicPace::ClassicPace(ByteStream& link) : link_(link), options_(link.Options()) {
  options_.pacing.afterRequest = kBeforeReply;
  options_.pacing.betweenBusyPolls = kBetweenBusyPolls;
  options_.pacing.betweenEmptyAcks = kAfterEmptyAck;
}

bool ClassicPace::ReadBytes(std::size_t count, std::vector<uint8_t>& out, milliseconds firstByte) {
  const milliseconds classicWait = kPerByte * static_cast<long>(count) + kReadConstant;
  const bool read = link_.ReadBytes(count, out, std::max(firstByte, classicWait));
  // The first programs ended a bootloader reply only on the pedal's silence.
  if (read && !out.empty() && out.front() == kBootFrameStart) std::this_thread::sleep_for(kBootSilence);
  return read;
}

}  // namespace kt9::bench
