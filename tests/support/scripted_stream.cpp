#include "tests/support/scripted_stream.h"

#include <sstream>

namespace kt9::test {

bool ScriptedStream::WriteBytes(const uint8_t* data, std::size_t count) {
  written_.emplace_back(data, data + count);
  // Whatever was left of an earlier answer stays ahead of this one, with no
  // gap: the new answer follows the request at once.
  if (!answers_.empty()) {
    std::vector<Bytes>& answer = answers_.front();
    for (std::size_t i = 0; i < answer.size(); ++i) {
      if (i == 0 && !pending_.empty()) {
        pending_.back().insert(pending_.back().end(), answer[0].begin(), answer[0].end());
      } else {
        pending_.push_back(std::move(answer[i]));
      }
    }
    answers_.pop_front();
  }
  return !hungUp_;
}

bool ScriptedStream::ReadBytes(std::size_t count, std::vector<uint8_t>& out, std::chrono::milliseconds firstByte) {
  out.clear();
  ++reads_;
  waits_.push_back(firstByte);
  if (hungUp_) return false;
  if (count == 0) count = kLinkQueueSize;
  while (!pending_.empty() && pending_.front().empty()) pending_.pop_front();
  if (!pending_.empty()) {
    Bytes& burst = pending_.front();
    const std::size_t take = std::min(count, burst.size());
    out.assign(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(take));
    burst.erase(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(take));
    if (burst.empty()) pending_.pop_front();
  }
  if (out.size() < count) ++silences_;
  return true;
}

bool ScriptedStream::Drain() {
  pending_.clear();
  return !hungUp_;
}

std::optional<TraceScript> ReadTrace(const std::string& text) {
  TraceScript script;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double seconds = 0;
    std::string direction, count;
    if (!(fields >> seconds >> direction >> count) || count.empty() || count.back() != ':') return std::nullopt;
    Bytes bytes;
    for (std::string hex; fields >> hex;) bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    if (bytes.size() != std::stoul(count)) return std::nullopt;
    if (direction == "send") {
      script.sends.push_back(bytes);
      script.answers.emplace_back();
    } else if (direction == "recv" && !script.answers.empty()) {
      script.answers.back().push_back(bytes);
    }
  }
  return script;
}

}  // namespace kt9::test
