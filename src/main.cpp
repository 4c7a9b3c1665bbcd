// The one tolvary binary: the game, or with "--server" the game server.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--server") {
      std::fputs("Le serveur de jeu n'est pas encore disponible.\n", stderr);
      return 1;
    }
  }
  std::puts("Tolvary " TOLVARY_VERSION);
  return 0;
}
