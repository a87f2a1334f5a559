#pragma once
// The built-in help: one topic per Help menu item, each shown in a help window
// of its own.

#include <string>
#include <vector>

#include "console/console_window.h"
#include "run/service_table.h"  // HelpTopic, and each service's item

namespace qrfx {

struct Conversion;

/// One item of the Help menu: its label ("&" marks the letter) and topic id.
struct HelpItem {
  const char* label;
  int id;
};

/// The Help items in menu order, below the platform's About: the program's
/// own topics, then one per service in the service table's order.
const std::vector<HelpItem>& HelpMenuItems();

/// The lines of a topic, without line breaks; empty for an unknown id.
std::vector<std::string> HelpTopicLines(int id);

/// Opens a new help window and writes the topic into it, shown from its first
/// line; later output goes to the window that was current before.
void ShowHelpTopic(Conversion& conv, WindowHandle window, int id);

}  // namespace qrfx
