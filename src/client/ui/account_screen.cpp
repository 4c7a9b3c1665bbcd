/*
 * Builds the account panel once and from then on switches between its logged-out and logged-in
 * halves according to the client's login state. Buttons start a client operation as a coroutine
 * and hand it to `run`, which gives it to the scene tree's scheduler. Results come back in two
 * ways: the client's signals update the status line and the halves, and the screen's own
 * coroutines act on the returned success flag. The client is held through a handle that is looked
 * up again at each use, so the screen also works with no client set. `setup` must come before the
 * other methods, which use the widgets it creates.
 */
#include "client/ui/account_screen.h"

#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "engine/button.h"
#include "engine/line_edit.h"
#include "engine/platform.h"
#include "engine/scene_tree.h"

namespace tolvary {

namespace {

Button* wide(Button* b) {
  b->custom_minimum_size.x = 540;
  return b;
}

Label* wrapped(Label* l) {
  l->set_autowrap(true);
  l->custom_minimum_size.x = 540;
  return l;
}

}  // namespace

void AccountScreen::setup(Hud& hud) {
  build_frame(hud, Frame(580));
  open_page = [](const std::string& url) { open_in_browser(url); };
  HBoxContainer* head = hbox(box_, 12, "AccountHead");
  hud._label(head, "Compte en ligne", 30)->size_flags_horizontal = Control::EXPAND_FILL;
#ifdef TOLVARY_VERSION
  const std::string version = TOLVARY_VERSION;
#else
  const std::string version;
#endif
  // Without the build's version macro this reads just "v" until `set_version` fills it in.
  version_ = hud._label(head, "v" + version, 16, Color(0.75f, 0.72f, 0.9f), "Account_version");
  version_->size_flags_vertical = Control::SHRINK_CENTER;
  status_ = hud._label(box_, "", 18, Color(1.0f, 0.85f, 0.55f), "Account_status");
  wrapped(status_);

  logged_out_ = vbox(box_, 8, "Account_logged_out");
  email_ = hud._field(logged_out_, "Adresse e-mail", false, "Account_email");
  password_ = hud._field(logged_out_, "Mot de passe (10 caractères minimum)", true,
                         "Account_password");
  name_ = hud._field(logged_out_, "Nom de gardien (facultatif)", false, "Account_name");
  consent_ = logged_out_->make_child<CheckBox>(
      "Account_consent", "J'ai au moins " + std::to_string(OnlineClient::MINIMUM_AGE) +
                             " ans et j'accepte la politique de confidentialité (pour créer un "
                             "compte)");
  consent_->set_font_size(16);
  consent_->custom_minimum_size = {520, 48};
  consent_->focus_mode = Control::FocusMode::None;
  hud._debug_button(logged_out_, "Lire la politique de confidentialité", [this] {
    if (open_page) open_page(OnlineClient::PRIVACY_URL);
  }, "Account_privacy");
  HBoxContainer* enter = hbox(logged_out_, 12, "Account_enter");
  hud._action_button(enter, "Se connecter", [this] {
    OnlineClient* c = online_.get();
    if (!c) return;
    // `run` takes a `Task<void>`, so a small coroutine awaits the login and drops its bool. The
    // lambda captures nothing and receives the task as a parameter: parameters live in the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    run([](Task<bool> t) -> Task<void> { co_await t; }(c->login(email_->text(), password_->text())));
    password_->set_text("");
  }, "Account_login");
  hud._action_button(enter, "Créer un compte", [this] {
    OnlineClient* c = online_.get();
    if (!c) return;
    run([](Task<bool> t) -> Task<void> { co_await t; }(c->register_account(
        email_->text(), password_->text(), name_->text(), consent_->button_pressed())));
    password_->set_text("");
  }, "Account_register");

  logged_in_ = vbox(box_, 8, "Account_logged_in");
  connected_ = wrapped(hud._label(logged_in_, "", 20, Hud::TEXT, "Account_connected"));
  wide(hud._action_button(logged_in_, "Jouer en ligne", [this] {
    OnlineClient* c = online_.get();
    if (!c) return;
    // One button both joins and leaves: during online play a press leaves the current session,
    // otherwise it starts one.
    if (c->is_playing_online()) {
      if (OnlineSession* s = c->session()) s->leave();
    } else {
      run([](Task<bool> t) -> Task<void> { co_await t; }(c->play_online()));
    }
  }, "Account_play_online"));
  wide(hud._action_button(logged_in_, "Envoyer ma partie", [this] { run(upload(false)); },
                          "Account_upload"));
  force_ = wide(hud._action_button(logged_in_, "Envoyer quand même (remplace la version en ligne)",
                                   [this] { run(upload(true)); }, "Account_force_upload"));
  // Hidden until an ordinary upload has failed; `upload` decides when it appears.
  force_->hide();
  wide(hud._action_button(logged_in_, "Récupérer ma partie", [this] { run(download()); },
                          "Account_download"));
  wide(hud._debug_button(logged_in_, "Copier mes données (export)", [this] {
    if (OnlineClient* c = online_.get()) {
      run([](Task<bool> t) -> Task<void> { co_await t; }(c->export_to_clipboard()));
    }
  }, "Account_export"));
  wide(hud._debug_button(logged_in_, "Se déconnecter", [this] {
    if (OnlineClient* c = online_.get()) run(c->logout());
  }, "Account_logout"));
  wide(hud._debug_button(logged_in_, "Supprimer mon compte…", [this] { deletion_->show(); },
                         "Account_delete"));
  deletion_ = vbox(logged_in_, 8, "Account_deletion");
  wrapped(hud._label(deletion_,
                     "Ton compte et toutes tes données en ligne seront effacés. Ta partie reste "
                     "sur cet appareil.",
                     16, Color(1.0f, 0.7f, 0.6f), "Account_delete_warning"));
  confirm_password_ = hud._field(deletion_, "Mot de passe pour confirmer", true,
                                 "Account_delete_password");
  wide(hud._debug_button(deletion_, "Confirmer la suppression définitive",
                         [this] { run(delete_account()); }, "Account_delete_confirm"));
  deletion_->hide();
  wrapped(hud._label(logged_in_,
                     "Données collectées : e-mail, nom de gardien, partie (créatures, sac), "
                     "journal technique de connexion (180 jours). Aucune publicité, aucune "
                     "revente.",
                     14, Color(0.8f, 0.78f, 0.92f), "Account_notice"));
  hud._action_button(box_, "Fermer", [this] { hide(); }, "Account_close")->size_flags_horizontal =
      Control::SHRINK_CENTER;
  // The logged-out half shows first; `update_parts` corrects this once a client is set.
  logged_in_->hide();
}

void AccountScreen::set_version(const std::string& version) { version_->set_text("v" + version); }

void AccountScreen::set_online(OnlineClient* client) {
  // A null client leaves an empty handle, which the button handlers test for before they act.
  online_ = client ? client->handle<OnlineClient>() : Handle<OnlineClient>();
  if (!client) return;
  // The status line follows the client even while the screen is hidden, so it is current on the
  // next opening; the toast appears just when the screen is visible.
  client->status_changed.connect_tracked(alive_, [this](const std::string& text) {
    status_->set_text(text);
    if (visible && hud_) hud_->toast(text);
  });
  client->session_changed.connect_tracked(alive_, [this] { update_parts(); });
  update_parts();
}

// Opening hides a leftover overwrite button, so that an old failure doesn't offer to replace the
// online save. A logged-in account is then refreshed from the client, while a logged-out one gets
// the invitation in place of the last status text.
void AccountScreen::toggle_account() {
  visible = !visible;
  if (!visible) return;
  force_->hide();
  update_parts();
  OnlineClient* c = online_.get();
  if (!c) return;
  if (c->is_logged_in()) {
    run([](Task<ApiReply> t) -> Task<void> { co_await t; }(c->refresh()));
  } else {
    status_->set_text(INVITATION);
  }
}

// Both halves read the same login state, so one is shown and the other hidden. Without a client
// they stay as they were.
void AccountScreen::update_parts() {
  OnlineClient* c = online_.get();
  if (!c) return;
  logged_out_->visible = !c->is_logged_in();
  logged_in_->visible = c->is_logged_in();
  connected_->set_text("Connecté : " + c->email);
}

// A task that has already finished needs no scheduling. Outside a scene tree there is no
// scheduler, so an unfinished task is dropped here.
void AccountScreen::run(Task<void> task) {
  if (task.done()) return;
  if (SceneTree* t = tree()) t->scheduler().spawn(std::move(task));
}

Task<void> AccountScreen::upload(bool force) {
  // The screen may be destroyed while the upload is awaited. The handle is taken beforehand and
  // resolved afterwards, and from then on the code goes through `me`, never through `this`.
  Handle<AccountScreen> self = handle<AccountScreen>();
  OnlineClient* c = online_.get();
  if (!c) co_return;
  const bool ok = co_await c->upload(force);
  AccountScreen* me = self.get();
  if (!me) co_return;
  OnlineClient* still = me->online_.get();
  // The overwrite offer needs both a failed upload and a login that still holds: a failure that
  // also ended the login shows nothing. A later success hides the button again.
  me->force_->visible = !ok && still && still->is_logged_in();
}

Task<void> AccountScreen::download() {
  Handle<AccountScreen> self = handle<AccountScreen>();
  OnlineClient* c = online_.get();
  if (!c) co_return;
  const bool ok = co_await c->download();
  AccountScreen* me = self.get();
  if (!me || !ok) co_return;
  // Deferred because listeners rebuild the scene, which should not happen while this coroutine is
  // still running inside it.
  me->call_deferred([me] { me->reload_requested.emit(); });
}

Task<void> AccountScreen::delete_account() {
  Handle<AccountScreen> self = handle<AccountScreen>();
  OnlineClient* c = online_.get();
  // The password is taken and the field emptied before the client is checked, so the field is
  // cleared even when nothing can be sent. The local string lives in the coroutine frame and so
  // lasts through the wait.
  const std::string password = confirm_password_->text();
  confirm_password_->set_text("");
  if (!c) co_return;
  const bool ok = co_await c->delete_account(password);
  AccountScreen* me = self.get();
  // After a failure the section stays open for another attempt.
  if (me && ok) me->deletion_->hide();
}

}  // namespace tolvary
