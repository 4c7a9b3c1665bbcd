// The taming panel of the world HUD: one taming encounter's progress, patience, last message
// and one button per taming action plus "Partir". It only shows and emits the Hud's intents
// (`taming_action`, `taming_left`); the main scene runs the encounter and decides when it
// closes. The Hud makes it in its right column.
#pragma once

#include <string>

#include "engine/containers.h"

namespace tolvary {

class Button;
class Hud;
class Label;
class ProgressBar;
class TamingSession;

class TamingView : public PanelContainer {
 public:
  explicit TamingView(std::string name = "TamingPanel");
  // Builds the panel, hidden.
  void setup(Hud& hud);

  void open_taming(const TamingSession& session, const std::string& name);
  void update_taming(const TamingSession& session, const std::string& message);
  void close_taming();

  // "Patience : ●●●○○": points left, then points used out of the table's patience.
  static std::string patience_text(int left, int table_patience);

 private:
  Hud* hud_ = nullptr;
  Label* title_ = nullptr;
  ProgressBar* progress_ = nullptr;
  Label* percent_ = nullptr;
  Label* patience_ = nullptr;
  Label* message_ = nullptr;
};

}  // namespace tolvary
