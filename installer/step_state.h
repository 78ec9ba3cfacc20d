// What the installation wizard collects, and the checks of its pages, apart
// from its widgets: the wizard form (step.h) runs them on what its fields
// hold, an unattended run on what the answer file says, so that both accept
// and refuse exactly the same. The checks tell the user in message boxes
// and write nothing.
#pragma once

#include <array>
#include <cstddef>

#include "platform/short_string.h"

struct Step1Record {
  ShortString TargetDir = "C:\\QEL3";  // the installation directory
  ShortString OldDir = "C:\\QEL22";    // the v2.2x installation to carry over
  bool Upgrade = false;                // carry it over
};
extern Step1Record Step1Rec;
// The target already holds an installation: only the medium's files are copied.
extern bool UpdateOnly;

// The site's contact details, in the order of the Register page.
enum SiteContactField { kCompany, kContact, kTelephone, kFax, kEmail, kSiteContactFields };
constexpr std::size_t kSiteContactLength = 100;
extern std::array<ShortString, kSiteContactFields> SiteContact;

// The wizard's values as it starts.
void ResetWizardState();

// What the Directory page holds when it is left.
struct DirectoryPageInput {
  ShortString target;    // the target directory's field
  bool upgrade = false;  // "Upgrade from QEL v2.2x"
  ShortString old;       // the old directory's field
};

// The checks of the Directory page, in their order; they set TargetDir,
// InstallDir, Upgrade, UpdateOnly and OldDir as far as they get. A target
// longer than 191 characters leaves no room for the gateway's paths below
// it and is refused. A target that holds QEL3.INI is an installation to
// bring up to date, when the user answers OK to the question
// (updateIsDefault: OK is its default button; else Cancel is), unless it
// holds the mark of an installation never completed
// (unfinished_installation.h): that one is completed as a new installation,
// which a box tells. False when a check failed.
bool ValidateDirectoryPage(const DirectoryPageInput& page, bool updateIsDefault = true);

// What Next checks of the target after the page: a path with a drive
// ("Directory path is not correct!" otherwise, and false), and the drive's
// free space (a warning below 20 000 000 bytes, and true all the same).
bool CheckTargetDrive();

// The Register page: each field cut to 100 characters.
void StoreSiteContact(const std::array<ShortString, kSiteContactFields>& fields);
