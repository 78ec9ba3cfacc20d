// The texts of the programs' version resources, which they print for
// --version and carry in their executables (platform/program_info.h). The
// DOS programs had none of their own; theirs name the release they belong to.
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

inline constexpr char kDosSorterVersionText[] =
    "FileDescription: QEL message sorter (DOS)\n"
    "FileVersion: 3.11.0.100\n"
    "Comments: Distributes the messages waiting in GATES\\FILES to the gates.\n";

inline constexpr char kWindowsSorterVersionText[] =
    "FileDescription: QEL message sorter (Windows)\n"
    "FileVersion: 3.11.0.100\n"
    "Comments: Distributes the messages waiting in GATES\\FILES to the gates.\n";

inline constexpr char kPrivresetVersionText[] =
    "FileDescription: QEL mailbox database reset\n"
    "FileVersion: 3.11.0.100\n"
    "Comments: Resets the mailbox records of GATES\\PRIV.DB.\n";
