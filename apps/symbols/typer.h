#pragma once
// Typing a symbol into the window that had the focus when the table opened.
#include <QString>

namespace mirvek::apps {

class X11Typer {
public:
    // Remembers the focused window; call before the table's own window
    // shows. `xdotool` is the program's path (empty when it is missing) and
    // `x11` whether the programs run on an X11 display, as xdotool needs.
    X11Typer(QString xdotool, bool x11);
    // This session's display and the xdotool on the PATH.
    X11Typer();

    // Types `text` into the remembered window and gives the focus back to
    // `ownWindow`. Returns an empty string when it typed, else why it could
    // not, as a sentence for the user.
    QString type(const QString &text, quintptr ownWindow) const;

private:
    QString xdotool_;
    QString whyNot_; // set when no window could be remembered
    QString target_;
};

} // namespace mirvek::apps
