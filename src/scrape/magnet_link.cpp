#include "scrape/magnet_link.h"

#include <algorithm>

namespace mlf {

MagnetLinkFault CheckMagnetLink(const Text& link) {
  std::string_view bytes = link.view();
  if (!bytes.starts_with("magnet:?")) return MagnetLinkFault::kNotMagnet;
  if (bytes.size() > kMaxMagnetLinkBytes) return MagnetLinkFault::kTooLong;
  bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7E;
  });
  return printable ? MagnetLinkFault::kNone : MagnetLinkFault::kUnprintable;
}

}  // namespace mlf
