#include "operations/restore_messages.h"

#include <algorithm>

#include "common/next_steps.h"
#include "records/records.h"

namespace kt9 {

std::string NotReadBackLine(const std::string& records, bool pedalGone, bool allStored) {
  std::string text = std::string("\r\nNot read back (the KT-9 ") +
                     (pedalGone ? "stopped answering" : "did not answer") + "): " + records + ".";
  if (allStored) text += " Every record was stored, but these were not checked against the file.";
  return text;
}

std::string RestoreNextStep(PedalAfterRestore pedal, RestoreAgain again, bool safetyBackup) {
  std::string run = "run the restore again to ";
  switch (again) {
    case RestoreAgain::kFinish:
      run += "finish it";
      break;
    case RestoreAgain::kRewrite:
      run += "write those records once more";
      break;
    case RestoreAgain::kWriteCheck:
      run += "write and check those records once more";
      break;
  }
  if (safetyBackup) run += ", or restore the safety backup to go back to what the KT-9 held before";
  switch (pedal) {
    case PedalAfterRestore::kGone:
      return std::string(kPedalGoneStep) + "; then " + run + ".";
    case PedalAfterRestore::kStuckBusy:
      // A pedal stuck storing takes nothing more until it starts afresh.
      return "Switch the KT-9 off and on again, then " + run + ".";
    case PedalAfterRestore::kAnswering:
      break;
  }
  run[0] = 'R';
  return run + ".";
}

// Patch numbers as the owner counts them, from 1, runs of three or more
// joined: "1 to 12, 14, 40, 41".
std::string SlotNumbers(const std::vector<int>& slots) {
  std::string text;
  for (std::size_t i = 0; i < slots.size();) {
    std::size_t last = i;
    while (last + 1 < slots.size() && slots[last + 1] == slots[last] + 1) ++last;
    if (last == i + 1) last = i;  // two in a row read better one by one
    if (!text.empty()) text += ", ";
    text += std::to_string(slots[i] + 1);
    if (last > i) text += " to " + std::to_string(slots[last] + 1);
    i = last + 1;
  }
  return text;
}

// "patches 1 to 12, 14", "patch 3".
std::string PatchNumbers(const std::vector<int>& slots) {
  return (slots.size() == 1 ? "patch " : "patches ") + SlotNumbers(slots);
}

std::string JoinedList(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::size_t Records(const RestoreSelection& selection) {
  return (selection.system ? 1 : 0) + selection.patchSlots.size();
}

std::string PatchCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " patch" : " patches"); }

std::string WrittenRecords(const RestoreSelection& selection) {
  const std::string patches = PatchCount(selection.patchSlots.size());
  return selection.system ? "The system settings and " + patches : patches;
}

// What was written, and what the pedal already held as the file has it:
// "Wrote 5 patches (3, 17, 40, 41, 99); the system settings and the other 94
// patches already matched the file."
std::string WrittenAndMatched(const RestoreSelection& selection, const RestoreSelection& differing,
                              const RestoreSelection& written) {
  if (Records(written) == Records(selection)) return WrittenRecords(selection) + " were written and verified.";
  std::vector<std::string> wrote, matched, passed;
  if (written.system) wrote.push_back("the system settings");
  if (selection.system && !written.system) (differing.system ? passed : matched).push_back("the system settings");
  if (!written.patchSlots.empty()) {
    wrote.push_back(PatchCount(written.patchSlots.size()) + " (" + SlotNumbers(written.patchSlots) + ")");
  }
  // The records that differ but were not written: an owner's plan left them.
  std::vector<int> left;
  for (const int slot : differing.patchSlots) {
    if (std::find(written.patchSlots.begin(), written.patchSlots.end(), slot) == written.patchSlots.end()) {
      left.push_back(slot);
    }
  }
  if (!left.empty()) passed.push_back(PatchCount(left.size()) + " (" + SlotNumbers(left) + ")");
  const std::size_t same = selection.patchSlots.size() - written.patchSlots.size() - left.size();
  if (same > 0) matched.push_back((written.patchSlots.empty() && left.empty() ? "the " : "the other ") + PatchCount(same));
  std::vector<std::string> said;
  if (!matched.empty()) said.push_back(JoinedList(matched, " and ") + " already matched the file");
  if (!passed.empty()) said.push_back(JoinedList(passed, " and ") + " differ from the file but were not chosen");
  const std::string rest = JoinedList(said, "; ") + ".";
  return wrote.empty() ? "Nothing was written: " + rest : "Wrote " + JoinedList(wrote, " and ") + "; " + rest;
}

// What a stopped restore left in the pedal, and what to do about it.
std::string StoppedMessage(const WriteReport& count, const RestoreSelection& selection,
                           const std::optional<std::string>& safetyPath) {
  std::string text = "Stopped: ";
  const std::size_t total = selection.patchSlots.size();
  if (count.patchesTried == 0 && !count.systemWritten) {
    text += std::string(kNothingWritten);
  } else if (count.patchesTried == 0) {
    text += "the system settings were written, no patch yet; the patches still hold what the KT-9 held before.";
  } else {
    const int last = selection.patchSlots[count.patchesTried - 1] + 1;
    text += std::string(count.systemWritten ? "the system settings and " : "") +
            (count.patchesTried == static_cast<std::size_t>(last) ? "patches 1 to " + std::to_string(last)
                                                                  : std::to_string(count.patchesTried) +
                                                                        " patches, up to patch " + std::to_string(last)) +
            " were written; the other " + std::to_string(total - count.patchesTried) +
            " patches to restore still hold what the KT-9 held before.";
  }
  text += " Run the restore again to write the whole backup.";
  if (safetyPath) text += "\r\nWhat the KT-9 held before is saved in " + *safetyPath;
  return text;
}

// Why the writing stopped and where the records stand now. A record the
// pedal took but stayed busy storing is neither written nor not: it is said
// to be not confirmed stored.
std::string DescribeStop(const WriteReport& report, const RestoreSelection& selection, const LinkOptions& options) {
  const std::string record =
      report.stoppedAt < 0 ? std::string("the system settings") : "patch " + std::to_string(report.stoppedAt + 1);
  const bool stuck = report.stop == WriteReport::Stop::kStillBusy;
  std::string text = kNotAllWritten;
  if (!stuck) {
    text += "\r\nThe KT-9 stopped answering while " + record + (report.stoppedAt < 0 ? " were" : " was") + " written.";
  } else {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(options.pacing.busyLimit).count());
    text += "\r\nThe KT-9 was still busy storing " + record + " after " + seconds + " seconds.";
  }
  std::vector<std::string> written, notWritten;
  if (selection.system && report.systemWritten) written.push_back("the system settings");
  if (selection.system && !report.systemWritten && !(stuck && report.stoppedAt < 0)) {
    notWritten.push_back("the system settings");
  }
  if (!report.written.empty()) written.push_back(PatchNumbers(report.written));
  std::vector<int> patchesNotWritten = report.notWritten;
  if (stuck) std::erase(patchesNotWritten, report.stoppedAt);
  if (!patchesNotWritten.empty()) notWritten.push_back(PatchNumbers(patchesNotWritten));
  const auto joined = [](const std::vector<std::string>& items) {
    return items.empty() ? std::string("nothing") : items.size() == 1 ? items[0] : items[0] + " and " + items[1];
  };
  if (!written.empty() || !stuck) text += "\r\nWritten: " + joined(written) + ".";
  if (stuck) text += "\r\nNot confirmed stored: " + record + ".";
  return text + "\r\nNot written: " + joined(notWritten) + ".";
}

// The closing message: the quoted verdict first, then what was checked,
// where the safety backup lies and what the conversion left out; a failure
// ends with what to do next. Of `selection`, the records asked for,
// `differing` are those the pedal did not already hold as the file has them
// and `written` those written.
std::string ClosingMessage(int errors, const ReadBackReport& readBack, const RestoreSelection& selection,
                           const RestoreSelection& differing, const RestoreSelection& written,
                           const std::optional<std::string>& safetyPath, const RestoreContents& contents) {
  std::string text;
  const std::vector<std::string>& readWrong = readBack.differing;
  const bool failed = errors > 0 || readBack.Failed();
  if (!failed) {
    text = "Completed: All data written ok!\r\n" + WrittenAndMatched(selection, differing, written);
  } else {
    text = errors > 0 ? kNotAllWritten
           : !readWrong.empty() ? "Failed: Not all data reads back as it was written"
                                : "Failed: Not all data could be read back from the KT-9 Device";
    if (!readWrong.empty()) text += "\r\nRead back different from the file: " + JoinedList(readWrong, ", ") + ".";
    if (!readBack.unread.empty()) {
      text += NotReadBackLine(JoinedList(readBack.unread, ", "), readBack.pedalGone, errors == 0);
    }
  }
  if (safetyPath) text += "\r\nWhat the KT-9 held before is saved in " + *safetyPath;
  if (!contents.losses.empty()) {
    text += std::string("\r\nThe ") + LayoutName(contents.records.layout) +
            " layout of this KT-9 cannot hold these settings of the file, so they were left out: " +
            JoinedList(contents.losses, "; ") + ".";
  }
  if (failed) {
    const RestoreAgain again = errors > 0           ? RestoreAgain::kFinish
                               : !readWrong.empty() ? RestoreAgain::kRewrite
                                                    : RestoreAgain::kWriteCheck;
    text += "\r\n" + RestoreNextStep(readBack.pedalGone ? PedalAfterRestore::kGone : PedalAfterRestore::kAnswering,
                                      again, safetyPath.has_value());
  }
  return text;
}

}  // namespace kt9
