#pragma once
// mirvek_about: version, licence, the dictionary and its sources, where the
// user's data lives, and the documentation on this machine.
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace mirvek::apps {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // `docDirs`: where to look for the documentation, first match wins.
    AboutWindow(const QString &dictionary, const QStringList &docDirs, QWidget *parent = nullptr);

    // The page as Markdown.
    QString text() const { return text_; }

private:
    QString text_;
    QTextBrowser *browser_;
};

// The installed documentation directory, then the source tree's folders.
QStringList documentationDirs();

} // namespace mirvek::apps
