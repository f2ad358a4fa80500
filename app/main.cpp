#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstring>

#include "app/app.h"
#include "app/program_texts.h"
#include "protocol/trace_decode.h"

namespace {

void NameProgram() {
  QCoreApplication::setApplicationName(QString::fromUtf8(kt9::kProgramName));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kt9::kProgramVersion));
}

// --help and --version print and exit; the FILE argument is returned (made
// absolute), empty when none was given.
std::string ParseCommandLine(const QCoreApplication& application) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Backup, restore and firmware update of the KT-9 pedal. The command-line tool is kt9 (kt9 --help)."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A KT-9 Backup file (*.kt9) to have ready to restore."),
                               QStringLiteral("[FILE]"));
  parser.process(application);
  if (parser.positionalArguments().isEmpty()) return {};
  return QFileInfo(parser.positionalArguments().front()).absoluteFilePath().toStdString();
}

// Printing the help or the version needs no display: without one, starting
// the window toolkit first would fail before the text is out.
bool OnlyPrints(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-?", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  kt9::RegisterTraceDecoding();  // --trace lines say what each frame is
  if (OnlyPrints(argc, argv)) {
    QCoreApplication printer(argc, argv);
    NameProgram();
    ParseCommandLine(printer);  // prints and exits
    return 0;
  }
  QApplication application(argc, argv);
  NameProgram();
  const std::string restoreFile = ParseCommandLine(application);
  kt9::CKT9AssistantApp program;
  return program.Run(restoreFile);
}
