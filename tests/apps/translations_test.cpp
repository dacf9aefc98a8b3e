// The programs follow the desktop's language as Fcitx5's own pages do:
// LANGUAGE (a list in order of preference), else LC_ALL, LC_MESSAGES, LANG.
// Each case runs the windows in a process of its own, since a process reads
// its language once.
#include <sqlite3.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "about/aboutwindow.h"
#include "db/unkeyed_tables_sql.h"
#include "dict/dictwindow.h"
#include "screenshot.h"
#include "symbols/symbolwindow.h"
#include "translations.h"

using namespace mirvek::apps;

namespace {

constexpr char kTitles[] = "--titles";

// A dictionary of a few words, for windows worth a picture.
QString fixtureDictionary(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("ciku.db"));
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, mirvek::db::kUnkeyedTablesSql, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "INSERT INTO phrase VALUES ('nh','nihao','你好',50000), ('nhm','nihaoma','你好吗',2000),"
                 "('zg','zhongguo','中国',90000), ('zgr','zhongguoren','中国人',7000);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The three windows' titles, one a line, in the language the environment
// asks for; with MIRVEK_SCREENSHOT_DIR set, a picture of each, named after
// the program and the language.
int printTitles(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString language = installTranslations(translationDirs());
    const QTemporaryDir dir;
    const QString dictionary = fixtureDictionary(dir);
    // The about page first: the dictionary manager's engine adds its tables
    // to the new dictionary, which is locked meanwhile.
    AboutWindow about(dictionary, documentationDirs());
    DictWindow dict(dictionary);
    SymbolWindow symbols([](const QString &) { return QString(); }, dir.filePath(QStringLiteral("recent")));
    QTextStream(stdout) << dict.windowTitle() << '\n' << symbols.windowTitle() << '\n' << about.windowTitle() << '\n';
    const QString suffix = QLatin1Char('_') + (language.isEmpty() ? QStringLiteral("en") : language);
    for (const auto &[window, name] : {std::pair<QWidget *, const char *>{&dict, "mirvek_dict"},
                                       {&symbols, "mirvek_symbols"}, {&about, "mirvek_about"}}) {
        window->show();
        for (QDeadlineTimer deadline(20000); dict.busy() && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        saveScreenshot(*window, QLatin1String(name) + suffix);
    }
    return 0;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsSpeakTheDesktopsLanguage_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("LANG") << QStringList{QStringLiteral("LANG=zh_CN.UTF-8")} << true;
        QTest::newRow("LANGUAGE first") << QStringList{QStringLiteral("LANGUAGE=zh_CN:en"),
                                                       QStringLiteral("LANG=en_US.UTF-8")}
                                        << true;
        QTest::newRow("English preferred to Chinese")
            << QStringList{QStringLiteral("LANGUAGE=en_GB:zh_CN"), QStringLiteral("LANG=zh_CN.UTF-8")} << false;
        QTest::newRow("LC_ALL over LANG") << QStringList{QStringLiteral("LC_ALL=zh_CN.UTF-8"),
                                                         QStringLiteral("LANG=en_US.UTF-8")}
                                          << true;
        QTest::newRow("English") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << false;
        QTest::newRow("C") << QStringList{QStringLiteral("LANG=C")} << false;
    }
    void windowsSpeakTheDesktopsLanguage() {
        QFETCH(QStringList, environment);
        QFETCH(bool, chinese);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            env.remove(QLatin1String(name));
        }
        for (const QString &setting : environment) {
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        }
        QProcess windows;
        windows.setProcessEnvironment(env);
        windows.start(QCoreApplication::applicationFilePath(), {QLatin1String(kTitles)});
        QVERIFY(windows.waitForFinished(60000));
        QCOMPARE(windows.exitCode(), 0);
        const QStringList titles =
            QString::fromUtf8(windows.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList expected =
            chinese ? QStringList{QStringLiteral("词库管理 — Mirvek"), QStringLiteral("符号大全 — Mirvek"),
                                  QStringLiteral("关于 / 反馈 — Mirvek")}
                    : QStringList{QStringLiteral("Dictionary manager — Mirvek"), QStringLiteral("Symbol table — Mirvek"),
                                  QStringLiteral("About and feedback — Mirvek")};
        QCOMPARE(titles, expected);
    }
};

int main(int argc, char **argv) {
    if (argc == 2 && qstrcmp(argv[1], kTitles) == 0) {
        return printTitles(argc, argv);
    }
    QApplication app(argc, argv);
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translations_test.moc"
