#include "operations/update_messages.h"

#include "common/next_steps.h"

namespace kt9 {

std::string FailureReport(const std::vector<std::string>& entries) {
  std::string report = "KT-9 Update FAILED:\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) report += entries[i] + (i % 2 == 0 ? "\t" : "\r\n");
  return report;
}

// Until the update has run to its end the bootloader does not start the
// half-written firmware: the pedal comes up in programming mode, ready for
// the update to be run again. Switching it off after a VerifyOK sent anyhow
// would start that firmware instead, so the way on is the update again,
// right away.
std::string UpdateNextStep(const UpdateEnd& end) {
  if (!end.flashTouched && !end.restarted) {
    return "Nothing was written: the KT-9 still holds its firmware and stays in programming mode. Run the update "
           "again.";
  }
  if (!end.flashTouched) {
    return "Nothing was written: the KT-9 still holds its firmware. To update it, start programming mode again "
           "(hold the 'A' foot switch down while switching the KT-9 on) and run the update again.";
  }
  if (!end.restarted) {
    return "The update did not finish: the KT-9 stays in programming mode. Run the update again without switching "
           "it off.";
  }
  return "The update did not finish, and the KT-9 was restarted all the same. If it does not start normally, "
         "switch it off, hold the 'A' foot switch down while switching it on, and run the update again.";
}

std::string StartUpdateQuestion(const std::string& path, const std::string& pedalStatus) {
  return "Write this firmware into the KT-9?\r\n\r\nFile: " + path + "\r\nKT-9: " + pedalStatus +
         "\r\n\r\nThe firmware the KT-9 holds now is replaced. Keep the KT-9 switched on and its USB cable plugged "
         "in until the update says it is done.";
}

std::string PedalGoneDuringUpdate(bool flashTouched) {
  return std::string("The KT-9 stopped answering, so nothing more was sent to it.\r\n") + kPedalGoneStep +
         "; then run the update again." +
         (flashTouched ? " Until the update has run to its end, the KT-9 can only start in programming mode."
                           : " Nothing was written: the KT-9 still holds its firmware.");
}

}  // namespace kt9
