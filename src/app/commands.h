// What the window's events do: search, page, jump, show the row menu, copy a link.
#pragma once

#include <QObject>

#include "app/app_state.h"
#include "app/main_window.h"
#include "scrape/site_search.h"
#include "web/http_transport.h"

namespace mlf {

class Commands : public QObject {
  Q_OBJECT

 public:
  // Connects the window's events to the commands. Searches go through `transport`, to
  // the site and with the options `settings` name.
  Commands(MainWindow& window, AppState& state, HttpTransport& transport, SearchSettings settings);

  // Fetches page CurrentPage for the keyword in the box and lists its rows.
  void SearchPage();

  void SearchCommand();
  void NextPageCommand();
  void PreviousPageCommand();
  void JumpCommand();
  void ShowRowMenu();
  void CopyMagnetLink();

 private:
  void ShowStatus(const ResponseOutputs& response, int rows);
  void AppendResultRow(const ResultRow& row);

  MainWindow& window_;
  AppState& state_;
  HttpTransport& transport_;
  SearchSettings settings_;
};

// A message box captioned "提示" with the information icon and an OK button.
void ShowInformation(const Text& message);

}  // namespace mlf
