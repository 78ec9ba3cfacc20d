/*
 * Replaces the contact section of the INI file with the wizard's answers.
 */
#include "installer/site_contact.h"

#include "common/ini_file.h"
#include "installer/step_state.h"

namespace {

constexpr char kSection[] = "RegInfo";

// Ties an INI key to its index in SiteContact, so the written order is independent of the
// enumeration.
struct ContactKey {
  const char* key;
  SiteContactField field;
};
// In the order they are written.
constexpr ContactKey kContactKeys[] = {
    {"Email", kEmail}, {"Company", kCompany}, {"Contact", kContact}, {"Tel", kTelephone}, {"Fax", kFax}};

}  // namespace

void WriteSiteContact() {
  DeleteIniSection(kSection, ShortString());
  for (const ContactKey& contact : kContactKeys)
    WriteIniString(kSection, contact.key, SiteContact[contact.field], ShortString());
}
