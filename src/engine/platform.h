// What the desktop gives beside the window: the clipboard and the system browser.
#pragma once

#include <string>

namespace tolvary {

// Puts text on the system clipboard; false when there is none to put it on.
bool set_clipboard_text(const std::string& text);
// The clipboard's text ("" when empty or unavailable).
std::string clipboard_text();

// True for an address the browser may be asked to open: "https://" followed by a host, no
// spaces, quotes or control characters.
bool browsable_address(const std::string& url);
// Opens an https address in the desktop's browser, without a shell; false when the address
// is refused or nothing could open it.
bool open_in_browser(const std::string& url);

}  // namespace tolvary
