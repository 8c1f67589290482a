// Test plug-in: reads a little-endian RGB PFM and writes every sample as
// maximum - value ("-m<maximum>", 1 by default). Written apart from the
// program's own PFM code so that it checks that code rather than repeats it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        "Invert\n"
        "USAGE: InvertPlugin [input.pfm] [output.pfm]\n"
        "OPTIONS:\n"
        "-m[f=1] Maximum\n"
        "\n",
        stderr);
    return 0;
  }
  if (argc < 3) return 2;
  float maximum = 1.0f;
  for (int i = 3; i < argc; ++i)
    if (std::strncmp(argv[i], "-m", 2) == 0) maximum = float(std::atof(argv[i] + 2));

  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 3;
  int width = 0, height = 0;
  float scale = 0;
  if (std::fscanf(in, "PF %d %d %f", &width, &height, &scale) != 3 || std::fgetc(in) != '\n' || width <= 0 ||
      height <= 0 || scale >= 0 || width > 4096 || height > 4096)
    return 4;
  std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 12);
  if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) return 5;
  std::fclose(in);

  for (size_t i = 0; i < bytes.size(); i += 4) {
    const unsigned bits = unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8 | unsigned(bytes[i + 2]) << 16 |
                          unsigned(bytes[i + 3]) << 24;
    float v;
    std::memcpy(&v, &bits, 4);
    v = maximum - v;
    unsigned out;
    std::memcpy(&out, &v, 4);
    for (int b = 0; b < 4; ++b) bytes[i + size_t(b)] = (unsigned char)(out >> (8 * b));
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 6;
  std::fprintf(out, "PF\n%d %d\n-1.0\n", width, height);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !ok) return 7;
  std::fputs("inverted\n", stderr);
  return 0;
}
