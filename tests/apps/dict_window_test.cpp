// The dictionary manager, driven headless over a small fixture dictionary.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "db/unkeyed_tables_sql.h"
#include "dict/customphrasepage.h"
#include "dict/dictwindow.h"
#include "dict/namelistpage.h"
#include "dict/wordlist.h"
#include "engine.h"
#include "screenshot.h"

using namespace mirvek::apps;

namespace {

// There are five named phrases plus 120 rows 测试1 to 测试120 under ceshi with weights 1 to 120, so
// the dictionary counts 125 words and heaviest first puts 测试120 on top. The pinyin rows give the
// characters and syllables that the saves and queries below use.
constexpr const char *kFixtureRowsSql = R"sql(
INSERT INTO phrase VALUES ('nh','nihao','你好',50000), ('nh','nihao','拟好',300), ('nhm','nihaoma','你好吗',2000),
  ('zg','zhongguo','中国',90000), ('zgr','zhongguoren','中国人',7000);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
  INSERT INTO phrase SELECT 'cs', 'ceshi', '测试' || i, i FROM n;
INSERT INTO pinyin VALUES ('ni','你',80000,'n'), ('hao','好',90000,'h'), ('xin','新',50000,'x'), ('ci','词',40000,'c'),
  ('zhong','中',95000,'z'), ('guo','国',85000,'g'), ('ce','测',30000,'c'), ('shi','试',30000,'s');
)sql";

// Space-separated words.
QStringList list(const char *words) { return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Gives the text of one column, top row first, in the order the table shows it.
QStringList column(const QTableWidget *table, int col) {
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row) {
        values << table->item(row, col)->text();
    }
    return values;
}

// Selects the rows whose column `col` holds one of `texts`, and only those.
void selectRowsWith(QTableWidget *table, int col, const QStringList &texts) {
    // The selection is cleared first, so the rows named here end up as the only ones selected.
    table->clearSelection();
    for (const QString &text : texts) {
        const auto found = table->findItems(text, Qt::MatchExactly);
        // findItems searches every column, so only a match in column `col` is kept; otherwise a
        // weight or pinyin cell equal to the text could pick the wrong row.
        const auto cell = std::find_if(found.begin(), found.end(), [col](const auto *item) { return item->column() == col; });
        if (cell == found.end()) {
            // QFAIL records the failure and returns from this helper; the test function that
            // called it then goes on.
            QFAIL(qPrintable(QStringLiteral("no row holds %1").arg(text)));
        }
        // Selecting the row's first cell with the Rows flag selects the whole row, which is what
        // the window's row-based actions read.
        table->selectionModel()->select(table->model()->index((*cell)->row(), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void selectRowWith(QTableWidget *table, int col, const QString &text) { selectRowsWith(table, col, {text}); }

// Answers the next question the window asks with `answer`; `asked` receives
// the question, and stays empty when none was asked.
void answerNextQuestion(QMessageBox::StandardButton answer, QString *asked) {
    // Cleared here, so a caller can tell that no question was asked when `asked` is still empty
    // afterwards.
    asked->clear();
    // It must be armed before the call that asks. A zero timer fires at the next turn of the event
    // loop, and a modal box runs its own loop; the lambda answers whatever modal box is active
    // then and does nothing when there is none.
    QTimer::singleShot(0, [answer, asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *asked = box->text();
            box->button(answer)->click();
        }
    });
}

} // namespace

class DictWindowTest : public QObject {
    Q_OBJECT

private:
    // Replaced in every init(), which deletes the previous test's directory along with its files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString dictionary_;

    QString path(const QString &name) const { return dir_->filePath(name); }

    // A window over the fixture, with every queued job done.
    std::unique_ptr<DictWindow> openWindow() {
        // Building the window queues its loading jobs; settle() waits for them, so each test
        // starts from a window with its tables filled.
        auto window = std::make_unique<DictWindow>(dictionary_);
        window->show();
        settle(*window);
        return window;
    }
    // QTRY_VERIFY keeps processing events while it polls busy(), for up to 20 seconds; a job still
    // running after that fails the test.
    static void settle(DictWindow &window) { QTRY_VERIFY_WITH_TIMEOUT(!window.busy(), 20000); }
    static QTableWidget *table(DictWindow &window, const char *name) {
        // Tables are found by object name: "results" for search hits, "learned" for the user's
        // words.
        return window.findChild<QTableWidget *>(QLatin1String(name));
    }
    // A second engine handle, as the input method would hold one.
    Handle otherHandle() const { return Handle(mirvek_ime_load(dictionary_.toUtf8().constData(), 0)); }
    // Collects the "word" field of each candidate object, in the order the engine returned them.
    static QStringList words(char *candidates) {
        QStringList list;
        for (const auto &c : takeArray(candidates)) {
            list << c.toObject().value(QLatin1String("word")).toString();
        }
        return list;
    }

    // Root writes read-only files anyway: the read-only case runs as nobody,
    // from copies of this program and the engine that nobody can reach.
    static bool inUnprivilegedProcess(const char *function) {
        // Without root, file permissions already bind, so the caller runs the test body itself.
        if (geteuid() != 0) {
            return true;
        }
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        // As root, a forked child runs the nobody script through sh, giving it this program's path
        // and the test function's name to rerun. _exit keeps a failed exec from running the
        // parent's exit handlers in the child.
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", MIRVEK_AS_NOBODY, self.constData(), function, static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit status of 77 from the unprivileged run is reported as a skip, not a failure.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            QTest::qSkip("nobody cannot run a copy of this test (see above)", __FILE__, __LINE__);
            return false;
        }
        // QVERIFY2 returns from its function on failure. Wrapping it in a void lambda lets this
        // bool function record the failure and still return false.
        [&] { QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the unprivileged run failed"); }();
        // False tells the root caller not to run the body itself: the child run has already done
        // it.
        return false;
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so each one starts with a fresh fixture
    // dictionary and an empty data directory.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QDir(dir_->path()).mkdir(QStringLiteral("data"));
        // The user's data goes into the temporary directory, so learned words and the blacklist
        // start empty in every test.
        qputenv("MIRVEK_IME_DATA", QFile::encodeName(path(QStringLiteral("data"))));
        // The dictionary lives in its own dict directory, so the read-only case can take write
        // permission from that directory alone. The directory is made before sqlite3_open creates
        // the file there.
        dictionary_ = path(QStringLiteral("dict/ciku.db"));
        QDir(dir_->path()).mkdir(QStringLiteral("dict"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dictionary_.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, mirvek::db::kUnkeyedTablesSql, nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, kFixtureRowsSql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    void searchPagesThroughPinyinOrWords_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("firstWords");
        QTest::addColumn<QString>("page");
        // "nihao" also matches the longer nihaoma as a prefix; the words come heaviest first:
        // 50000, 2000, 300.
        QTest::newRow("pinyin prefix") << QString::fromUtf8("nihao") << list("你好 你好吗 拟好") << QString::fromUtf8("Page 1 of 1 · 3 word(s)");
        QTest::newRow("word prefix") << QString::fromUtf8("中国") << list("中国 中国人") << QString::fromUtf8("Page 1 of 1 · 2 word(s)");
        // Only the first two rows are compared: the heaviest weights, 120 and 119.
        QTest::newRow("many pages, heaviest first") << QString::fromUtf8("ceshi") << list("测试120 测试119")
                                                    << QString::fromUtf8("Page 1 of 3 · 120 word(s)");
        // A query with no match still reads as page 1 of 1.
        QTest::newRow("nothing") << QString::fromUtf8("xyz") << QStringList() << QString::fromUtf8("Page 1 of 1 · 0 word(s)");
    }
    void searchPagesThroughPinyinOrWords() {
        QFETCH(QString, query);
        QFETCH(QStringList, firstWords);
        QFETCH(QString, page);
        auto window = openWindow();
        window->search(query);
        settle(*window);
        auto *results = table(*window, "results");
        // Column 1 holds the word. mid() compares only the expected leading rows, and with an
        // empty list only the page label is checked.
        QCOMPARE(column(results, 1).mid(0, firstWords.size()), firstWords);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("page"))->text(), page);
    }

    void pagingShowsTheNextRowsWithTheirWeights() {
        auto window = openWindow();
        window->search(QStringLiteral("ceshi"));
        // Both the search and the page change are queued before a single settle. showPage counts
        // from 0 here: 120 words are 3 pages of 50, so page 2 is the last one, holding weights 20
        // down to 1.
        window->showPage(2);
        settle(*window);
        auto *results = table(*window, "results");
        // 120 − 2 × 50 = 20 rows on the last page.
        QCOMPARE(results->rowCount(), 20);
        QCOMPARE(column(results, 1).first(), QStringLiteral("测试20"));
        // Column 2 holds the weight, shown as text.
        QCOMPARE(column(results, 2).first(), QStringLiteral("20"));
        saveScreenshot(*window, QStringLiteral("mirvek_dict"));
    }

    void addChangeAndDeleteShowInTheInputMethodAtOnce() {
        auto window = openWindow();
        const Handle typing = otherHandle();
        // The second handle exists before the save, so it checks that saves reach a handle that is
        // already open.
        QVERIFY(!words(mirvek_ime_query(typing.get(), "xinci")).contains(QStringLiteral("新词")));

        // The spaces in the pinyin are dropped; the message shows the key as xinci.
        window->saveWord(QStringLiteral("新词"), QStringLiteral("xin ci"), 700);
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Added 新词 (xinci) with weight 700."));
        QVERIFY(words(mirvek_ime_query(typing.get(), "xinci")).contains(QStringLiteral("新词")));

        // Saving the same word under the same key again changes its weight instead of adding a
        // second row.
        window->saveWord(QStringLiteral("新词"), QStringLiteral("xinci"), 5);
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Changed the weight of 新词 (xinci) from 700 to 5."));

        window->search(QStringLiteral("新词"));
        settle(*window);
        auto *results = table(*window, "results");
        QCOMPARE(column(results, 2), QStringList{QStringLiteral("5")});
        selectRowWith(results, 1, QStringLiteral("新词"));
        QString asked;
        // Deleting asks first, so the answer is armed before the call.
        answerNextQuestion(QMessageBox::Yes, &asked);
        window->deleteSelectedWords();
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Deleted 新词 (xinci)."));
        QCOMPARE(results->rowCount(), 0);
        // The deletion also reaches the handle opened before it.
        QVERIFY(!words(mirvek_ime_query(typing.get(), "xinci")).contains(QStringLiteral("新词")));
    }

    void formRefusesWhatIsNotAWordAndItsPinyin_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pinyin");
        QTest::addColumn<QString>("message");
        // A word of spaces alone counts as empty.
        QTest::newRow("empty word") << QString::fromUtf8("  ") << QString::fromUtf8("nihao") << QString::fromUtf8("Not saved: the word is empty.");
        QTest::newRow("empty pinyin") << QString::fromUtf8("你好") << QString::fromUtf8("") << QString::fromUtf8("Not saved: the pinyin is empty.");
        QTest::newRow("upper case") << QString::fromUtf8("你好") << QString::fromUtf8("NIHAO") << QString::fromUtf8("Not saved: the pinyin is not lower-case letters (write ü as v).");
        QTest::newRow("not letters") << QString::fromUtf8("你好") << QString::fromUtf8("ni3hao3") << QString::fromUtf8("Not saved: the pinyin is not lower-case letters (write ü as v).");
        QTest::newRow("line feed") << QString::fromUtf8("你\n好") << QString::fromUtf8("nihao") << QString::fromUtf8("Not saved: the word holds control characters.");
        // Letters no typing reaches, refused as the command line refuses them.
        QTest::newRow("not syllables") << QString::fromUtf8("乱键") << QString::fromUtf8("xyzq") << QString::fromUtf8("Not saved: the pinyin is not whole syllables (such as ni hao).");
        // Leading whole syllables are not enough: the trailing q makes the whole pinyin refused.
        QTest::newRow("syllables then not") << QString::fromUtf8("你好") << QString::fromUtf8("ni haoq") << QString::fromUtf8("Not saved: the pinyin is not whole syllables (such as ni hao).");
        // An initial on its own is no syllable.
        QTest::newRow("a lone initial") << QString::fromUtf8("不") << QString::fromUtf8("b") << QString::fromUtf8("Not saved: the pinyin is not whole syllables (such as ni hao).");
    }
    void formRefusesWhatIsNotAWordAndItsPinyin() {
        QFETCH(QString, word);
        QFETCH(QString, pinyin);
        QFETCH(QString, message);
        auto window = openWindow();
        window->saveWord(word, pinyin, 10);
        settle(*window);
        QCOMPARE(window->message(), message);
        // Every refused save leaves the dictionary as built: 5 + 120 = 125 rows, counted with an
        // empty key.
        QCOMPARE(mirvek_ime_dict_count(otherHandle().get(), ""), qint64(125));
    }

    void deletingAWordNotThereSaysSo() {
        auto window = openWindow();
        window->search(QStringLiteral("nihao"));
        settle(*window);
        auto *results = table(*window, "results");
        selectRowWith(results, 1, QStringLiteral("拟好"));
        // The row is deleted through another handle after it was selected, so the window's delete
        // then finds nothing to remove.
        QVERIFY(mirvek_ime_main_delete(otherHandle().get(), "nihao", "拟好") == 1); // someone else was quicker
        QString asked;
        answerNextQuestion(QMessageBox::Yes, &asked);
        window->deleteSelectedWords();
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("拟好 (nihao) is not in the dictionary."));
    }

    void deletingAsksFirstNamingHowManyWords() {
        auto window = openWindow();
        window->search(QStringLiteral("nihao"));
        settle(*window);
        auto *results = table(*window, "results");
        // Two of the three rows that match nihao are selected.
        selectRowsWith(results, 1, {QStringLiteral("你好"), QStringLiteral("拟好")});
        QString asked;
        // Answering No leaves all three matches of nihao (你好, 拟好, 你好吗); the count below confirms
        // it.
        answerNextQuestion(QMessageBox::No, &asked);
        window->deleteSelectedWords();
        settle(*window);
        QCOMPARE(asked, QStringLiteral("Delete the 2 selected word(s) from the dictionary?"));
        QCOMPARE(mirvek_ime_dict_count(otherHandle().get(), "nihao"), qint64(3));

        // Yes removes both selected rows and leaves only 你好吗, in the table and in the file.
        answerNextQuestion(QMessageBox::Yes, &asked);
        window->deleteSelectedWords();
        settle(*window);
        QCOMPARE(asked, QStringLiteral("Delete the 2 selected word(s) from the dictionary?"));
        QCOMPARE(column(results, 1), QStringList{QStringLiteral("你好吗")});
        QCOMPARE(mirvek_ime_dict_count(otherHandle().get(), "nihao"), qint64(1));
    }

    void wordListLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("outcome"); // word|key|weight, or the reason
        // With the weight field absent, the outcome shows "-".
        QTest::newRow("two fields") << QByteArray("你好\tnihao") << QString::fromUtf8("你好|nihao|-");
        // The trailing CR is stripped and the space inside the pinyin dropped.
        QTest::newRow("weight, CRLF") << QByteArray("你好\tni hao\t42\r") << QString::fromUtf8("你好|nihao|42");
        // Apostrophes between syllables are dropped from the key.
        QTest::newRow("apostrophes") << QByteArray("西安\txi'an\t3") << QString::fromUtf8("西安|xian|3");
        // A leading UTF-8 byte order mark is stripped from the word.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF你好\tnihao") << QString::fromUtf8("你好|nihao|-");
        QTest::newRow("blank") << QByteArray(" \t ") << QString::fromUtf8("blank");
        QTest::newRow("GB18030") << QByteArray("\xC4\xE3\xBA\xC3\tnihao") << QString::fromUtf8("not UTF-8");
        QTest::newRow("one field") << QByteArray("你好") << QString::fromUtf8("not word<TAB>pinyin[<TAB>weight]");
        QTest::newRow("four fields") << QByteArray("你好\tnihao\t1\t2") << QString::fromUtf8("not word<TAB>pinyin[<TAB>weight]");
        QTest::newRow("bad weight") << QByteArray("你好\tnihao\tmany") << QString::fromUtf8("the weight is not a whole number");
        QTest::newRow("pinyin swapped") << QByteArray("nihao\t你好") << QString::fromUtf8("the pinyin is not lower-case letters (write ü as v)");
        // The length is given so the array keeps the NUL; without it the array would end at the
        // NUL. The word check refuses the control character.
        QTest::newRow("NUL in word") << QByteArray("你\0好\tnihao", 11) << QString::fromUtf8("the word holds control characters");
    }
    void wordListLines() {
        QFETCH(QByteArray, line);
        QFETCH(QString, outcome);
        // parseWordLine gives either a WordEntry or a Rejected with its reason; the test compares
        // whichever one came out.
        const auto parsed = parseWordLine(line);
        if (const auto *entry = std::get_if<WordEntry>(&parsed)) {
            // The weight is optional; "-" stands for none.
            QCOMPARE(QStringLiteral("%1|%2|%3")
                         .arg(entry->word, entry->key,
                              entry->weight ? QString::number(*entry->weight) : QStringLiteral("-")),
                     outcome);
        } else {
            QCOMPARE(std::get<Rejected>(parsed).reason, outcome);
        }
    }

    void importReportsSkippedLinesAndExportWritesThemBack() {
        QFile list(path(QStringLiteral("words.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("新词\txinci\t800\n"
                   "\xC4\xE3\xBA\xC3\tnihao\n"
                   "\n"
                   "只有一列\n"
                   "坏权重\thuaiquanzhong\tx\n"
                   "你好\tnihao\t7\n"
                   "乱键\txyzq\t5\n"
                   "默认\tmoren");
        list.close();
        auto window = openWindow();
        window->importFile(list.fileName());
        settle(*window);
        const QString report = window->findChild<QPlainTextEdit *>(QStringLiteral("report"))->toPlainText();
        QCOMPARE(window->message(), QStringLiteral("Imported 3 word(s) from %1.").arg(list.fileName()));
        for (const char *expected : {"Skipped 4 line(s)", "line 2: not UTF-8", "line 4: not word<TAB>pinyin[<TAB>weight]",
                                     "line 5: the weight is not a whole number",
                                     "line 7: the pinyin is not whole syllables (such as ni hao)", "Ignored 1 blank line(s)."}) {
            QVERIFY2(report.contains(QString::fromUtf8(expected)), qPrintable(report));
        }

        window->search(QStringLiteral("nihao"));
        // Export writes the current search hits heaviest first. 你好 comes out last with weight 7,
        // because the import replaced its weight of 50000.
        window->exportFile(path(QStringLiteral("out.txt")));
        settle(*window);
        QFile out(path(QStringLiteral("out.txt")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("你好吗\tnihaoma\t2000\n拟好\tnihao\t300\n你好\tnihao\t7\n"));
        window->search(QStringLiteral("moren"));
        settle(*window);
        // 默认 was imported without a weight and got 1000.
        QCOMPARE(column(table(*window, "results"), 2), QStringList{QStringLiteral("1000")});
    }

    void importOfAMissingFileSaysSo() {
        auto window = openWindow();
        window->importFile(path(QStringLiteral("missing.txt")));
        settle(*window);
        QVERIFY2(window->message().startsWith(QStringLiteral("Cannot read ")), qPrintable(window->message()));
    }

    void learnedWordsAreListedAndForgotten() {
        {
            // The words are learned through another handle, which the block closes before the
            // window opens.
            const Handle typing = otherHandle();
            QCOMPARE(mirvek_ime_user_add(typing.get(), "nihao", "你号"), 1);
            QCOMPARE(mirvek_ime_user_add(typing.get(), "zhongguo", "中过"), 1);
        }
        auto window = openWindow();
        auto *learned = table(*window, "learned");
        // The later addition is listed first.
        QCOMPARE(column(learned, 1), (QStringList{QStringLiteral("中过"), QStringLiteral("你号")}));
        selectRowWith(learned, 1, QStringLiteral("你号"));
        window->removeSelectedLearned();
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Forgot 1 learned word(s)."));
        QCOMPARE(column(learned, 1), QStringList{QStringLiteral("中过")});
        // Forgetting all needs no selection; the user list reads back empty through a fresh
        // handle.
        window->forgetAllLearned();
        settle(*window);
        QCOMPARE(learned->rowCount(), 0);
        QCOMPARE(takeArray(mirvek_ime_user_list(otherHandle().get())).size(), 0);
    }

    void blacklistKeepsTheReason() {
        auto window = openWindow();
        auto *blacklist = window->findChild<NameListPage *>(QStringLiteral("blacklist"));
        QVERIFY(blacklist);
        // The reason given with the word is stored with it and read back both through the engine
        // and in the page's table.
        blacklist->addWord(QStringLiteral("拟好"), QStringLiteral("打错"));
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Put 拟好 on the blacklist."));
        const QJsonArray listed = takeArray(mirvek_ime_get_blacklist(otherHandle().get()));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].toObject().value(QLatin1String("reason")).toString(), QStringLiteral("打错"));
        auto *names = blacklist->findChild<QTableWidget *>(QStringLiteral("names"));
        QCOMPARE(column(names, 1), QStringList{QStringLiteral("打错")});
        names->selectRow(0);
        blacklist->removeSelected();
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Took 拟好 off the blacklist."));
        QCOMPARE(names->rowCount(), 0);
    }

    void customPhrasesAreEditedAndDamagedLinesNamed() {
        // The scope guard unsets the variable when this test ends, so later tests read settings
        // from the default place.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("config/mirvek")));
        QFile file(path(QStringLiteral("config/mirvek/customphrase")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("broken\nyx,1=mail\n");
        file.close();

        auto window = openWindow();
        auto *page = window->findChild<CustomPhrasePage *>(QStringLiteral("customphrases"));
        QVERIFY(page);
        auto *phrases = page->findChild<QTableWidget *>(QStringLiteral("phrases"));
        QCOMPARE(column(phrases, 2), QStringList{QStringLiteral("mail")});
        // The page names the damaged line by its number instead of dropping it silently.
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("problems"))->text().startsWith(QStringLiteral("Line 1 ")));
        page->addPhrase(QStringLiteral("rq"), 2, QStringLiteral("#$year"));
        settle(*window);
        QCOMPARE(window->message(), QStringLiteral("Typing rq now offers #$year."));
        // A new phrase is added after the existing ones.
        QCOMPARE(column(phrases, 0), list("yx rq"));
        phrases->selectRow(0);
        page->removeSelected();
        settle(*window);
        QCOMPARE(column(phrases, 0), list("rq"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The damaged line stays as the user wrote it.
        QCOMPARE(file.readAll(), QByteArray("broken\nrq,2=#$year\n"));
    }

    void readOnlyDictionaryFallsBackAndSaysSo() {
        // As root, the body runs only in the unprivileged child.
        if (!inUnprivilegedProcess("readOnlyDictionaryFallsBackAndSaysSo")) {
            return;
        }
        // Both the file and its directory lose write permission, so SQLite can neither change the
        // database nor create a journal beside it.
        QFile::setPermissions(dictionary_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(path(QStringLiteral("dict")), QFile::ReadOwner | QFile::ExeOwner);
        auto window = openWindow();
        window->saveWord(QStringLiteral("新词"), QStringLiteral("xinci"), 700);
        settle(*window);
        // Saving falls back to learning the word for the user, and it shows up on the learned
        // page.
        QCOMPARE(window->message(), QStringLiteral("The dictionary is read-only: learned 新词 (xinci) as your word."));
        QCOMPARE(column(table(*window, "learned"), 1), QStringList{QStringLiteral("新词")});

        window->search(QStringLiteral("nihao"));
        settle(*window);
        selectRowWith(table(*window, "results"), 1, QStringLiteral("拟好"));
        QString asked;
        answerNextQuestion(QMessageBox::Yes, &asked);
        window->deleteSelectedWords();
        settle(*window);
        // In this mode the question offers to blacklist the word rather than delete it.
        QVERIFY2(asked.contains(QStringLiteral("put the 1 selected word(s) on your blacklist")), qPrintable(asked));
        QCOMPARE(window->message(), QStringLiteral("The dictionary is read-only: blacklisted 拟好, so it is no longer offered."));
        // The main dictionary itself is untouched.
        QCOMPARE(column(table(*window, "results"), 1).size(), 3);
        // Write permission is given back to the directory so the temporary directory can be
        // removed after the test.
        QFile::setPermissions(path(QStringLiteral("dict")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void unusableDictionariesAreRefusedUntouched_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QByteArray>("sql");     // when not empty, the file is the database it makes
        QTest::addColumn<QString>("problem");
        const QString notOurs = QStringLiteral("%1 is not a Mirvek dictionary; it was left untouched.");
        QTest::newRow("missing") << QByteArray() << QByteArray() << QString::fromUtf8("The dictionary %1 does not exist.");
        QTest::newRow("empty") << QByteArray("") << QByteArray() << notOurs;
        QTest::newRow("text") << QByteArray("nihao\t你好\n") << QByteArray() << notOurs;
        // Only the opening bytes of a database header, with nothing after them.
        QTest::newRow("an SQLite header alone") << QByteArray("SQLite format 3\0\x10\0", 19) << QByteArray() << notOurs;
        QTest::newRow("another program's database")
            << QByteArray("") << QByteArray("CREATE TABLE notes(id INTEGER, body TEXT); INSERT INTO notes VALUES (1, 'x');")
            << notOurs;
        QTest::newRow("a phrase table without the columns read")
            << QByteArray("") << QByteArray("CREATE TABLE phrase(word TEXT); INSERT INTO phrase VALUES ('你好');") << notOurs;
    }
    void unusableDictionariesAreRefusedUntouched() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, sql);
        QFETCH(QString, problem);
        // This test points at its own file instead of the fixture dictionary.
        dictionary_ = path(QStringLiteral("other.db"));
        if (!sql.isEmpty()) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(dictionary_.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            QFile made(dictionary_);
            QVERIFY(made.open(QIODevice::ReadOnly));
            // The bytes of the database just made are kept, so the file can be shown unchanged
            // after the window opens.
            content = made.readAll();
        } else if (!content.isNull()) {
            QFile file(dictionary_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto window = openWindow();
        QCOMPARE(window->message(), problem.arg(dictionary_));
        // The refusal also disables every tab of the window.
        QVERIFY(!window->findChild<QTabWidget *>()->isEnabled());
        QFile file(dictionary_);
        // A missing dictionary must not be created, and an existing file must come out byte for
        // byte as it went in.
        if (content.isNull()) {
            QVERIFY(!file.exists());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }
};

QTEST_MAIN(DictWindowTest)
#include "dict_window_test.moc"
