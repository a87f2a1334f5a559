#pragma once
// The services a parameter file's Service key can name, one row each: the
// run picks its reader here, the Help menu its topic, and the manual page's
// test what the page must say of it. A new service is its reader's file pair
// (the reader, its divisor, default folder and help topic) and one row of
// kServices (run/service_table.cc).

#include <cstdint>
#include <span>
#include <string_view>

#include "core/help_text.h"
#include "core/status.h"

namespace qrfx {

struct Conversion;

/// Help item ids of the program's own topics; each service's row gives its own.
enum HelpTopic : int {
  kHelpDescription = 15,
  kHelpOperation = 16,
  kHelpParameters = 17,
};

/// What a service's reader reads: a downloaded or captured file (DnldData),
/// a database directory (ServiceDir), or files that DnldData names as a
/// file, a folder or a wildcard, which the reader opens one by one.
enum class ServiceKind { kTextService, kDatabase, kFileSet };

/// One service.
struct ServiceInfo {
  const char* name;               ///< As the Service key names it, upper case.
  Status (*reader)(Conversion&);  ///< Reads the whole input; its outcome.
  ServiceKind kind;
  const char* default_folder;   ///< Read when ServiceDir is empty; nullptr for none.
  std::int32_t volume_divisor;  ///< The reader's divisor unless VolumeDiv is above 0.
  const char* help_label;       ///< Its Help menu item ("&" marks the letter).
  int help_topic;               ///< The item's id, above the program's own topics.
  const HelpText* help_text;    ///< The topic, declared beside the reader.
};

/// Every service, in the order of the Help menu.
std::span<const ServiceInfo> Services();

/// The service of that name, compared without regard to case; nullptr when none.
const ServiceInfo* FindService(std::string_view name);

/// True when the service reads a database directory instead of a download.
bool IsDatabaseService(std::string_view name);

/// True when the service opens the files DnldData names itself.
bool ReadsFileSet(std::string_view name);

}  // namespace qrfx
