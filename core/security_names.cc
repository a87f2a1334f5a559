/*
 * Gives each symbol one name and keeps two maps in step, symbol to name and name to symbol, so
 * that no two symbols get the same name.
 */
#include "core/security_names.h"

namespace qrfx {

SecurityNames::Name& SecurityNames::Give(std::string_view symbol, std::string_view natural,
                                         const Variant& variant) {
  if (auto found = by_symbol_.find(symbol); found != by_symbol_.end()) return found->second;
  Name given{std::string(natural), {}, false};
  if (auto taken = holder_of_.find(natural); taken != holder_of_.end()) {
    given.holder = taken->second;
    // With natural and variant 2 both held, the loop stops at variant 3.
    for (int n = 2; holder_of_.count(given.name) != 0; ++n) given.name = variant(natural, n);
  }
  holder_of_.emplace(given.name, symbol);
  // The reference stays valid until Clear: later insertions do not move a map's elements.
  return by_symbol_.emplace(std::string(symbol), std::move(given)).first->second;
}

const SecurityNames::Name* SecurityNames::Find(std::string_view symbol) const {
  auto found = by_symbol_.find(symbol);
  return found == by_symbol_.end() ? nullptr : &found->second;
}

void SecurityNames::Clear() {
  by_symbol_.clear();
  holder_of_.clear();
}

}  // namespace qrfx
