#include "config/chosen_site.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/small_file.h"
#include "config/user_folders.h"

namespace mlf {

namespace {

// An id is a file's name: far shorter than this.
constexpr std::size_t kMaxChosenSiteBytes = 4096;

std::string Why(const char* what) {
  return std::string(what) + "：" + std::strerror(errno);
}

}  // namespace

std::string ChosenSiteFilePath(const char* xdgStateHome, const char* home) {
  const std::string folder = UserStateFolder(xdgStateHome, home);
  return folder.empty() ? folder : folder + "/chosen-site";
}

std::string ReadChosenSite(const std::string& path) {
  SmallFile file = ReadSmallFile(path, kMaxChosenSiteBytes);
  if (file.result != SmallFile::Result::kRead) return {};
  return file.content.substr(0, file.content.find('\n'));
}

std::string WriteChosenSite(const std::string& path, const std::string& id) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return "无法创建文件夹：" + error.message();
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Why("无法创建临时文件");
  const std::string line = id + '\n';
  std::string problem;
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    problem = Why("无法写入");
  if (close(fd) != 0 && problem.empty()) problem = Why("无法写入");
  if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    problem = Why("无法替换");
  if (!problem.empty()) unlink(temporary.c_str());
  return problem;
}

}  // namespace mlf
