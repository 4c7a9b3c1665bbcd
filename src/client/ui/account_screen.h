// "Compte en ligne": register or log in, read the privacy policy, join the game server, send
// or fetch the save, export the account's data, log out and delete the account. Every
// operation is a call on the account client, whose status texts this screen shows; it keeps
// no account data, and a password field is emptied as soon as its text was handed over.
#pragma once

#include <string>

#include "base/signal.h"
#include "base/task.h"
#include "client/ui/overlay_base.h"

namespace tolvary {

class CheckBox;
class LineEdit;
class OnlineClient;

class AccountScreen : public OverlayBase {
 public:
  static constexpr const char* NODE_NAME = "AccountScreen";
  static constexpr const char* INVITATION =
      "Crée un compte pour sauvegarder ta partie en ligne et la retrouver sur un autre appareil.";

  AccountScreen() : OverlayBase(NODE_NAME) {}
  void setup(Hud& hud) override;
  void open() override {
    if (!visible) toggle_account();
  }

  void set_online(OnlineClient* client);
  void toggle_account();
  // "v%s" with the running version.
  void set_version(const std::string& version);

  // After a successful download, at the end of the frame: the main scene rebuilds itself
  // from the imported save.
  Signal<> reload_requested;
  // Opens the privacy page (the system browser by default).
  std::function<void(const std::string&)> open_page;

 private:
  void update_parts();
  void run(Task<void> task);
  Task<void> upload(bool force);
  Task<void> download();
  Task<void> delete_account();

  Handle<OnlineClient> online_;
  Label* version_ = nullptr;
  Label* status_ = nullptr;
  VBoxContainer* logged_out_ = nullptr;
  VBoxContainer* logged_in_ = nullptr;
  LineEdit* email_ = nullptr;
  LineEdit* password_ = nullptr;
  LineEdit* name_ = nullptr;
  CheckBox* consent_ = nullptr;
  Label* connected_ = nullptr;
  Button* force_ = nullptr;
  VBoxContainer* deletion_ = nullptr;
  LineEdit* confirm_password_ = nullptr;
};

}  // namespace tolvary
