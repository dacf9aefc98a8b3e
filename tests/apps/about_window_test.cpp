// The about page names the version, the dictionary and its sources, the
// user's files and the documentation.
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

#include "about/aboutwindow.h"
#include "screenshot.h"

using namespace mirvek::apps;

class AboutWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesWhatAUserLooksFor() {
        QTemporaryDir dir;
        const QString dictionary = dir.filePath(QStringLiteral("ciku.db"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dictionary.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE phrase(jp TEXT, key TEXT, value TEXT, weight INTEGER);"
                              "CREATE TABLE pinyin(key TEXT, value TEXT, weight INTEGER, jp TEXT);"
                              "CREATE TABLE wubi86(key TEXT, value TEXT, weight INTEGER);"
                              "CREATE TABLE t9(t9 TEXT, value TEXT, weight INTEGER);"
                              "INSERT INTO phrase VALUES ('nh','nihao','你好',1), ('zg','zhongguo','中国',2);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        qputenv("MIRVEK_IME_DATA", QFile::encodeName(dir.filePath(QStringLiteral("data"))));

        AboutWindow window(dictionary, {QStringLiteral(MIRVEK_SOURCE_DIR), QStringLiteral(MIRVEK_SOURCE_DIR "/docs"),
                                        QStringLiteral(MIRVEK_SOURCE_DIR "/tools")});
        const QString text = window.text();
        for (const QString &expected :
             {QStringLiteral("# Mirvek " MIRVEK_VERSION), QStringLiteral("LGPL-2.1-or-later"),
              QStringLiteral("`%1`: 2 words").arg(dictionary), QStringLiteral("| libime-data (`sc.dict`)"),
              QStringLiteral("Apache-2.0"), dir.filePath(QStringLiteral("data/ciku.user.db")),
              QStringLiteral("DATA-NOTICES.md)"), QStringLiteral("docs/fcitx.md)")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
        }
        window.show();
        saveScreenshot(window, QStringLiteral("mirvek_about"));
    }
};

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
