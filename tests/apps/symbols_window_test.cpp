// The symbol table, headless: search, choosing a symbol, the recent list.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "screenshot.h"
#include "symbols/symbols.h"
#include "symbols/symbolwindow.h"
#include "symbols/typer.h"

using namespace mirvek::apps;

// Each test gets a SymbolWindow whose recent-symbols file sits in a fresh temporary directory, so
// no test sees another's recent list, xdotool script or log.
class SymbolWindowTest : public QObject {
    Q_OBJECT

private:
    // init replaces this before every test function and every data row, which deletes the previous
    // directory and everything in it.
    std::unique_ptr<QTemporaryDir> dir_;
    // The file sits two directories down, and neither directory exists yet;
    // aDamagedRecentFileIsTolerated has to create them before it can write the file itself.
    QString recentPath() const { return dir_->filePath(QStringLiteral("share/mirvek/recent-symbols.txt")); }
    // A non-empty answer is a reason for not typing, so the window falls back to the clipboard and
    // appends this text to its note, as chosenSymbolsComeFirstFromNowOn checks.
    static SymbolWindow::Typer cannotType() {
        return [](const QString &) { return QStringLiteral("(cannot type here)"); };
    }
    // The lookup goes by object name, so it depends on the window naming its category list
    // "categories".
    static QListWidget *categories(SymbolWindow &window) {
        return window.findChild<QListWidget *>(QStringLiteral("categories"));
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Each row gives a query, the symbols that must all be shown, and one symbol that must not be
    // shown.
    void searchFindsBySymbolNameOrCodePoint_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("among");  // all of these are found
        QTest::addColumn<QString>("notFound");   // and this one is not
        QTest::newRow("the symbol") << QStringLiteral("→") << QStringList{QStringLiteral("→")} << QStringLiteral("←");
        QTest::newRow("English name") << QStringLiteral("Arrow")
                                      << QStringList{QStringLiteral("→"), QStringLiteral("⇒")} << QStringLiteral("α");
        QTest::newRow("Chinese name") << QStringLiteral("人民币")
                                      << QStringList{QStringLiteral("¥"), QStringLiteral("￥")} << QStringLiteral("$");
        QTest::newRow("code point") << QStringLiteral("U+2192") << QStringList{QStringLiteral("→")} << QStringLiteral("←");
        QTest::newRow("Greek both cases") << QStringLiteral("omega")
                                          << QStringList{QStringLiteral("ω"), QStringLiteral("Ω")} << QStringLiteral("α");
        QTest::newRow("category") << QStringLiteral("kana")
                                  << QStringList{QStringLiteral("あ"), QStringLiteral("ア")} << QStringLiteral("①");
        QTest::newRow("nothing") << QStringLiteral("qqqq") << QStringList{} << QStringLiteral("→");
    }
    void searchFindsBySymbolNameOrCodePoint() {
        QFETCH(QString, query);
        QFETCH(QStringList, among);
        QFETCH(QString, notFound);
        SymbolWindow window(cannotType(), recentPath());
        window.search(query);
        QStringList shown = window.shown();
        for (const QString &symbol : among) {
            QVERIFY2(shown.contains(symbol), qPrintable(symbol));
        }
        QVERIFY(!shown.contains(notFound));
        // removeDuplicates returns how many entries it dropped, so 0 means no symbol is shown
        // twice.
        QCOMPARE(shown.removeDuplicates(), 0);
        // The note is empty exactly when something was found: for "qqqq", among is empty, so the
        // note must be non-empty.
        QCOMPARE(window.note().isEmpty(), !among.isEmpty());
    }

    void everyCategoryHasSymbols() {
        for (const auto &category : symbolCategories()) {
            QVERIFY2(category.symbols.size() >= 10, qPrintable(category.name));
        }
        // The recent list is not counted here; it shows up in the window only once something has
        // been chosen.
        QCOMPARE(symbolCategories().size(), 11);
    }

    // Two windows share one recent file: the first is destroyed at the end of the block, and the
    // second reads back what it left.
    void chosenSymbolsComeFirstFromNowOn() {
        {
            SymbolWindow window(cannotType(), recentPath());
            window.choose(QStringLiteral("→"));
            window.choose(QStringLiteral("α"));
            // Choosing → again makes it the newest without adding it twice, so the recent list is
            // [→, α] and the clipboard holds →.
            window.choose(QStringLiteral("→"));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("→"));
            // The note is the clipboard message followed by the typer's reason, joined by a space.
            QCOMPARE(window.note(), QStringLiteral("Copied → to the clipboard; paste it with Ctrl+V. (cannot type here)"));
        }
        SymbolWindow again(cannotType(), recentPath());
        // The recent list is the first category, newest first.
        QCOMPARE(again.shown(), (QStringList{QStringLiteral("→"), QStringLiteral("α")}));
        again.search(QStringLiteral("arrow"));
        // → comes first here because recent symbols rank ahead of the other hits for arrow.
        QCOMPARE(again.shown().first(), QStringLiteral("→"));
        again.search(QStringLiteral("alpha"));
        // Exactly two hits: the recent α first, then the capital Α.
        QCOMPARE(again.shown(), (QStringList{QStringLiteral("α"), QStringLiteral("Α")}));
        // An empty search brings the category view back before the picture is taken.
        again.search(QString());
        saveScreenshot(again, QStringLiteral("mirvek_symbols"));
    }

    // A typer that returns an empty string has typed the symbol, so the window leaves the
    // clipboard alone.
    void aTyperThatWorksIsUsedInsteadOfTheClipboard() {
        QStringList typed;
        SymbolWindow window(
            [&typed](const QString &s) {
                typed << s;
                return QString();
            },
            recentPath());
        QGuiApplication::clipboard()->clear();
        window.choose(QStringLiteral("①"));
        QCOMPARE(typed, QStringList{QStringLiteral("①")});
        QCOMPARE(window.note(), QStringLiteral("Typed ① into the window you were using."));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    void everyCategoryNameFitsItsList() {
        SymbolWindow window(cannotType(), recentPath());
        // This creates the recent category, so its name is measured too.
        window.choose(QStringLiteral("→")); // the recent list's name too
        // The window is shown so that the list's viewport has its real width.
        window.show();
        QListWidget *list = categories(window);
        for (int row = 0; row < list->count(); ++row) {
            const QString name = list->item(row)->text();
            QVERIFY2(list->fontMetrics().horizontalAdvance(name) < list->viewport()->width(), qPrintable(name));
        }
    }

    void aSearchHighlightsNoCategoryAndClearingItShowsTheCategoryAgain() {
        SymbolWindow window(cannotType(), recentPath());
        QListWidget *list = categories(window);
        // Row 3 is chosen so that restoring it can be told apart from falling back to the first
        // row.
        list->setCurrentRow(3);
        const QStringList category = window.shown();
        window.search(QStringLiteral("arrow"));
        QVERIFY(list->selectedItems().isEmpty());
        // While a search is on, the list has neither a selected row nor a current row.
        QCOMPARE(list->currentRow(), -1);
        window.search(QString());
        // Clearing the search restores the row that was current before the search, along with its
        // symbols.
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(window.shown(), category);
        // Picking a category while searching ends the search.
        window.search(QStringLiteral("arrow"));
        // Picking a category empties the search box and ends the search.
        list->setCurrentRow(1);
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("search"))->text(), QString());
        // With no recent file, the list's rows match symbolCategories() one to one, so row 1 is
        // symbolCategories()[1].
        QCOMPARE(window.shown().first(), symbolTexts(symbolCategories()[1].symbols).first());
    }

    // xdotool as a script that logs its arguments and answers as the
    // environment says: FOCUS (a window id, or empty to fail), ACTIVATE and
    // TYPE (exit statuses).
    void typerSaysWhyItCannotType_data() {
        // The columns are: whether the session is X11, whether xdotool is installed, what
        // getwindowfocus prints, the exit statuses of windowactivate --sync and type, the expected
        // reason (empty when typed), and the log lines that must appear.
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("focus");
        QTest::addColumn<QByteArray>("activate");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("whyNot"); // empty: typed
        QTest::addColumn<QStringList>("ran");
        // Every attempt that finds a focused window runs these; each log line is the call's
        // arguments joined by spaces, as "$*" gives them.
        const QStringList typing{QStringLiteral("getwindowfocus"), QStringLiteral("type --clearmodifiers -- →")};
        QTest::newRow("typed") << true << true << QByteArray("4242") << QByteArray("0") << QByteArray("0") << QString()
                               << (typing + QStringList{QStringLiteral("windowactivate --sync 4242")});
        // The window manager does not support _NET_ACTIVE_WINDOW, or there is none.
        QTest::newRow("no activation, focus") << true << true << QByteArray("4242") << QByteArray("1") << QByteArray("0")
                                              << QString() << (typing + QStringList{QStringLiteral("windowfocus --sync 4242")});
        // Only the listed lines are required; other logged lines do not fail the row.
        QTest::newRow("typing fails") << true << true << QByteArray("4242") << QByteArray("0") << QByteArray("1")
                                      << QStringLiteral("xdotool could not type into the window you were using.")
                                      << typing;
        // With FOCUS empty the script prints no window id, so getwindowfocus is the only call.
        QTest::newRow("no focused window") << true << true << QByteArray("") << QByteArray("0") << QByteArray("0")
                                           << QStringLiteral("No window had the keyboard focus when the symbol table opened.")
                                           << QStringList{QStringLiteral("getwindowfocus")};
        QTest::newRow("not installed") << true << false << QByteArray("4242") << QByteArray("0") << QByteArray("0")
                                       << QStringLiteral("Typing it straight into the other window needs xdotool, which is "
                                                         "not installed.")
                                       << QStringList{};
        QTest::newRow("not X11") << false << true << QByteArray("4242") << QByteArray("0") << QByteArray("0")
                                 << QStringLiteral("Typing it straight into the other window needs an X11 session.")
                                 << QStringList{};
    }
    void typerSaysWhyItCannotType() {
        QFETCH(bool, x11);
        QFETCH(bool, installed);
        QFETCH(QByteArray, focus);
        QFETCH(QByteArray, activate);
        QFETCH(QByteArray, type);
        QFETCH(QString, whyNot);
        QFETCH(QStringList, ran);
        const QString log = dir_->filePath(QStringLiteral("xdotool.log"));
        const QString xdotool = dir_->filePath(QStringLiteral("xdotool"));
        QFile script(xdotool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script logs every call. windowactivate exits with ACTIVATE only when its second
        // argument is --sync, type exits with TYPE, and every other call ends with status 0.
        script.write("#!/bin/sh\n"
                     "echo \"$*\" >> \"$XDOTOOL_LOG\"\n"
                     "case \"$1\" in\n"
                     "  getwindowfocus) [ -n \"$FOCUS\" ] && echo \"$FOCUS\" ;;\n"
                     "  windowactivate) [ \"$2\" != --sync ] || exit \"$ACTIVATE\" ;;\n"
                     "  type) exit \"$TYPE\" ;;\n"
                     "esac\n");
        script.close();
        // Only the owner may read and execute the script, which is enough for the test process to
        // run it.
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // The script reads these variables from the environment it inherits when the typer runs
        // it.
        qputenv("XDOTOOL_LOG", QFile::encodeName(log));
        qputenv("FOCUS", focus);
        qputenv("ACTIVATE", activate);
        qputenv("TYPE", type);

        const X11Typer typer(installed ? xdotool : QString(), x11);
        // An empty return means the symbol was typed; otherwise it is the reason given to the
        // user.
        QCOMPARE(typer.type(QStringLiteral("→"), 7), whyNot);
        QFile logged(log);
        // A log that cannot be opened counts as no lines at all.
        const QStringList lines =
            logged.open(QIODevice::ReadOnly) ? QString::fromUtf8(logged.readAll()).split(QLatin1Char('\n')) : QStringList{};
        for (const QString &line : ran) {
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not run; ran: ") + lines.join(QLatin1Char('|'))));
        }
        // When nothing should run, the log must not exist, which shows the script was never
        // started.
        if (ran.isEmpty()) {
            QVERIFY(!logged.exists());
        }
    }

    void aDamagedRecentFileIsTolerated() {
        QDir().mkpath(QFileInfo(recentPath()).absolutePath());
        QFile file(recentPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds blank lines, a line of non-text bytes, and → twice.
        file.write("\n→\n\xff\xfe\n→\n\n");
        file.close();
        SymbolWindow window(cannotType(), recentPath());
        QCOMPARE(window.shown().first(), QStringLiteral("→"));
        // The repeated → is shown once, and the bad lines do not stop the window from loading.
        QCOMPARE(window.shown().count(QStringLiteral("→")), 1);
    }
};

QTEST_MAIN(SymbolWindowTest)
#include "symbols_window_test.moc"
