// The site's contact details in the installation's configuration file.
#pragma once

// Writes SiteContact into the section [RegInfo] of the default INI file:
// the section is removed first, so that no earlier value survives (an old
// QEL.INI carried over may hold one), and then appended anew at the end of
// the file with the keys Email, Company, Contact, Tel and Fax, in this
// order; an empty field gives a key with an empty value.
void WriteSiteContact();
