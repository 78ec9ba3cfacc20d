// The texts of the Windows programs' version resources, which they print
// for --version and carry in their executables (platform/program_info.h).
#pragma once

inline constexpr char kSetupVersionText[] =
    "FileDescription: Setup Application\n"
    "FileVersion: 3.1.0.100\n"
    "Comments: This application starts up the actual installation program.\n";

inline constexpr char kInstallerVersionText[] =
    "FileVersion: 3.11.0.100\n"
    "Comments: This QEL installation program can only be started by SETUP.EXE\n";

inline constexpr char kLaunchVersionText[] =
    "FileDescription: QEL StartDeck\n"
    "FileVersion: 3.11.0.100\n"
    "Comments: Starts the modules of a QEL Gateway installation one after another.\n";
