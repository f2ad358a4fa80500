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

// For a pedal that stopped answering: the line that says so, then the next
// step. Nothing was asked of it.
std::string PedalGoneDuringUpdate(bool flashTouched);

}  // namespace kt9
