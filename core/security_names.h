#pragma once
// The names a run hands its securities where a naming rule could give two
// of them one name: a journal's commodity, a security's file. A symbol keeps
// the name it was given first. A name that already belongs to another
// symbol is never shared: the symbol gets the first of the rule's variants
// "-2", "-3", ... that no symbol holds. Names therefore follow the order in
// which the securities come (a database's order, as its listing shows it).

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qrfx {

class SecurityNames {
 public:
  struct Name {
    std::string name;
    std::string holder;  ///< The symbol that holds the rule's own name when this is a variant; else empty.
    bool noted = false;  ///< Reported to the user.
  };

  /// Makes the n-th variant (n from 2) of a name the rule gave.
  using Variant = std::function<std::string(std::string_view name, int n)>;

  /// The name of symbol: the one it was given before, else natural (what
  /// the rule makes of it) or, when another symbol holds that, a variant.
  Name& Give(std::string_view symbol, std::string_view natural, const Variant& variant);

  /// The name given to symbol, or nullptr.
  const Name* Find(std::string_view symbol) const;

  void Clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Name, Hash, std::equal_to<>> by_symbol_;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> holder_of_;  ///< name -> symbol
};

}  // namespace qrfx
