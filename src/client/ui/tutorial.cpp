/*
 * Queues the requested hints and hands them one at a time to the Hud's dialogue. hint filters the
 * ids before they enter the queue. process takes the front one once the wait is over and no
 * dialogue shows, marks it as seen and saves the whole seen set. The constructor loads that set,
 * which is how hint refuses what an earlier run has shown.
 */
#include "client/ui/tutorial.h"

#include <algorithm>

#include "base/file_io.h"
#include "base/paths.h"
#include "client/ui/hud.h"

namespace tolvary {

// The ids are also the keys of the saved file: renaming one makes its hint show again, while
// changing only its text does not.
const std::vector<Tutorial::Hint>& Tutorial::hints() {
  static const std::vector<Hint> all = {
      {"welcome",
       "Bienvenue, gardien ! Déplace-toi avec le joystick (ou ZQSD / flèches). Ton compagnon te "
       "suit partout."},
      {"interact",
       "Le bouton jaune sert à interagir : parler, approcher une créature, ouvrir le potager… "
       "(touche E au clavier). Les villageois marqués « ! » ont une quête pour toi."},
      {"quest",
       "Ta quête s'affiche en haut à gauche. Reviens voir le villageois quand elle est accomplie "
       "(« ? »)."},
      {"foret",
       "Forêt d'Ambrelune : reste immobile près d'une créature pour l'observer. Une fois "
       "observée, approche-la pour l'apprivoiser ou la défier."},
      {"refuge",
       "Ton refuge : tes créatures y vivent et le potager y pousse. Nourris-les régulièrement : "
       "une créature négligée tombe malade, puis s'enfuit."},
      {"battle",
       "Combat : choisis une compétence. Les types comptent (« très efficace » / « pas très "
       "efficace »). Apaiser permet d'apprivoiser sans blesser."},
      {"mare",
       "Mare aux Lucioles : des créatures aquatiques y vivent. Certaines ne sortent que la nuit : "
       "reviens après 21 h 30 !"},
      {"plaine",
       "Plaines de Lunéa : un grand espace avec un lac et des étangs. Des créatures qu'on ne "
       "trouve nulle part ailleurs y vivent."},
      {"sick",
       "Une de tes créatures est malade : nourris-la et donne-lui un remède (Sac). Les remèdes "
       "se préparent avec 2 herbes médicinales."},
  };
  return all;
}

std::string Tutorial::file_path() {
  return join_path(user_data_dir(), FILE_NAME);
}

Tutorial::Tutorial(bool test_mode, const std::vector<std::string>& switches)
    : Node("Tutorial"),
      enabled_(!test_mode ||
               std::find(switches.begin(), switches.end(), "--tutorial") != switches.end()) {
  std::string text;
  if (!read_file(file_path(), text)) return;
  // The last argument turns exceptions off, so bad text gives a discarded value instead of a
  // throw.
  Json j = Json::parse(text, nullptr, false);
  // An unreadable or malformed file counts as no hint shown.
  if (!j.is_discarded() && j.is_object()) seen_ = std::move(j);
}

void Tutorial::hint(const std::string& id) {
  if (!enabled_ || seen_.contains(id)) return;
  if (std::find(queue_.begin(), queue_.end(), id) != queue_.end()) return;
  const auto& all = hints();
  if (std::none_of(all.begin(), all.end(), [&](const Hint& h) { return id == h.id; })) return;
  queue_.push_back(id);
}

void Tutorial::process(double dt) {
  // Keeps running down while a dialogue is shown, so after one longer than 3 s the next hint can
  // follow as soon as it closes.
  cooldown_ -= dt;
  if (queue_.empty() || cooldown_ > 0 || !hud || hud->dialogue_shown()) return;
  // Copied, because the erase destroys the string at the front.
  const std::string id = queue_.front();
  queue_.erase(queue_.begin());
  seen_[id] = true;
  for (const Hint& h : hints()) {
    if (id == h.id) hud->show_dialogue(SPEAKER, h.text);
  }
  cooldown_ = COOLDOWN;
  // A failed write is ignored: the hint shows again at the next start.
  write_file_whole(file_path(), seen_.dump());
}

}  // namespace tolvary
