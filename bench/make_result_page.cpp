// Writes a generated result page (GBK) to a file, for comparing whole processes:
//   make_result_page ENTRIES FILLER_PER_ENTRY OUTPUT
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "result_page_generator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_result_page ENTRIES FILLER_PER_ENTRY OUTPUT\n";
    return 2;
  }
  mlf::Text page = mlf::GenerateResultPage(std::atoi(argv[1]), std::strtoul(argv[2], nullptr, 10));
  std::ofstream out(argv[3], std::ios::binary);
  out << page.bytes();
  return out ? 0 : 1;
}
