// Every switch the tolvary binary takes, with its help line: `tolvary --help` prints this
// table, so a new switch is added here and nowhere else.
#pragma once

#include <cstdio>
#include <string_view>

namespace tolvary {

struct SwitchHelp {
  std::string_view name;  // as typed, "=VALUE" included
  std::string_view text;  // one line, French
};

inline constexpr SwitchHelp GAME_SWITCHES[] = {
    {"--help", "affiche cette aide et s'arrête"},
    {"--shot=FICHIER",
     "enregistre une capture PNG et s'arrête : l'écran de lancement après 3 s ; en partie de "
     "test, le jeu après 2,5 s (sans écran seulement)"},
    {"--frames=N", "s'arrête après N images"},
    {"--seconds=S", "s'arrête après S secondes de jeu"},
    {"--update-url=ADRESSE", "le manifeste de mise à jour à cette adresse"},
    {"--force-update", "vérifie les mises à jour même en test ou sans écran"},
    {"--no-update", "ne vérifie pas les mises à jour"},
    {"--server", "le serveur de jeu en ligne, sans fenêtre ni son"},
    {"--port=PORT", "avec --server : le port d'écoute (24820)"},
    {"--bind=ADRESSE", "avec --server : l'adresse d'écoute (127.0.0.1)"},
    {"--api-url=URL", "le service des comptes (pour --server : http://127.0.0.1:24810/v1)"},
    {"--server-url=URL", "le serveur de jeu en ligne (ws:// ou wss://)"},
};

// Read by the game state and the main scene. A test game starts in the world, at its start
// place; "--home" opens the pet home over it.
inline constexpr SwitchHelp GAME_TEST_SWITCHES[] = {
    {"--test-mode", "partie de test : sauvegarde à part, effacée au départ, compagnon donné"},
    {"--portrait", "en partie de test, l'affichage portrait 720 × 1280"},
    {"--starter=ESPECE", "l'espèce (son identifiant) du compagnon de la partie de test"},
    {"--pick-starter", "la partie de test laisse choisir le compagnon"},
    {"--start-location=LIEU", "le lieu où la partie commence (en test : sa vue du monde)"},
    {"--home", "en partie de test : ouvre la maison des compagnons (et donne un mochi et un bourgeon)"},
    {"--home-view=VUE",
     "avec --home : shop, minigames, creatures, bag, account, menu, garden, decor ou visit"},
    {"--script=FICHIER", "joue les commandes du fichier (essais de bout en bout ; voir input_script.h)"},
    {"--tutorial", "en partie de test : les conseils du guide s'affichent quand même"},
    {"--advance-hours=H", "avance l'horloge du jeu de H heures"},
    {"--hour=H", "avance l'horloge jusqu'à la prochaine heure H"},
    {"--camera-zoom=Z", "le grossissement de la caméra de la vue du monde"},
    {"--spawn=X,Z", "place le joueur à cette case de la vue du monde"},
};

inline void print_game_help(std::FILE* out) {
  std::fputs("Utilisation : tolvary [options]\n", out);
  const auto list = [out](const auto& table) {
    for (const SwitchHelp& s : table) {
      std::fprintf(out, "  %-24.*s %.*s\n", static_cast<int>(s.name.size()), s.name.data(),
                   static_cast<int>(s.text.size()), s.text.data());
    }
  };
  list(GAME_SWITCHES);
  std::fputs("Options de test :\n", out);
  list(GAME_TEST_SWITCHES);
}

}  // namespace tolvary
