// The I/O floor of the whole-run benchmark: reads an interface file line by line and
// writes an output of the same size, with nothing done in between.
//   io_floor INPUT OUTPUT
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "r");
  std::FILE* out = std::fopen(argv[2], "w");
  if (in == nullptr || out == nullptr) {
    std::fprintf(stderr, "io_floor: cannot open the files\n");
    return 1;
  }
  char line[512];
  while (std::fgets(line, sizeof line, in) != nullptr) std::fputs(line, out);
  std::fclose(in);
  return std::fclose(out) == 0 ? 0 : 1;
}
