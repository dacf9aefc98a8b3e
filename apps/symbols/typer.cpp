#include "typer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace mirvek::apps {

namespace {

struct Typer {
    Q_DECLARE_TR_FUNCTIONS(X11Typer)
};

constexpr int kXdotoolTimeoutMs = 3000;

// Runs xdotool with `args`; true when it finished in time and succeeded.
bool runXdotool(const QString &program, const QStringList &args, QByteArray *output = nullptr) {
    QProcess xdotool;
    xdotool.start(program, args);
    const bool done = xdotool.waitForFinished(kXdotoolTimeoutMs) && xdotool.exitStatus() == QProcess::NormalExit &&
                      xdotool.exitCode() == 0;
    if (output != nullptr) {
        *output = xdotool.readAllStandardOutput();
    }
    return done;
}

} // namespace

X11Typer::X11Typer(QString xdotool, bool x11) : xdotool_(std::move(xdotool)) {
    if (!x11) {
        whyNot_ = Typer::tr("Typing it straight into the other window needs an X11 session.");
        return;
    }
    if (xdotool_.isEmpty()) {
        whyNot_ = Typer::tr("Typing it straight into the other window needs xdotool, which is not installed.");
        return;
    }
    QByteArray output;
    if (runXdotool(xdotool_, {QStringLiteral("getwindowfocus")}, &output)) {
        const QString id = QString::fromLatin1(output).trimmed();
        bool number = false;
        if (id.toULongLong(&number) > 0 && number) {
            target_ = id;
        }
    }
    if (target_.isEmpty()) {
        whyNot_ = Typer::tr("No window had the keyboard focus when the symbol table opened.");
    }
}

X11Typer::X11Typer()
    : X11Typer(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
               QGuiApplication::platformName() == QLatin1String("xcb")) {}

QString X11Typer::type(const QString &text, quintptr ownWindow) const {
    if (target_.isEmpty()) {
        return whyNot_;
    }
    // Window managers without _NET_ACTIVE_WINDOW (or no window manager)
    // refuse windowactivate; the keyboard focus alone is enough to type.
    const bool focused = runXdotool(xdotool_, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), target_}) ||
                         runXdotool(xdotool_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), target_});
    const bool typed = focused && runXdotool(xdotool_, {QStringLiteral("type"), QStringLiteral("--clearmodifiers"),
                                                        QStringLiteral("--"), text});
    // The table comes back to the front for the next symbol; if it cannot,
    // the symbol was typed all the same.
    QProcess::startDetached(xdotool_, {QStringLiteral("windowactivate"), QString::number(ownWindow)});
    return typed ? QString() : Typer::tr("xdotool could not type into the window you were using.");
}

} // namespace mirvek::apps
