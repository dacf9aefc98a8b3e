#pragma once
// Saves a picture of a window into $MIRVEK_SCREENSHOT_DIR when that is set.
#include <QDir>
#include <QWidget>

inline void saveScreenshot(QWidget &window, const QString &name) {
    const QString dir = qEnvironmentVariable("MIRVEK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}
