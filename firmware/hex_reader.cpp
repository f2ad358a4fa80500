#include "firmware/hex_reader.h"

#include "common/utf8_path.h"
#include "firmware/hex_record.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace kt9 {

namespace {

constexpr const char* kCannotOpen = "Could not open Hex file...";
constexpr const char* kMalformed = "Failure in hex file...";
constexpr const char* kBadChecksum = "Error in checksum...";
constexpr const char* kOutsideConfig = "Data in hex file outside config memory of PIC";
constexpr const char* kOutsideData = "Data in hex file outside data memory of PIC";
constexpr const char* kOutsideCode = "Data in hex file outside code memory of PIC";

// How a family maps file addresses onto the data and configuration images.
enum class DataPlacement { kEveryByte, kEvenBytes, kFirstTwoOfFour, kNone };

struct FamilyRules {
  uint32_t scale;             // program-counter address -> file address
  uint32_t configSpanFactor;  // configuration span in the file = factor * configSize
  DataPlacement data;
};

FamilyRules RulesOf(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::FAMILY_24XX:
    case DeviceFamily::FAMILY_CORE16:
      return {1, 1, DataPlacement::kEveryByte};
    case DeviceFamily::FAMILY_CORE14:
      return {2, 1, DataPlacement::kEvenBytes};
    case DeviceFamily::FAMILY_CORE24:
      return {2, 2, DataPlacement::kFirstTwoOfFour};
    case DeviceFamily::FAMILY_UNKNOWN:
      break;
  }
  return {1, 1, DataPlacement::kNone};
}

// One line, without its line feed and the carriage return before it. A line
// is never collected past the longest valid record plus one character, so a
// file without line ends cannot make the reader swallow it whole; the
// overlong line then fails its length test. Nothing when the file has ended.
std::optional<std::string> ReadLine(std::istream& in) {
  std::string line;
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() > kLongestHexLine + 1) return line;
  }
  if (!any) return std::nullopt;
  return line;
}

void StoreGrowing(std::vector<uint8_t>& bytes, std::size_t index, uint8_t value) {
  if (bytes.size() <= index) bytes.resize(index + 1, 0xFF);
  bytes[index] = value;
}

void ClearImage(FirmwareImage& image) {
  image.codeBytes.clear();
  image.codeUsed.clear();
  image.dataBytes.clear();
  image.configBytes.clear();
}

class HexLoader {
 public:
  HexLoader(FirmwareImage& image, const TargetDevice& target)
      : image_(image), target_(target), family_(ClassifyFamily(target.deviceName)), rules_(RulesOf(family_)) {}

  HexLoadResult Load(std::istream& in) {
    ClearImage(image_);
    upperAddress_ = 0;
    result_.loaded = ReadRecords(in);
    if (result_.loaded) Finish();
    return std::move(result_);
  }

 private:
  // True when the end-of-file record was reached.
  bool ReadRecords(std::istream& in) {
    for (;;) {
      // A file that ends before its end-of-file record reads as a blank line.
      ++lineNumber_;
      const std::optional<HexRecord> record = ParseHexRecord(ReadLine(in).value_or(std::string{}));
      if (!record) return Fail(kMalformed);
      const uint8_t expected = ComputeHexChecksum(*record);
      if (expected != record->checksum) {
        char line[16];
        std::snprintf(line, sizeof line, "%2X %2X\n", static_cast<unsigned>(expected),
                      static_cast<unsigned>(record->checksum));
        result_.checksumLine = line;
        return Fail(kBadChecksum);
      }
      if (record->type == kHexEndOfFile) return true;
      if (!Act(*record)) return false;
    }
  }

  bool Fail(std::string message) {
    result_.failure = std::move(message);
    return false;
  }

  void Warn(std::string message) {
    for (HexWarning& warning : result_.warnings) {
      if (warning.text == message) {
        ++warning.count;
        return;
      }
    }
    result_.warnings.push_back({std::move(message), 1});
  }

  bool Act(const HexRecord& record) {
    switch (record.type) {
      case kHexData:
        Place(record);
        return true;
      case kHexExtendedLinearAddress:
        // Two bytes make the upper address; a shorter record has none to give.
        if (record.count < 2) return Fail(kMalformed);
        upperAddress_ = static_cast<uint32_t>(record.data[0] << 8 | record.data[1]);
        return true;
      default:
        return Fail("unknown record type: " + std::to_string(record.type));
    }
  }

  // The regions are tested one after the other, each on its own: a record
  // that draws a message for one may still be stored by another.
  void Place(const HexRecord& record) {
    const uint32_t address = (upperAddress_ << 16) + record.address;
    Inspect(record, address);
    PlaceConfig(record, address);
    PlaceData(record, address);
    PlaceCode(record, address);
  }

  // The length tests look at how full an image already is, not at where the
  // record lies: a record that starts inside a region is stored whole, and
  // once the image is full every later record for it is refused. So an image
  // never grows past its region by more than one record.
  int64_t ConfigBase() const {
    const int64_t configAddress = target_.altConfigAddress != 0 ? target_.altConfigAddress : target_.configAddress;
    return configAddress * rules_.scale;
  }
  int64_t ConfigSpan() const { return int64_t{rules_.configSpanFactor} * target_.configSize; }
  int64_t DataBase() const { return int64_t{target_.dataAddress} * rules_.scale; }
  int64_t DataSpan() const { return int64_t{target_.dataSize} * rules_.scale; }

  // Whether a byte at this file address lands in one of the chip's memories.
  bool InsideChip(int64_t address) const {
    if (address < int64_t{target_.codeSize}) return true;
    if (address >= ConfigBase() && address < ConfigBase() + ConfigSpan()) return true;
    return address >= DataBase() && address < DataBase() + DataSpan();
  }

  // An erased instruction word reads FF FF FF; its fourth byte, which the
  // chip does not store, may be anything (the tool chain writes 0x00).
  bool ErasedByte(int64_t address, uint8_t value) const {
    if (value == 0xFF) return true;
    return family_ == DeviceFamily::FAMILY_CORE24 && address % 4 == 3;
  }

  // Notes what the placing rules would pass over in silence: data beyond the
  // chip's memories, and addresses that two records give different values.
  // The code memory and the configuration words are remembered byte by byte;
  // elsewhere every byte that is not erased is foreign anyway.
  void Inspect(const HexRecord& record, uint32_t address) {
    for (std::size_t i = 0; i < record.count; ++i) {
      const int64_t at = int64_t{address} + static_cast<int64_t>(i);
      const uint8_t value = record.data[i];
      if (!result_.firstForeignAddress && !InsideChip(at) && !ErasedByte(at, value)) {
        result_.firstForeignAddress = static_cast<uint32_t>(at);
      }
      if (at < int64_t{target_.codeSize}) {
        Remember(codeGiven_, target_.codeSize, static_cast<std::size_t>(at), at, value);
      } else if (at >= ConfigBase() && at < ConfigBase() + ConfigSpan()) {
        Remember(configGiven_, static_cast<std::size_t>(ConfigSpan()), static_cast<std::size_t>(at - ConfigBase()), at,
                 value);
      }
    }
  }

  // Per byte of a region: the line that last gave it (0: none yet) and the
  // value it gave.
  struct Given {
    std::vector<uint32_t> line;
    std::vector<uint8_t> value;
  };

  void Remember(Given& given, std::size_t regionSize, std::size_t index, int64_t address, uint8_t value) {
    if (given.line.empty()) {
      given.line.assign(regionSize, 0);
      given.value.assign(regionSize, 0);
    }
    if (given.line[index] != 0 && given.value[index] != value && !result_.overlap) {
      result_.overlap = HexOverlap{static_cast<uint32_t>(address), given.line[index], lineNumber_};
    }
    given.line[index] = lineNumber_;
    given.value[index] = value;
  }

  void PlaceConfig(const HexRecord& record, uint32_t address) {
    const int64_t base = ConfigBase();
    const int64_t span = ConfigSpan();
    if (address < base || address >= base + span) return;
    if (static_cast<int64_t>(image_.configBytes.size()) >= span) {
      Warn(kOutsideConfig);
      return;
    }
    const std::size_t offset = static_cast<std::size_t>(address - base);
    if (image_.configBytes.size() < offset + record.count) image_.configBytes.resize(offset + record.count, 0xFF);
    for (std::size_t i = 0; i < record.count; ++i) image_.configBytes[offset + i] = record.data[i];
  }

  void PlaceData(const HexRecord& record, uint32_t address) {
    const int64_t base = DataBase();
    const int64_t span = DataSpan();
    if (address < base || address >= base + span) return;
    if (static_cast<int64_t>(image_.dataBytes.size()) >= span) {
      Warn(kOutsideData);
      return;
    }
    const std::size_t offset = static_cast<std::size_t>(address - base);
    const std::size_t end = offset + record.count;
    std::vector<uint8_t>& data = image_.dataBytes;
    switch (rules_.data) {
      case DataPlacement::kEveryByte:
        if (data.size() < end) data.resize(end, 0xFF);
        for (std::size_t i = 0; i < record.count; ++i) data[offset + i] = record.data[i];
        break;
      case DataPlacement::kEvenBytes:
        if (data.size() < end / 2) data.resize(end / 2, 0xFF);
        for (std::size_t i = 0; i < record.count; ++i) {
          if ((offset + i) % 2 == 0) StoreGrowing(data, (offset + i) / 2, record.data[i]);
        }
        break;
      case DataPlacement::kFirstTwoOfFour:
        // Each instruction word holds two data bytes in its low and middle byte.
        if (data.size() < end / 2) data.resize(end / 2, 0xFF);
        for (std::size_t i = 0; i < record.count; ++i) {
          const std::size_t at = offset + i;
          if (at % 4 < 2) StoreGrowing(data, at / 4 * 2 + at % 4, record.data[i]);
        }
        break;
      case DataPlacement::kNone:
        break;
    }
  }

  void PlaceCode(const HexRecord& record, uint32_t address) {
    if (address >= target_.codeSize) return;
    if (image_.codeBytes.size() >= target_.codeSize) {
      Warn(kOutsideCode);
      return;
    }
    const std::size_t end = std::size_t{address} + record.count;
    if (image_.codeBytes.size() < end) {
      image_.codeBytes.resize(end, 0xFF);
      image_.codeUsed.resize(end, false);
    }
    for (std::size_t i = 0; i < record.count; ++i) {
      image_.codeBytes[address + i] = record.data[i];
      image_.codeUsed[address + i] = true;
    }
  }

  void Finish() {
    std::vector<uint8_t>& config = image_.configBytes;
    if (family_ == DeviceFamily::FAMILY_CORE24) {
      // The tool chain writes each 16-bit configuration word as a whole
      // instruction word of four bytes; keep its low and high byte.
      for (std::size_t off = 0; off < config.size(); off += 4) {
        config[off / 2] = config[off];
        if (off + 1 < config.size()) config[off / 2 + 1] = config[off + 1];
      }
      config.resize(target_.configSize, 0x00);
    }
    config.resize(target_.configSize, 0xFF);
    BuildConfigMask();
    if (family_ == DeviceFamily::FAMILY_CORE14) {
      // 14-bit instruction words: the high byte holds six bits.
      for (std::size_t i = 1; i < image_.codeBytes.size(); i += 2) image_.codeBytes[i] &= 0x3F;
      for (std::size_t i = 1; i < config.size(); i += 2) config[i] &= 0x3F;
    }
  }

  void BuildConfigMask() {
    std::vector<uint32_t>& mask = image_.configMask;
    mask.assign(image_.configBytes.size(), 0);
    if (mask.empty()) return;
    const bool wordPairs = family_ == DeviceFamily::FAMILY_CORE14 || family_ == DeviceFamily::FAMILY_CORE24;
    if (family_ == DeviceFamily::FAMILY_CORE14 && 2 * target_.configWords.size() != mask.size()) {
      Warn("invalid number of config words for " + target_.deviceName);
    }
    for (std::size_t k = 0; k < target_.configWords.size(); ++k) {
      const uint32_t word = WordMask(target_.configWords[k]);
      if (wordPairs) {
        if (2 * k < mask.size()) mask[2 * k] = word & 0xFF;
        if (2 * k + 1 < mask.size()) mask[2 * k + 1] = word >> 8 & 0xFF;
      } else if (k < mask.size()) {
        mask[k] = word;
      }
    }
  }

  FirmwareImage& image_;
  const TargetDevice& target_;
  DeviceFamily family_;
  FamilyRules rules_;
  uint32_t upperAddress_ = 0;
  uint32_t lineNumber_ = 0;
  Given codeGiven_;
  Given configGiven_;
  HexLoadResult result_;
};

}  // namespace

std::vector<std::string> HexLoadResult::Messages() const {
  std::vector<std::string> messages;
  for (const HexWarning& warning : warnings) {
    messages.push_back(warning.count == 1 ? warning.text
                                          : warning.text + " (" + std::to_string(warning.count) + " records)");
  }
  if (!failure.empty()) messages.push_back(failure);
  return messages;
}

HexLoadResult LoadHexFile(FirmwareImage& image, const std::string& path, const TargetDevice& target) {
  // A folder opens as a stream on some systems and then reads as empty.
  std::error_code error;
  std::ifstream in;
  if (!std::filesystem::is_directory(PathFromUtf8(path), error)) in.open(PathFromUtf8(path), std::ios::binary);
  if (!in.is_open()) {
    ClearImage(image);
    HexLoadResult result;
    result.failure = kCannotOpen;
    return result;
  }
  image.fileName = path;
  return LoadHexStream(image, in, target);
}

HexLoadResult LoadHexStream(FirmwareImage& image, std::istream& in, const TargetDevice& target) {
  return HexLoader(image, target).Load(in);
}

}  // namespace kt9
