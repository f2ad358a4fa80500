// The words of an update that failed: the failure report, and the last line
// that says what to do next, true for where the pedal stands.
#pragma once

#include <string>
#include <vector>

namespace kt9 {

// "KT-9 Update FAILED:\r\n" and the entries two to a line, a tab between
// them; the question or the word on a pedal that is gone follows.
std::string FailureReport(const std::vector<std::string>& entries);

// How far the update got before it failed.
struct UpdateEnd {
  bool flashTouched = false;  // an erase was sent: the pedal's firmware is no longer whole
  bool restarted = false;     // the user had the pedal restarted all the same
};

// For a pedal that still answers, after the questions of the failure report.
std::string UpdateNextStep(const UpdateEnd& end);

// Question::StartUpdate: the file and the pedal Verify found ("OK - BL V1.2,
// FW V2.3"), and what the owner must not do while it runs.
std::string StartUpdateQuestion(const std::string& path, const std::string& pedalStatus);
// The owner answered No to it: nothing was sent.
inline constexpr const char* kUpdateNotStarted =
    "The update was not started: nothing was sent to the KT-9, which still holds its firmware and stays in "
    "programming mode.";

// For a pedal that stopped answering: the line that says so, then the next
// step. Nothing was asked of it.
std::string PedalGoneDuringUpdate(bool flashTouched);

}  // namespace kt9
