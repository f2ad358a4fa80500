// The backup file reader on any text, then a round trip: whatever it reads
// must write out and read back to the same records, and writing those again
// must give the same text. Backup files are made by hand as well as by the
// pedal's tools, so the reader sees anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "records/field_table.h"
#include "fuzz/require.h"

namespace {

using kt9::fuzz::Require;

constexpr std::size_t kRoundTripPatches = 4;

// The file format has no escaping, so a name that holds a '<' can hold a tag
// and then does not survive a round trip (the reader's tests show how); such
// files are read safely but not compared.
bool NamesHoldTags(const kt9::BackupContents& contents) {
  for (const kt9::Record& patch : contents.patches) {
    if (kt9::ReadText(patch, kt9::kPatchNameOffset, kt9::kPatchNameSize).find('<') != std::string_view::npos) {
      return true;
    }
  }
  if (contents.layout != kt9::RecordLayout::Extended) return false;
  for (int i = 0; i < 10; ++i) {
    const auto name =
        kt9::LocateField(kt9::SystemRecordType(), contents.layout, "GK_SET_VEC/" + std::to_string(i) + "/name");
    Require(name.has_value(), "every input setting has a name");
    if (kt9::ReadText(contents.system, name->offset, name->size).find('<') != std::string_view::npos) return true;
  }
  return false;
}

bool SameRecords(const kt9::BackupContents& a, const kt9::BackupContents& b) {
  if (a.layout != b.layout || a.patches.size() != b.patches.size()) return false;
  if (!kt9::SameFileFields(kt9::SystemRecordType(), a.layout, a.system, b.system)) return false;
  for (std::size_t i = 0; i < a.patches.size(); ++i) {
    if (!kt9::SameFileFields(kt9::PatchRecordType(), a.layout, a.patches[i], b.patches[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = kt9::ReadBackupText(text);
  if (!read) return 0;
  Require(read->system.size() == kt9::SystemRecordSize(read->layout), "the system record has its layout's size");
  for (const kt9::Record& patch : read->patches) {
    Require(patch.size() == kt9::PatchRecordSize(read->layout), "every patch record has its layout's size");
  }
  if (NamesHoldTags(*read)) return 0;
  // Each written patch adds some 450 lines that every system field is then
  // searched across; a few patches show the carry-over between them, more
  // only slow the run down.
  if (read->patches.size() > kRoundTripPatches) return 0;

  std::string written;
  kt9::WriteBackupText(read->layout, read->system, read->patches, written);
  const auto reread = kt9::ReadBackupText(written);
  Require(reread.has_value(), "a written file is recognised");
  Require(SameRecords(*read, *reread), "a written file reads back to the records it was written from");
  std::string rewritten;
  kt9::WriteBackupText(reread->layout, reread->system, reread->patches, rewritten);
  Require(rewritten == written, "writing what was read back gives the same text");
  return 0;
}
