#include "app/magnet_hand_off.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace mlf {

namespace {

// Whether the desktop names a program for magnet links. Qt hands a link to xdg-open and
// counts it as opened once xdg-open has started, whether or not anything takes the link,
// so the question is asked first.
bool DesktopHasMagnetHandler() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                           QStringLiteral("x-scheme-handler/magnet")});
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return false;
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool HandOffMagnetLink(const QString& link, const std::string& command) {
  if (command.empty()) {
    return DesktopHasMagnetHandler() && QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
  }
  QStringList words = QProcess::splitCommand(QString::fromStdString(command));
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  const qsizetype placeholder = words.indexOf(QStringLiteral("%u"));
  if (placeholder >= 0) {
    words[placeholder] = link;
  } else {
    words << link;
  }
  return QProcess::startDetached(program, words);
}

}  // namespace mlf
