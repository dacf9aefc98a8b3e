#pragma once
// Typing a symbol into the window that had the focus when the table opened.
#include <QString>

namespace mirvek::apps {

class X11Typer {
public:
    // Remembers the focused window; call before the table's own window shows.
    X11Typer();

    // Types `text` into the remembered window and gives the focus back to
    // `ownWindow`; false when that cannot be done here (not X11, no xdotool,
    // no remembered window, or xdotool failed).
    bool type(const QString &text, quintptr ownWindow) const;

private:
    QString target_;
};

} // namespace mirvek::apps
