// The about page names the version, the dictionary and its sources, the
// user's files and the documentation.
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

#include "about/aboutwindow.h"
#include "db/unkeyed_tables_sql.h"
#include "screenshot.h"

using namespace mirvek::apps;

class AboutWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The dictionary holds exactly two rows, so the page must report "2 words" for its path; the
    // data and settings directories are then moved into the temporary directory before the window
    // is built.
    void namesWhatAUserLooksFor() {
        QTemporaryDir dir;
        const QString dictionary = dir.filePath(QStringLiteral("ciku.db"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dictionary.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, mirvek::db::kUnkeyedTablesSql, nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "INSERT INTO phrase VALUES ('nh','nihao','你好',1), ('zg','zhongguo','中国',2);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        // With both variables set, the user's files are expected at dir/data/ciku.user.db and
        // dir/config/fcitx5/conf/mirvek.conf, which the list below checks for by full path.
        qputenv("MIRVEK_IME_DATA", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

        // The window is given the source tree and its docs and tools directories; the page text is
        // then expected to point at DATA-NOTICES.md and docs/fcitx.md.
        AboutWindow window(dictionary, {QStringLiteral(MIRVEK_SOURCE_DIR), QStringLiteral(MIRVEK_SOURCE_DIR "/docs"),
                                        QStringLiteral(MIRVEK_SOURCE_DIR "/tools")});
        const QString text = window.text();
        for (const QString &expected :
             {QStringLiteral("# Mirvek " MIRVEK_VERSION), QStringLiteral("LGPL-2.1-or-later"),
              QStringLiteral("`%1`: 2 words").arg(dictionary), QStringLiteral("| libime-data (`sc.dict`)"),
              QStringLiteral("Apache-2.0"), dir.filePath(QStringLiteral("data/ciku.user.db")),
              QStringLiteral("DATA-NOTICES.md)"), QStringLiteral("docs/fcitx.md)"),
              // The settings are Fcitx5's file, wherever XDG_CONFIG_HOME puts it.
              QStringLiteral("Fcitx5 configuration tool"),
              QStringLiteral("`%1`").arg(dir.filePath(QStringLiteral("config/fcitx5/conf/mirvek.conf"))),
              QStringLiteral("`%1`").arg(dir.filePath(QStringLiteral("config/fcitx5"))),
              // How to report: the version and the commands that tell what is in use.
              QStringLiteral("Mirvek " MIRVEK_VERSION ", and what these commands print"),
              QStringLiteral("    mirvek -v dict count"), QStringLiteral("    mirvek config")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
        }
        // No files beside the dictionary: nothing to name there.
        QVERIFY2(!text.contains(QStringLiteral("fuzzy.txt")), qPrintable(text));
        // The settings path comes from XDG_CONFIG_HOME, so the page must print it in full and
        // never as a home-relative ~/.config path.
        QVERIFY2(!text.contains(QStringLiteral("~/.config")), qPrintable(text));
        window.show();
        saveScreenshot(window, QStringLiteral("mirvek_about"));

        // Defaults beside the dictionary are named when they are there.
        QFile fuzzy(dir.filePath(QStringLiteral("fuzzy.txt")));
        // An empty fuzzy.txt is enough: the page names the file because it exists beside the
        // dictionary, whatever it holds.
        QVERIFY(fuzzy.open(QIODevice::WriteOnly));
        fuzzy.close();
        // A second window with no directories given; only the line naming the defaults file is
        // checked, against the exact path of the file just made.
        const QString withDefaults = AboutWindow(dictionary, {}).text();
        QVERIFY2(withDefaults.contains(QStringLiteral("your own settings override: `%1`").arg(fuzzy.fileName())),
                 qPrintable(withDefaults));
    }
};

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
