// The program's icon, a horseshoe magnet, drawn rather than loaded: the window and the
// installed 48×48 PNG are made from this one drawing (the SVG in data/icons follows it).
#pragma once

#include <QImage>

namespace mlf {

QImage MagnetIconImage(int size);

}  // namespace mlf
