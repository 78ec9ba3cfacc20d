// The support units are compiled into each Windows program; the setup starter
// builds them with two differences of its own: SplitPath brings the path to
// canonical form first, and the find-mode probe's message box is captioned
// "I/O error #2" (lower-case e) like the open-mode one.
#pragma once

enum class ProcVariant { kStandard, kSetup };

ProcVariant GetProcVariant();
// Called once at the start of the setup starter.
void SetProcVariant(ProcVariant variant);
