// Conversion of records between the pedal's two layouts, so that a backup of
// one firmware generation can be restored into a pedal of the other.
//
// All six are pure: the output is zero-filled first and then built from the
// input; what the steps do not set stays zero. Inputs of the wrong size read
// as zeros past their end.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/backup_contents.h"
#include "records/field_table.h"
#include "records/records.h"

namespace kt9 {

// Legacy to extended: everything of the legacy record at its place, the
// input selections 0, 1, 2, and ten input settings: "Primary GK" and
// "Second GK" from the two GK inputs, "Regular GTR" from the first GK input
// with the normal guitar input in its guitar fields, "Setting 4" to
// "Setting 10" with the firmware's defaults.
Record SystemToExtended(const Record& legacy);

// Extended to legacy: the GK inputs from input settings 1 and 2 and the
// normal guitar input from setting 3, by position, whatever sys_inp_set0..2
// select; the rest of the common part at its place.
Record SystemToLegacy(const Record& extended);

// The name and everything from sust on are carried over. The two generations
// do not share the header fields: going to extended keeps patch_bpm_local,
// patch_bpm and patch_depth and drops patch_fxtarget; going to legacy keeps
// only patch_fxtarget.
Record PatchToExtended(const Record& legacy);
Record PatchToLegacy(const Record& extended);

// What the conversions move, by field path (as LocateField takes them), so
// the field table is the one place that knows where the bytes lie.
enum class ConversionDirection : uint8_t { ToExtended, ToLegacy, Both };

// A run of bytes: from the start of `first` to the end of `last` (of `first`
// when `last` is empty); a path may name a group, a list or a list's item.
struct FieldSpan {
  std::string_view first;
  std::string_view last = {};
};

// The legacy span's bytes and as many from `extended` on in the extended
// system record; moved in the given direction, in table order.
struct SystemMove {
  FieldSpan legacy;
  std::string_view extended;
  ConversionDirection direction;
};

// Patch bytes carried at the same place in both layouts.
struct PatchMove {
  FieldSpan span;
  ConversionDirection direction;
};

std::span<const SystemMove> SystemMoves();
std::span<const PatchMove> PatchMoves();

// The bytes `span` covers in a record of `layout`; 0 when a path is unknown.
std::size_t SpanBytes(const RecordType& type, RecordLayout layout, const FieldSpan& span);

std::vector<Record> PatchListToExtended(const std::vector<Record>& legacy);
std::vector<Record> PatchListToLegacy(const std::vector<Record>& extended);

// Brings a whole backup's records into layout `to` (nothing to do when they
// are in it already).
void ConvertContents(BackupContents& contents, RecordLayout to);

// The kinds of settings a file of layout `from` holds that records of layout
// `to` cannot: what a conversion leaves out, in words for the user. Empty
// when the layouts are the same.
std::vector<std::string> ConversionLosses(RecordLayout from, RecordLayout to);

}  // namespace kt9
