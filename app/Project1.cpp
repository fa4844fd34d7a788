// The entry routine of Pellox.
#include <cstdio>
#include <cstring>
#include <string>

#ifndef PELLOX_VERSION
#define PELLOX_VERSION "0.0.0"
#endif

namespace {

void PrintHelp() {
  std::printf(
      "Usage: pellox [OPTION]\n"
      "Keeps a list of one-line text clips and puts any of them on the clipboard.\n"
      "\n"
      "  --screenshot DIR  render every window into DIR as 24-bit BMP files and exit\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "The clips are kept in the file Varnoth.Man beside the program.\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--help") == 0 || std::strcmp(argv[I], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[I], "--version") == 0) {
      std::printf("pellox %s\n", PELLOX_VERSION);
      return 0;
    }
    std::fprintf(stderr, "pellox: unknown option '%s'\nTry 'pellox --help'.\n", argv[I]);
    return 2;
  }
  std::fprintf(stderr, "pellox: the windows are not built yet\n");
  return 1;
}
