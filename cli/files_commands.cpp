// kt9 show and kt9 convert: backup files without a pedal.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "backup/backup_acceptance.h"
#include "backup/backup_check.h"
#include "backup/backup_reader.h"
#include "operations/restore_operation.h"
#include "backup/backup_writer.h"
#include "records/field_table.h"
#include "records/field_walk.h"
#include "backup/file_io.h"
#include "records/layout_conversion.h"
#include "cli/backup_file_load.h"
#include "cli/commands.h"

namespace kt9::cli {

namespace {

void PrintNumber(const BackupContents& contents, std::string_view path) {
  const auto field = LocateField(SystemRecordType(), contents.layout, path);
  if (!field) return;
  const unsigned value = field->kind == FieldKind::Word ? ReadU16(contents.system, field->offset)
                                                        : ReadU8(contents.system, field->offset);
  std::printf("  %-16.*s %u\n", static_cast<int>(path.size()), path.data(), value);
}

// Every value the file holds for one record, one "path value" line each.
void PrintRecord(const RecordType& type, RecordLayout layout, const Record& record) {
  ForEachFileValue(type, layout, [&](const FieldPath& path, const FieldLocation& where) {
    std::printf("%s %s\n", path.Dotted().c_str(), ValueText(record, where).c_str());
  });
}

struct ShowOptions {
  std::string path;
  int patch = 0;  // 1-based; 0: not asked for
  bool system = false;
};

void Show(const ShowOptions& options, CliContext& ctx) {
  const std::string& path = options.path;
  const auto contents = LoadBackupFile(path);
  if (!contents) {
    ctx.exitCode = kExitFailure;
    return;
  }
  if (options.system) {
    PrintRecord(SystemRecordType(), contents->layout, contents->system);
    return;
  }
  if (options.patch > 0) {
    if (static_cast<std::size_t>(options.patch) > contents->patches.size()) {
      std::fprintf(stderr, "%s holds %zu patches; there is no patch %d.\n", path.c_str(), contents->patches.size(),
                   options.patch);
      ctx.exitCode = kExitFailure;
      return;
    }
    PrintRecord(PatchRecordType(), contents->layout, contents->patches[static_cast<std::size_t>(options.patch - 1)]);
    return;
  }
  std::printf("%s: KT-9 Backup, %s layout\n", path.c_str(), LayoutName(contents->layout));
  std::printf("System settings:\n");
  for (std::string_view field : {"act_patch_no", "bMainMode", "backlight", "contrast", "input_sel", "guitars",
                                 "sys_m_in_ch", "sys_m_out_ch", "sys_inp_set0", "sys_inp_set1", "sys_inp_set2"}) {
    PrintNumber(*contents, field);
  }
  if (contents->layout == RecordLayout::Extended) {
    std::printf("Input settings:\n");
    for (int k = 0; k < 10; ++k) {
      const auto name = LocateField(SystemRecordType(), contents->layout, "GK_SET_VEC/" + std::to_string(k) + "/name");
      std::printf("  %2d  %s\n", k + 1,
                  PrintableText(ReadText(contents->system, name->offset, name->size)).c_str());
    }
  }
  std::printf("Patches: %zu%s\n", contents->patches.size(),
              contents->patches.size() > kPatchSlots ? " (more than the pedal's 99 slots)" : "");
  for (std::size_t i = 0; i < contents->patches.size(); ++i) {
    const std::string_view name = ReadText(contents->patches[i], kPatchNameOffset, kPatchNameSize);
    std::printf("  %2zu  %s\n", i + 1, PrintableText(name).c_str());
  }
}

// Whether two paths name one file, also when OUT does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  const fs::path first = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path second = fs::weakly_canonical(b, error);
  return !error && first == second;
}

// A file the restore would refuse is not converted, and the new file is
// checked as a backup is before anything is written, so OUT is a file the
// restore takes and gives back what it holds.
void Convert(const std::string& target, const std::string& in, const std::string& out, CliContext& ctx) {
  if (SameFile(in, out)) {
    std::fprintf(stderr,
                 "IN and OUT are the same file (%s): the conversion would replace its only copy. Nothing was "
                 "written; name another OUT.\n",
                 in.c_str());
    ctx.exitCode = kExitUsage;
    return;
  }
  std::string error;
  const auto original = ReadWholeFile(in, &error);
  if (!original) {
    std::fprintf(stderr, "%s\n", error.c_str());
    ctx.exitCode = kExitFailure;
    return;
  }
  AcceptedBackup accepted = AcceptBackupText(in, *original);
  if (!accepted.contents) {
    std::fprintf(stderr, "%s Nothing was written.\n", accepted.refusal.c_str());
    ctx.exitCode = kExitFailure;
    return;
  }
  std::optional<BackupContents>& contents = accepted.contents;
  const RecordLayout to = target == "extended" ? RecordLayout::Extended : RecordLayout::Legacy;
  const RecordLayout from = contents->layout;
  ConvertContents(*contents, to);
  std::string text;
  WriteBackupText(to, contents->system, contents->patches, text);
  const BackupCheck check = CheckBackupText(text, to, contents->system, contents->patches);
  if (!check.Good(contents->patches.size())) {
    std::string message = DescribeBackupDamage(out, check, contents->patches);
    for (std::size_t at = message.find('\r'); at != std::string::npos; at = message.find('\r', at))
      message.erase(at, 1);
    std::fprintf(stderr, "%s\n", message.c_str());
    ctx.exitCode = kExitFailure;
    return;
  }
  if (!WriteFileAtomically(out, text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    ctx.exitCode = kExitFailure;
    return;
  }
  std::printf("%s: %s layout, %zu patches (%s)\n", out.c_str(), LayoutName(to), contents->patches.size(),
              from == to ? "the file was in this layout already" : (std::string("converted from the ") +
                                                                     LayoutName(from) + " layout").c_str());
}

}  // namespace

std::optional<BackupContents> LoadBackupFile(const std::string& path) {
  std::string error;
  const auto text = ReadWholeFile(path, &error);
  if (!text) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return std::nullopt;
  }
  auto contents = ReadBackupText(*text);
  if (!contents) {
    std::fprintf(stderr, "%s is not a KT-9 Backup file this program can read: %s.\n", path.c_str(),
                 UnrecognisedBackupReason(*text).c_str());
    return contents;
  }
  // What is there can still be looked at, but the owner must know that a
  // restore would refuse the file.
  const FileCompleteness completeness = CheckCompleteness(*text);
  if (!completeness.Complete()) {
    std::fprintf(stderr, "%s was cut short: %s. A restore would refuse it.\n", path.c_str(),
                 DescribeIncompleteFile(completeness).c_str());
  }
  return contents;
}

void AddFileCommands(CLI::App& app, CliContext& ctx) {
  auto* show = app.add_subcommand(
      "show", "Show the layout, main system settings and patch names of a backup file, or every value of one record");
  // The options' storage lives in the callbacks, as long as the app.
  auto showOptions = std::make_shared<ShowOptions>();
  show->add_option("FILE", showOptions->path, "KT-9 Backup file (*.kt9)")->required();
  auto* patch = show->add_option("--patch", showOptions->patch, "Every value of patch N (1 to 99), by field path")
                    ->check(CLI::PositiveNumber);
  auto* system = show->add_flag("--system", showOptions->system, "Every value of the system settings, by field path");
  patch->excludes(system);
  show->callback([showOptions, &ctx] { Show(*showOptions, ctx); });

  struct ConvertOptions {
    std::string to, in, out;
  };
  auto options = std::make_shared<ConvertOptions>();
  auto* convert = app.add_subcommand("convert", "Write a backup file in the other firmware generation's layout");
  convert->add_option("--to", options->to, "Layout of the new file")
      ->required()
      ->check(CLI::IsMember({"legacy", "extended"}));
  convert->add_option("IN", options->in, "KT-9 Backup file to read")->required();
  convert->add_option("OUT", options->out, "KT-9 Backup file to write (replaced completely or not at all)")
      ->required();
  convert->callback([options, &ctx] { Convert(options->to, options->in, options->out, ctx); });
}

}  // namespace kt9::cli
