// The files the commands read.
#pragma once

#include <string>

namespace mlf {

// The whole of a readable regular file; false, with a one-line message on stderr, for
// anything else (a directory, a device, a missing or unreadable file).
bool ReadInputFile(const std::string& path, std::string& bytes);

}  // namespace mlf
