/*
 * Builds the about page as one Markdown text: version and licence, the dictionary's word count and
 * file size, the sources table from its notices, the paths of the user's data and settings, links
 * to the documentation found on disk, and how to report a problem. Each document is looked up
 * through the given directories in order, and the first directory that holds it wins. A link is
 * left out when its file is not found. The dictionary is opened through openDictionary, so a
 * missing or damaged file shows its problem in place of the count. The finished text is kept for
 * text() and shown in a browser that hands its links to the desktop.
 */
#include "aboutwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "engine.h"
#include "userdata.h"

namespace mirvek::apps {

namespace {

// Tries `dir/name` for each directory in order and returns the first path that exists. It returns
// an empty string when none exists or `dirs` is empty, and callers test for that to drop a link.
// For example, with dirs {a, b} and only b/README.md on disk, it returns b/README.md.
QString findDoc(const QStringList &dirs, const QString &name) {
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

QString link(const QString &path, const QString &label) {
    return QStringLiteral("[%1](%2)").arg(label, QUrl::fromLocalFile(path).toString());
}

// The sources table of the dictionary's notices, which names each source
// package with its licence.
QString sourcesTable(const QString &notices) {
    QFile file(notices);
    // A file that is absent or unreadable gives an empty table. This includes an empty path, when
    // findDoc found no notices. The caller shows a note in its place.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList table;
    // Keeps only the first run of lines that start with '|'. Lines before the run are skipped, and
    // the first other line after it ends the scan, so a later table is never taken. For example,
    // "intro\n|a|\n|b|\nmore\n|c|" yields "|a|\n|b|".
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('|'))) {
            table << line;
        } else if (!table.isEmpty()) {
            break;
        }
    }
    return table.join(QLatin1Char('\n'));
}

} // namespace

QStringList documentationDirs() {
    // The path beside the executable is cleaned so any "." or ".." segments from the macro are
    // resolved. It comes first, so an installed copy is found before the source tree's.
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" MIRVEK_DOCS_FROM_COMPANIONS)),
            QStringLiteral(MIRVEK_SOURCE_DOCS), QStringLiteral(MIRVEK_SOURCE_DOCS "/docs"),
            QStringLiteral(MIRVEK_SOURCE_DOCS "/tools")};
}

AboutWindow::AboutWindow(const QString &dictionary, const QStringList &docDirs, QWidget *parent)
    : QWidget(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(tr("About and feedback — Mirvek"));
    QStringList md;
    md << tr("# Mirvek %1").arg(QStringLiteral(MIRVEK_VERSION))
       << tr("A Chinese pinyin input method for Fcitx5.") << QString();

    const QString copyright = findDoc(docDirs, QStringLiteral("copyright"));
    const QString licence = copyright.isEmpty() ? findDoc(docDirs, QStringLiteral("COPYING")) : copyright;
    md << tr("**Licence:** the programs are free software under the GNU Lesser General Public License, version 2.1 "
             "or later (LGPL-2.1-or-later).")
       << (licence.isEmpty() ? QString() : link(licence, tr("Read the licence and copyright notices."))) << QString();

    md << tr("## Dictionary");
    // When opening fails, opened.problem is shown in place of the count. The handle is released
    // when `opened` goes out of scope at the end of the constructor.
    const Opened opened = openDictionary(dictionary);
    // A default-constructed locale, used to group the digits of the count and to name the size
    // units.
    const QLocale locale;
    if (opened.problem.isEmpty()) {
        // An empty search string counts every word. The size is the file's size on disk.
        md << tr("`%1`: %2 words, %3.")
                  .arg(dictionary, locale.toString(mirvek_ime_dict_count(opened.handle.get(), "")),
                       locale.formattedDataSize(QFileInfo(dictionary).size()));
    } else {
        md << opened.problem;
    }
    md << QString() << tr("Built on this machine or for this package from these Debian packages' data:") << QString();
    const QString notices = findDoc(docDirs, QStringLiteral("DATA-NOTICES.md"));
    const QString sources = sourcesTable(notices);
    // If the notices are missing or hold no table, a one-line note stands in, so the section is
    // never empty.
    md << (sources.isEmpty() ? tr("(the dictionary's notices are not installed)") : sources) << QString();
    // The link depends only on the file being found, not on whether it held a table.
    if (!notices.isEmpty()) {
        md << link(notices, tr("The dictionary's notices and licences in full.")) << QString();
    }

    md << tr("## Your data and settings")
       << tr("- Words you taught the input method, your blacklist and whitelist: `%1`").arg(userDatabase(dictionary))
       << tr("- Recently used symbols: `%1`").arg(recentSymbolsPath())
       << tr("- Your settings (candidates per page, punctuation, hotkeys, fuzzy pinyin, simplified/traditional "
             "output): on Mirvek's page in the Fcitx5 configuration tool (`fcitx5-configtool`) or with "
             "`mirvek config`, kept in `%1`")
              .arg(settingsPath());
    // absoluteDir resolves a relative dictionary path against the current directory. The default
    // files are therefore looked for beside the real file.
    const QDir dictionaryDir = QFileInfo(dictionary).absoluteDir();
    QStringList defaults;
    for (const QString &name : {QStringLiteral("fuzzy.txt"), QStringLiteral("traditional.txt")}) {
        if (dictionaryDir.exists(name)) {
            defaults << QStringLiteral("`%1`").arg(dictionaryDir.filePath(name));
        }
    }
    // The line is added only when at least one of the two default files exists.
    if (!defaults.isEmpty()) {
        md << tr("- Defaults for every user, which your own settings override: %1")
                  .arg(defaults.join(QStringLiteral(", ")));
    }
    md << tr("- Fcitx5's own settings: `%1`").arg(fcitxConfigHome()) << QString();

    md << tr("## Documentation");
    // QT_TR_NOOP only marks the labels for extraction. They are translated when used, by
    // tr(doc.label) in the loop below.
    const struct {
        const char *file;
        const char *label;
    } docs[] = {{"README.md", QT_TR_NOOP("Overview, building and installing")},
                {"fcitx.md", QT_TR_NOOP("Using Mirvek in Fcitx5")},
                {"dictionary.md", QT_TR_NOOP("The dictionary: sources, rebuilding, another dictionary")},
                {"cli.md", QT_TR_NOOP("The mirvek command (also: man mirvek)")}};
    // Documents that are not found are skipped, so the list may be empty under its heading.
    for (const auto &doc : docs) {
        const QString path = findDoc(docDirs, QString::fromLatin1(doc.file));
        if (!path.isEmpty()) {
            md << QStringLiteral("- ") + link(path, tr(doc.label));
        }
    }
    // The two commands are indented four spaces, so Markdown renders them as a code block.
    md << QString() << tr("## Feedback")
       << tr("To report a problem, say what you typed, what you expected and what you got. Add the version, "
             "Mirvek %1, and what these commands print in a terminal: where your data is, the dictionary and "
             "the settings in use.")
              .arg(QStringLiteral(MIRVEK_VERSION))
       << QString() << QStringLiteral("    mirvek -v dict count") << QStringLiteral("    mirvek config") << QString();

    // The text is kept in text_ so text() returns exactly what the browser renders.
    text_ = md.join(QLatin1Char('\n'));
    browser_->setObjectName(QStringLiteral("about"));
    browser_->setOpenExternalLinks(true);
    browser_->setMarkdown(text_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    resize(720, 640);
}

} // namespace mirvek::apps
