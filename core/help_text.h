#pragma once
// A topic of the built-in help as its lines, which the Help window shows one
// under the other; a service's reader declares its topic beside itself.

#include <span>

namespace qrfx {

/// The lines of a help topic, without line breaks.
using HelpText = std::span<const char* const>;

/// A line of a HelpText that stands for a line of "-" as long as the line before it.
inline constexpr const char* kUnderline = nullptr;

}  // namespace qrfx
