#pragma once
// mirvek_dict: search and edit the main dictionary, the words learned from
// typing, the blacklist and whitelist, and import or export word lists.
#include <QWidget>

#include <optional>

#include "enginethread.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace mirvek::apps {

class NameListPage;
class CustomPhrasePage;

class DictWindow : public QWidget {
    Q_OBJECT
public:
    explicit DictWindow(const QString &dictionary, QWidget *parent = nullptr);

    // True while the engine still has work queued.
    bool busy() const { return engine_->busy(); }
    // The last thing done or refused, as the user reads it.
    QString message() const;

    // Reloads every list shown: the page of search results, the learned
    // words, the blacklist and the whitelist.
    void refresh();
    void search(const QString &query);
    void showPage(int page);
    // Adds the word in the form, or changes its weight when it is there.
    void saveWord(const QString &word, const QString &pinyin, qint64 weight);
    // Asks first, naming how many words are selected.
    void deleteSelectedWords();
    void removeSelectedLearned();
    void forgetAllLearned();
    void importFile(const QString &path);
    void exportFile(const QString &path);

    static constexpr int kPageSize = 50;

private:
    QWidget *dictionaryPage();
    QWidget *learnedPage();
    QWidget *transferPage();
    void say(const QString &text);
    void refreshLearned();
    void runLong(const QString &what, std::function<QString(mirvek_ime *)> job);

    EngineThread *engine_;
    QString problem_; // why the dictionary cannot be used, if it cannot
    bool writable_ = true; // whether edits reach the dictionary file, as the engine answered
    QLabel *message_;
    QProgressBar *progress_;
    QPushButton *cancel_;

    QLineEdit *search_;
    QTableWidget *results_;
    QPushButton *previous_;
    QPushButton *next_;
    QLabel *pageLabel_;
    QLineEdit *wordEdit_;
    QLineEdit *pinyinEdit_;
    QSpinBox *weightEdit_;
    QString query_;
    int page_ = 0;
    qint64 total_ = 0;

    QTableWidget *learned_;
    NameListPage *blacklist_;
    NameListPage *whitelist_;
    CustomPhrasePage *customPhrases_;

    QSpinBox *defaultWeight_;
    QPlainTextEdit *report_;
};

} // namespace mirvek::apps
