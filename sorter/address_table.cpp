#include "sorter/address_table.h"

#include "platform/dos_error.h"
#include "sorter/address.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

struct Hits {
  ShortString annotation;   // a value with "{" of an exact key
  ShortString replacement;  // a value of an exact key, or the address with a domain key's value
  bool complete() const { return !annotation.empty() && !replacement.empty(); }
};

void MatchLine(const ShortString& raw, const ShortString& address, const ShortString& canonical, Hits& hits) {
  ShortString key = CanonicalAddress(raw);
  if (const std::size_t equals = key.find('='); equals != ShortString::npos) key.truncate(equals);
  const std::size_t equals = raw.find('=');
  const ShortString value = equals == ShortString::npos ? raw : raw.substr(equals + 1);
  if (key == canonical) {
    ShortString& hit = value.contains('{') ? hits.annotation : hits.replacement;
    if (hit.empty()) hit = value;
  } else if (key.starts_with("@") && canonical.contains(key) && hits.replacement.empty()) {
    // The canonical address holds an "@", so the address as given does too.
    const std::size_t at = address.find('@');
    hits.replacement = address.substr(0, at) + value + address.substr(at + key.size());
  }
}

}  // namespace

void RewriteAddress(const SorterConfig& config, ShortString& address) {
  const ShortString canonical = CanonicalAddress(address);
  // An address with no address characters in front (one that begins with
  // "<") would equal every blank or comment line of the table; it is left
  // as it is rather than replaced by such a line.
  if (canonical.empty()) return;
  plat::TextFile table(plat::Dos());
  int e = ResetText(table, config.rootDir + "\\GATES\\DOMAINS.CNV");
  if (e == plat::kFileNotFound) e = ResetText(table, config.rootDir + "\\GATES\\NICKNAMS.TXT");
  if (e != plat::kOk) return;
  Hits hits;
  while (!hits.complete() && !table.Eof()) MatchLine(table.ReadLine(), address, canonical, hits);
  table.Close();
  if (hits.annotation.empty() && hits.replacement.empty()) return;
  const std::size_t brace = hits.annotation.find('{');
  if (brace != ShortString::npos && hits.annotation.substr(0, brace + 1).contains('@')) {
    address = hits.annotation;
  } else {
    address = (hits.replacement.empty() ? canonical : hits.replacement) + hits.annotation;
  }
}

}  // namespace sorter
