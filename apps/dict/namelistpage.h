#pragma once
// The blacklist (words never offered) or the whitelist (words always kept),
// each word with the reason it is there.
#include <QWidget>

#include <functional>

#include "enginethread.h"

class QLineEdit;
class QTableWidget;

namespace mirvek::apps {

struct NameList {
    const char *title;
    int32_t (*add)(mirvek_ime *, const char *word, const char *reason);
    int32_t (*remove)(mirvek_ime *, const char *word);
    char *(*get)(mirvek_ime *);
};
extern const NameList kBlacklist;
extern const NameList kWhitelist;

class NameListPage : public QWidget {
    Q_OBJECT
public:
    NameListPage(EngineThread *engine, const NameList &list, std::function<void(const QString &)> say,
                 QWidget *parent = nullptr);

    void refresh();
    void addWord(const QString &word, const QString &reason);
    void removeSelected();

private:
    EngineThread *engine_;
    const NameList &list_;
    std::function<void(const QString &)> say_;
    QTableWidget *table_;
    QLineEdit *word_;
    QLineEdit *reason_;
};

} // namespace mirvek::apps
