// The pace of the first programs for the pedal, kept here for the benchmark
// to measure today's pace against; the programs themselves have one timing
// regime. A byte stream over the real link that adds what those programs
// spent: a 50 ms pause before every reply, 100 ms between busy polls, 50 ms
// after an empty acknowledgement read, every read waited for 20 ms a byte +
// 100 ms before its first byte, and a bootloader reply taken only after
// 100 ms of silence.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "link/byte_stream.h"

namespace kt9::bench {

class ClassicPace : public ByteStream {
 public:
  explicit ClassicPace(ByteStream& link);

  bool WriteBytes(const uint8_t* data, std::size_t count) override { return link_.WriteBytes(data, count); }
  bool ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) override;
  bool Drain() override { return link_.Drain(); }
  const LinkOptions& Options() const override { return options_; }
  bool IsOpen() const override { return link_.IsOpen(); }
  bool Lost() const override { return link_.Lost(); }
  void Release() override { link_.Release(); }

 private:
  ByteStream& link_;
  LinkOptions options_;
};

}  // namespace kt9::bench
