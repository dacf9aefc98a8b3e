#pragma once
// The symbols a user chose lately, newest first, kept in a file of their own.
#include <QString>
#include <QStringList>

namespace mirvek::apps {

class RecentSymbols {
public:
    explicit RecentSymbols(QString path);

    const QStringList &symbols() const { return symbols_; }
    // Puts `symbol` first and saves the list; a list that cannot be saved
    // still serves this session.
    void use(const QString &symbol);
    // `symbols` reordered so that those used lately come first.
    QStringList recentFirst(const QStringList &symbols) const;

    static constexpr int kKept = 40;

private:
    QString path_;
    QStringList symbols_;
};

} // namespace mirvek::apps
