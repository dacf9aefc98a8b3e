#include "typer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace mirvek::apps {

namespace {

constexpr int kXdotoolTimeoutMs = 3000;

QString xdotool() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

} // namespace

X11Typer::X11Typer() {
    const QString program = xdotool();
    if (program.isEmpty()) {
        return;
    }
    QProcess query;
    query.start(program, {QStringLiteral("getwindowfocus")});
    if (query.waitForFinished(kXdotoolTimeoutMs) && query.exitCode() == 0) {
        const QString id = QString::fromLatin1(query.readAllStandardOutput()).trimmed();
        bool number = false;
        if (id.toULongLong(&number) > 0 && number) {
            target_ = id;
        }
    }
}

bool X11Typer::type(const QString &text, quintptr ownWindow) const {
    const QString program = xdotool();
    if (target_.isEmpty() || program.isEmpty()) {
        return false;
    }
    QProcess typing;
    typing.start(program, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), target_, QStringLiteral("type"),
                           QStringLiteral("--clearmodifiers"), QStringLiteral("--"), text});
    const bool typed = typing.waitForFinished(kXdotoolTimeoutMs) && typing.exitStatus() == QProcess::NormalExit &&
                       typing.exitCode() == 0;
    // The table comes back to the front for the next symbol; if it cannot,
    // the symbol was typed all the same.
    QProcess::startDetached(program, {QStringLiteral("windowactivate"), QString::number(ownWindow)});
    return typed;
}

} // namespace mirvek::apps
