// 添加站点: a site learned from one result page through the keyboard alone, the first
// start that says how to add one, and the repair of a site whose layout alarm rang.
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/add_site_dialog.h"
#include "app/widget_names.h"
#include "app/window_event_pump.h"
#include "support/window_test_support.h"

namespace mlf {

class AddSiteTest : public WindowTestBase {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void firstStartSaysHowToAddASite();
  void theKeyboardPathLearnsSavesAndChoosesTheSite();
  void aProblemShowsInTheDialogWhichStaysOpen();
  void aLayoutAlarmOffersToRelearnAndKeepsTheOldFile();

 private:
  ProgramSettings FirstStart() { return ScratchSettings(scratch_.path()); }
  std::string ResultPageAddress() const {
    return "http://127.0.0.1:" + std::to_string(site_->port()) +
           "/search?keyword=%B5%E7%D3%B0&p=1";  // 电影 in GBK, as the site writes it
  }
  QLabel* Status() const { return window_->findChild<QStatusBar*>()->findChild<QLabel*>(); }
  // Ctrl+N, then the dialog once it has the focus.
  AddSiteDialog* OpenDialog() {
    QTest::keyClick(window_, Qt::Key_N, Qt::ControlModifier);
    AddSiteDialog* dialog = commands_->AddSiteDialogShown();
    if (dialog != nullptr && !dialog->isActiveWindow()) {
      // The offscreen platform activates a window shown after the first only when told,
      // as a window manager does unasked.
      QApplication::setActiveWindow(dialog);
    }
    return dialog;
  }
  // Keys to whatever has the focus, as a person types them; a character beyond ASCII as
  // a key that carries its text, as an input method delivers it.
  static void Type(const QString& text) {
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
      }
    }
  }
  static void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

  QTemporaryDir scratch_;
};

void AddSiteTest::init() {
  StartSite();
  InstallWindowEventPump();
  QDir(scratch_.path()).removeRecursively();
  QDir().mkpath(scratch_.path());
}

void AddSiteTest::cleanup() {
  CloseAll();
}

void AddSiteTest::firstStartSaysHowToAddASite() {
  OpenWindow(FirstStart());
  QCOMPARE(Status()->text(), U("尚未设置搜索站点：按 Ctrl+N 添加站点"));
}

void AddSiteTest::theKeyboardPathLearnsSavesAndChoosesTheSite() {
  OpenWindow(FirstStart());
  AddSiteDialog* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  QCOMPARE(QApplication::focusWidget()->objectName(), U(widget_name::kAddSiteAddress));
  Type(QString::fromStdString(ResultPageAddress()));
  Press(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), U(widget_name::kAddSiteKeyword));
  Type(U("电影"));
  Press(Qt::Key_Return);  // learns
  QVERIFY(commands_->AddSiteDialogShown() != nullptr);
  const QString report = Child<QLabel>(*dialog, widget_name::kAddSiteReport)->text();
  QVERIFY2(report.startsWith(U("页面上有 20 个磁力链接，读出 20 条")), qPrintable(report));
  QVERIFY(Child<QPushButton>(*dialog, widget_name::kAddSiteSaveButton)->isDefault());
  Press(Qt::Key_Return);  // saves
  QTRY_VERIFY(commands_->AddSiteDialogShown() == nullptr);

  const QString file = scratch_.filePath("sites/127-0-0-1.toml");
  QVERIFY(QFile::exists(file));
  auto* chooser = Child<QComboBox>(*window_, widget_name::kSiteChooser);
  QVERIFY(chooser != nullptr);
  QCOMPARE(chooser->currentData().toString(), U("127-0-0-1"));
  QVERIFY(Status()->text().startsWith(U("已添加站点")));
  // The learned site searches another keyword in its charset.
  Child<QLineEdit>(*window_, widget_name::kSearchBox)->setText(U("音乐"));
  commands_->SearchCommand();
  QCOMPARE(Child<QTableWidget>(*window_, widget_name::kResultList)->rowCount(), 20);
  std::lock_guard lock(mutex_);
  // In GBK, as the pasted address wrote 电影.
  QCOMPARE(log_.searches.back(), TextFromUtf8("音乐").bytes() + "|1");
}

void AddSiteTest::aProblemShowsInTheDialogWhichStaysOpen() {
  OpenWindow(FirstStart());
  AddSiteDialog* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  // A page without a magnet link: the site answers "odd" with another layout.
  Type(QString::fromStdString("http://127.0.0.1:" + std::to_string(site_->port()) +
                              "/search?keyword=odd&p=1"));
  Press(Qt::Key_Return);
  QVERIFY(commands_->AddSiteDialogShown() == dialog);
  QVERIFY(Child<QLabel>(*dialog, widget_name::kAddSiteReport)->text().contains(U("没有磁力链接")));
  QVERIFY(!Child<QPushButton>(*dialog, widget_name::kAddSiteSaveButton)->isEnabled());
  QVERIFY(!QFile::exists(scratch_.filePath("sites/127-0-0-1.toml")));
}

void AddSiteTest::aLayoutAlarmOffersToRelearnAndKeepsTheOldFile() {
  // A definition whose pattern no longer finds the site's entries.
  QDir().mkpath(scratch_.filePath("sites"));
  QFile old(scratch_.filePath("sites/demo.toml"));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write(("name = \"演示站\"\nsearch_url = \"http://127.0.0.1:" + std::to_string(site_->port()) +
             "/search?keyword={keyword}&p={page}\"\n"
             "entry_pattern = '<li class=\"gone\"><a href=\"(?<magnet>[^\"]*)\">(?<name>[^<]*)'\n")
                .c_str());
  old.close();
  ProgramSettings settings = FirstStart();
  settings.site = "demo";
  OpenWindow(settings);
  Child<QLineEdit>(*window_, widget_name::kSearchBox)->setText(U("电影"));
  commands_->SearchCommand();
  QVERIFY2(Status()->toolTip().contains(U("按 Ctrl+N 从这一页重新学习“演示站”")),
           qPrintable(Status()->toolTip()));

  AddSiteDialog* dialog = OpenDialog();
  QVERIFY(dialog != nullptr);
  QVERIFY(dialog->Address().contains(U("/search?keyword=")));
  QCOMPARE(dialog->Keyword(), U("电影"));
  Press(Qt::Key_Return);  // learns from the page that rang the alarm
  QVERIFY(Child<QPushButton>(*dialog, widget_name::kAddSiteSaveButton)->isDefault());
  QCOMPARE(dialog->Name(), U("演示站"));
  Press(Qt::Key_Return);  // replaces the file, keeping the old one
  QTRY_VERIFY(commands_->AddSiteDialogShown() == nullptr);
  QVERIFY(QFile::exists(scratch_.filePath("sites/demo.toml.bak")));
  commands_->SearchCommand();
  QCOMPARE(Child<QTableWidget>(*window_, widget_name::kResultList)->rowCount(), 20);
}

}  // namespace mlf

QTEST_MAIN(mlf::AddSiteTest)
#include "add_site_test.moc"
