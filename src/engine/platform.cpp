/*
 * Wraps SDL for the clipboard and the system browser. Calls that reach SDL first go through
 * ensure_sdl and give up with false or "" when it fails.
 */
#include "engine/platform.h"

#include <SDL.h>

#include "engine/sdl_backend.h"

namespace tolvary {

bool set_clipboard_text(const std::string& text) {
  if (!ensure_sdl()) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string clipboard_text() {
  if (!ensure_sdl()) return "";
  char* text = SDL_GetClipboardText();
  if (!text) return "";
  std::string out = text;
  // SDL allocated this text for the caller, so it is copied into out and then given back.
  SDL_free(text);
  return out;
}

bool browsable_address(const std::string& url) {
  const std::string prefix = "https://";
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
  if (url[prefix.size()] == '/' || url[prefix.size()] == '-') return false;
  for (unsigned char c : url) {
    if (c <= ' ' || c == 127 || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  }
  return true;
}

bool open_in_browser(const std::string& url) {
  if (!browsable_address(url)) return false;
  // SDL hands the address to the desktop's opener as one argument (no shell involved).
  if (!ensure_sdl()) return false;
  return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace tolvary
