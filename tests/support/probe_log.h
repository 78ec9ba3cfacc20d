// What the Windows stand-in module (launcher/probe/qelprobe.c) records of
// each of its starts in NAME.LOG beside itself, read back as the test sees
// the file on disk (code page 1252, as the module writes it).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProbeStart {
  std::string module;                   // its DOS path, as Wine names it
  std::string workDir;                  // its working directory as a DOS path
  std::string commandLine;              // GetCommandLine
  std::vector<std::string> parameters;  // argv[1..]
  std::string read;                     // the DOS path of the QEL3.INI it read; empty when it could not
  std::string attributes;               // that file's attributes as it saw them ("read-only archive")
  std::vector<std::string> lines;       // that file's lines
};

// The starts recorded in the host file log, waiting up to timeoutSeconds
// until there are at least count of them (the module runs on its own).
std::vector<ProbeStart> AwaitProbeStarts(const std::string& log, std::size_t count, int timeoutSeconds = 60);

}  // namespace testing_support
