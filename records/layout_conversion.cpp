#include "records/layout_conversion.h"

#include <string>

#include "records/field_table.h"

namespace kt9 {

namespace {

constexpr auto L = RecordLayout::Legacy;
constexpr auto X = RecordLayout::Extended;
constexpr int kInputSettings = 10;

using D = ConversionDirection;

// The legacy system record is the start of the extended one, except that the
// extended firmware keeps its three inputs in input settings: GK inputs 1 and
// 2 are settings 1 and 2, and the normal guitar input is the guitar fields of
// setting 3 ("Regular GTR"), which starts as a copy of GK input 1. The order
// matters where places overlap: the guitar fields go over setting 3's block.
constexpr SystemMove kSystemMoves[] = {
    // The common part; its two reserved scalar bytes stay zero.
    {{"act_patch_no", "inp3RespMode"}, "act_patch_no", D::ToExtended},
    {{"inp3Vol", "inp3Sense_thresh_ns"}, "inp3Vol", D::ToExtended},
    {{"sys_fxtarget", "MIDI_ASSIGN_VEC"}, "sys_fxtarget", D::ToExtended},
    // Going back, the normal guitar input comes from setting 3 only.
    {{"act_patch_no", "guitars"}, "act_patch_no", D::ToLegacy},
    {{"sys_fxtarget"}, "sys_fxtarget", D::ToLegacy},
    {{"GK_OUTP_VEC", "MIDI_ASSIGN_VEC"}, "GK_OUTP_VEC", D::ToLegacy},
    // Whole GK input blocks, reserved bytes included.
    {{"GK_INP_VEC/0"}, "GK_SET_VEC/0/HexFlip", D::Both},
    {{"GK_INP_VEC/1"}, "GK_SET_VEC/1/HexFlip", D::Both},
    {{"GK_INP_VEC/0"}, "GK_SET_VEC/2/HexFlip", D::ToExtended},
    {{"inp3RespMode"}, "GK_SET_VEC/2/RespMode", D::Both},
    {{"inp3Vol"}, "GK_SET_VEC/2/HexVol_gtr", D::Both},
    {{"inp3Sense"}, "GK_SET_VEC/2/SenseVol_gtr", D::Both},
    {{"inp3Sense_thresh_trig"}, "GK_SET_VEC/2/sense_thresh_trig_gtr", D::Both},
    {{"inp3Sense_thresh_retrig"}, "GK_SET_VEC/2/sense_thresh_retrig_gtr", D::Both},
    {{"inp3Sense_thresh_ns"}, "GK_SET_VEC/2/sense_thresh_ns_str6", D::Both},
};

// The patch's fields sit at the same places in both layouts; the name is
// carried as text (see CopyPatchName) and the marker is the layout's own.
constexpr PatchMove kPatchMoves[] = {
    {{"patch_bpm_local", "patch_depth"}, D::ToExtended},
    {{"patch_fxtarget"}, D::ToLegacy},
    {{"sust", "MIDI_ASSIGN_VEC"}, D::Both},
};

bool Goes(ConversionDirection direction, RecordLayout to) {
  return direction == D::Both || (direction == D::ToExtended) == (to == X);
}

// Where a path lies in a record of the layout. Every path used here is one
// the field table knows (a test walks the move tables), so a miss is a
// programming error; it gives a place past any record, where writes go
// nowhere and reads give zeros.
FieldLocation Place(const RecordType& type, RecordLayout layout, std::string_view path) {
  return LocateField(type, layout, path).value_or(FieldLocation{SIZE_MAX / 2, FieldKind::Reserved, 0});
}

void CopyBytes(std::span<const uint8_t> from, std::size_t fromOffset, std::span<uint8_t> to, std::size_t toOffset,
               std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) WriteU8(to, toOffset + i, ReadU8(from, fromOffset + i));
}

void ApplySystemMoves(const Record& from, Record& to, RecordLayout toLayout) {
  const RecordType& type = SystemRecordType();
  for (const SystemMove& move : kSystemMoves) {
    if (!Goes(move.direction, toLayout)) continue;
    const std::size_t legacyAt = Place(type, L, move.legacy.first).offset;
    const std::size_t extendedAt = Place(type, X, move.extended).offset;
    const std::size_t bytes = SpanBytes(type, L, move.legacy);
    if (toLayout == X) {
      CopyBytes(from, legacyAt, to, extendedAt, bytes);
    } else {
      CopyBytes(from, extendedAt, to, legacyAt, bytes);
    }
  }
}

std::string SetPath(int setting, std::string_view field) {
  return "GK_SET_VEC/" + std::to_string(setting - 1) + "/" + std::string(field);
}

void WriteByte(Record& system, const std::string& path, uint8_t value) {
  WriteU8(system, Place(SystemRecordType(), X, path).offset, value);
}

void WriteWord(Record& system, const std::string& path, uint16_t value) {
  WriteU16(system, Place(SystemRecordType(), X, path).offset, value);
}

// The firmware's defaults for the GK input block of an input setting nobody
// has configured yet.
void WriteDefaultGkInput(Record& system, int setting) {
  const auto string = [setting](const char* field, int n) {
    return SetPath(setting, std::string(field) + std::to_string(n));
  };
  constexpr uint8_t kFilterCodes[6] = {8, 8, 11, 11, 14, 14};
  for (int n = 0; n < 6; ++n) {
    WriteWord(system, string("HexVol_str", n), 100);
    WriteWord(system, string("SenseVol_str", n), 70);
    WriteByte(system, string("sense_thresh_trig_str", n), 2);
    WriteByte(system, string("sense_thresh_retrig_str", n), 4);
    WriteByte(system, string("FilterFreqCode_str", n), kFilterCodes[n]);
  }
  WriteWord(system, SetPath(setting, "HexVol_gtr"), 100);
  WriteWord(system, SetPath(setting, "SenseVol_gtr"), 40);
  WriteByte(system, SetPath(setting, "sense_thresh_trig_gtr"), 2);
  WriteByte(system, SetPath(setting, "sense_thresh_retrig_gtr"), 8);
  WriteByte(system, SetPath(setting, "sense_thresh_ns_str6"), 2);
}

// The number the set_ bytes of input setting k get: k - 1, except that
// "Regular GTR" shares number 0 with "Primary GK", whose block it starts from.
uint8_t SettingNumber(int setting) { return setting == 3 ? 0 : static_cast<uint8_t>(setting - 1); }

std::string SettingName(int setting) {
  switch (setting) {
    case 1:
      return "Primary GK";
    case 2:
      return "Second GK";
    case 3:
      return "Regular GTR";
    default:
      return "Setting " + std::to_string(setting);
  }
}

void WriteInputSetting(Record& system, int setting) {
  const FieldLocation name = Place(SystemRecordType(), X, SetPath(setting, "name"));
  WriteText(system, name.offset, name.size, SettingName(setting));
  WriteDefaultGkInput(system, setting);
  const uint8_t v = SettingNumber(setting);
  for (const char* field : {"set_vg99", "set_vb99", "set_gr55"}) WriteByte(system, SetPath(setting, field), v);
  WriteByte(system, SetPath(setting, "set_gp10"), static_cast<uint8_t>(v % 3));
  // The reserved byte after set_gp10 holds the setting's number too.
  WriteU8(system, Place(SystemRecordType(), X, SetPath(setting, "set_gp10")).offset + 1, v);
}

void WriteMarker(Record& record, const RecordType& type, std::string_view path, RecordLayout layout) {
  WriteU16(record, Place(type, layout, path).offset, LayoutMarker(layout));
}

// Name bytes after the terminating zero are not carried over.
void CopyPatchName(const Record& from, Record& to) {
  const FieldLocation name = Place(PatchRecordType(), L, "patch_name");
  WriteText(to, name.offset, name.size, ReadText(from, name.offset, name.size));
}

Record ConvertPatch(const Record& from, RecordLayout to) {
  Record out = MakePatchRecord(to);
  WriteMarker(out, PatchRecordType(), "patch_id", to);
  CopyPatchName(from, out);
  for (const PatchMove& move : kPatchMoves) {
    if (!Goes(move.direction, to)) continue;
    const std::size_t at = Place(PatchRecordType(), L, move.span.first).offset;
    CopyBytes(from, at, out, at, SpanBytes(PatchRecordType(), L, move.span));
  }
  return out;
}

}  // namespace

std::size_t SpanBytes(const RecordType& type, RecordLayout layout, const FieldSpan& span) {
  const std::optional<FieldLocation> first = LocateField(type, layout, span.first);
  const std::optional<FieldLocation> last = LocateField(type, layout, span.last.empty() ? span.first : span.last);
  if (!first || !last || last->offset + last->size < first->offset) return 0;
  return last->offset + last->size - first->offset;
}

std::span<const SystemMove> SystemMoves() { return kSystemMoves; }
std::span<const PatchMove> PatchMoves() { return kPatchMoves; }

Record SystemToExtended(const Record& legacy) {
  Record out = MakeSystemRecord(X);
  WriteMarker(out, SystemRecordType(), "sysconfig_id", X);
  for (uint8_t i = 0; i < 3; ++i) WriteByte(out, "sys_inp_set" + std::to_string(i), i);
  for (int k = 1; k <= kInputSettings; ++k) WriteInputSetting(out, k);
  ApplySystemMoves(legacy, out, X);
  return out;
}

Record SystemToLegacy(const Record& extended) {
  Record out = MakeSystemRecord(L);
  WriteMarker(out, SystemRecordType(), "sysconfig_id", L);
  ApplySystemMoves(extended, out, L);
  return out;
}

Record PatchToExtended(const Record& legacy) { return ConvertPatch(legacy, X); }

Record PatchToLegacy(const Record& extended) { return ConvertPatch(extended, L); }

std::vector<Record> PatchListToExtended(const std::vector<Record>& legacy) {
  std::vector<Record> out;
  out.reserve(legacy.size());
  for (const Record& patch : legacy) out.push_back(PatchToExtended(patch));
  return out;
}

std::vector<Record> PatchListToLegacy(const std::vector<Record>& extended) {
  std::vector<Record> out;
  out.reserve(extended.size());
  for (const Record& patch : extended) out.push_back(PatchToLegacy(patch));
  return out;
}

std::vector<std::string> ConversionLosses(RecordLayout from, RecordLayout to) {
  if (from == to) return {};
  if (to == RecordLayout::Legacy) {
    return {"input settings 4 to 10, and the names and set_ values of all ten input settings",
            "the input selections sys_inp_set0 to sys_inp_set2 (the GK inputs come from input settings 1 to 3)",
            "the system's own GK_INP_VEC and normal guitar input fields",
            "each patch's input selections pat_inp_set0 to pat_inp_set2",
            "each patch's patch_bpm_local, patch_bpm and patch_depth"};
  }
  return {"each patch's patch_fxtarget"};
}

void ConvertContents(BackupContents& contents, RecordLayout to) {
  if (contents.layout == to) return;
  if (to == RecordLayout::Extended) {
    contents.system = SystemToExtended(contents.system);
    contents.patches = PatchListToExtended(contents.patches);
  } else {
    contents.system = SystemToLegacy(contents.system);
    contents.patches = PatchListToLegacy(contents.patches);
  }
  contents.layout = to;
}

}  // namespace kt9
