#pragma once
// The user's custom phrases: typing a key offers its phrase at its place on
// the list. Edits go to the file both front ends read; its damaged lines are
// named, never rewritten.
#include <QWidget>

#include <functional>

#include "enginethread.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace mirvek::apps {

class CustomPhrasePage : public QWidget {
    Q_OBJECT
public:
    CustomPhrasePage(EngineThread *engine, std::function<void(const QString &)> say, QWidget *parent = nullptr);

    void refresh();
    void addPhrase(const QString &key, int order, const QString &phrase);
    void removeSelected();

private:
    EngineThread *engine_;
    std::function<void(const QString &)> say_;
    QByteArray path_; // empty without a configuration folder
    QTableWidget *table_;
    QLabel *problems_;
    QLineEdit *key_;
    QSpinBox *order_;
    QLineEdit *phrase_;
};

} // namespace mirvek::apps
