#include "tests/support/scripted_stream.h"

#include <cctype>
#include <cstdlib>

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

namespace {

// Two hexadecimal digits, as the trace writes a byte.
std::optional<uint8_t> HexByte(const std::string& token) {
  if (token.size() != 2 || !std::isxdigit(static_cast<unsigned char>(token[0])) ||
      !std::isxdigit(static_cast<unsigned char>(token[1]))) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(std::strtoul(token.c_str(), nullptr, 16));
}

// Every token of `text` as a byte; nothing when one is not a byte.
std::optional<Bytes> HexBytes(std::istream& text) {
  Bytes bytes;
  for (std::string token; text >> token;) {
    const std::optional<uint8_t> byte = HexByte(token);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  return bytes;
}

}  // namespace

// A line "   0.030 recv 625: <decoded frame>" starts a run of bytes; its hex
// follows on indented lines, 32 bytes a line. Older traces put the hex on
// the line itself, with nothing decoded.
std::optional<TraceScript> ReadTrace(const std::string& text) {
  TraceScript script;
  std::istringstream lines(text);
  std::string direction;
  Bytes bytes;
  std::size_t expected = 0;
  const auto finish = [&]() {
    if (bytes.size() != expected) return false;
    if (direction == "send") {
      script.sends.push_back(bytes);
      script.answers.emplace_back();
    } else if (direction == "recv" && !script.answers.empty()) {
      script.answers.back().push_back(bytes);
    }
    direction.clear();
    return true;
  };
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double seconds = 0;
    std::string word, count;
    if (fields >> seconds >> word >> count && !count.empty() && count.back() == ':') {
      if (!direction.empty()) return std::nullopt;  // the run before was cut short
      direction = word;
      bytes.clear();
      expected = std::strtoul(count.c_str(), nullptr, 10);
      const std::optional<Bytes> inline_ = HexBytes(fields);  // an older trace's bytes, or a decoded reading
      if (inline_ && inline_->size() == expected) bytes = *inline_;
    } else {
      std::istringstream hex(line);
      const std::optional<Bytes> more = HexBytes(hex);
      if (!more || direction.empty()) return std::nullopt;
      bytes.insert(bytes.end(), more->begin(), more->end());
    }
    if (!direction.empty() && bytes.size() == expected && !finish()) return std::nullopt;
  }
  if (!direction.empty()) return std::nullopt;  // a run cut short
  return script;
}

}  // namespace kt9::test
