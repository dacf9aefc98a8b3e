// The symbol table, headless: search, choosing a symbol, the recent list.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "screenshot.h"
#include "symbols/symbols.h"
#include "symbols/symbolwindow.h"

using namespace mirvek::apps;

class SymbolWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString recentPath() const { return dir_->filePath(QStringLiteral("share/mirvek/recent-symbols.txt")); }
    static SymbolWindow::Typer cannotType() {
        return [](const QString &) { return false; };
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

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
        QCOMPARE(shown.removeDuplicates(), 0);
        QCOMPARE(window.note().isEmpty(), !among.isEmpty());
    }

    void everyCategoryHasSymbols() {
        for (const auto &category : symbolCategories()) {
            QVERIFY2(category.symbols.size() >= 10, qPrintable(category.name));
        }
        QCOMPARE(symbolCategories().size(), 11);
    }

    void chosenSymbolsComeFirstFromNowOn() {
        {
            SymbolWindow window(cannotType(), recentPath());
            window.choose(QStringLiteral("→"));
            window.choose(QStringLiteral("α"));
            window.choose(QStringLiteral("→"));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("→"));
            QVERIFY2(window.note().startsWith(QStringLiteral("Copied → to the clipboard")), qPrintable(window.note()));
        }
        SymbolWindow again(cannotType(), recentPath());
        // The recent list is the first category, newest first.
        QCOMPARE(again.shown(), (QStringList{QStringLiteral("→"), QStringLiteral("α")}));
        again.search(QStringLiteral("arrow"));
        QCOMPARE(again.shown().first(), QStringLiteral("→"));
        again.search(QStringLiteral("alpha"));
        QCOMPARE(again.shown(), (QStringList{QStringLiteral("α"), QStringLiteral("Α")}));
        again.search(QString());
        saveScreenshot(again, QStringLiteral("mirvek_symbols"));
    }

    void aTyperThatWorksIsUsedInsteadOfTheClipboard() {
        QStringList typed;
        SymbolWindow window([&typed](const QString &s) { typed << s; return true; }, recentPath());
        QGuiApplication::clipboard()->clear();
        window.choose(QStringLiteral("①"));
        QCOMPARE(typed, QStringList{QStringLiteral("①")});
        QCOMPARE(window.note(), QStringLiteral("Typed ① into the window you were using."));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    void aDamagedRecentFileIsTolerated() {
        QDir().mkpath(QFileInfo(recentPath()).absolutePath());
        QFile file(recentPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\n→\n\xff\xfe\n→\n\n");
        file.close();
        SymbolWindow window(cannotType(), recentPath());
        QCOMPARE(window.shown().first(), QStringLiteral("→"));
        QCOMPARE(window.shown().count(QStringLiteral("→")), 1);
    }
};

QTEST_MAIN(SymbolWindowTest)
#include "symbols_window_test.moc"
