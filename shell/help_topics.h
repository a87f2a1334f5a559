#pragma once
// The built-in help: one topic per Help menu item, each shown in a help window
// of its own.

#include <string>
#include <vector>

#include "platform/console_window.h"

namespace qrfx {

struct Conversion;

/// Help item ids, one per topic.
enum HelpTopic : int {
  kHelpDescription = 15,
  kHelpOperation = 16,
  kHelpParameters = 17,
  kHelpCompuServe = 18,
  kHelpProdigy = 19,
  kHelpGenie = 20,
  kHelpDelphi = 21,
  kHelpAol = 22,
  kHelpTeleChart = 23,
  kHelpMetaStock = 24,
};

/// One item of the Help menu: its label ("&" marks the letter) and topic id.
struct HelpItem {
  const char* label;
  int id;
};

/// The Help items in menu order, below the platform's About.
const std::vector<HelpItem>& HelpMenuItems();

/// The lines of a topic, without line breaks; empty for an unknown id.
std::vector<std::string> HelpTopicLines(int id);

/// Opens a new help window and writes the topic into it, shown from its first
/// line; later output goes to the window that was current before.
void ShowHelpTopic(Conversion& conv, WindowHandle window, int id);

}  // namespace qrfx
