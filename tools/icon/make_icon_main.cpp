// milianfang-make-icon SIZE OUTPUT.png: the program's icon as a PNG, for installing.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/magnet_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: milianfang-make-icon SIZE OUTPUT.png\n");
    return 2;
  }
  return mlf::MagnetIconImage(std::atoi(argv[1])).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
