#include "HelpViewer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <chrono>
#include <cstdio>

#include "ClientWindows.h"

namespace kel {

namespace {

constexpr auto kWatchLimit = std::chrono::seconds(30);

THelpViewer& CurrentViewer() {
    static THelpViewer viewer;
    return viewer;
}

// The desktop's opener chooses the viewer registered for the file's type. Whether it finds one
// is its business: like the shell's open, the outcome is not reported to the user. Only a
// missing opener is worth a line on stderr, for whoever set the machine up.
void OpenWithXdgOpen(const std::string& path) {
    qint64 pid = 0;
    if (!QProcess::startDetached("xdg-open", {QString::fromStdString(path)}, {}, &pid)) {
        std::fprintf(stderr, "kelPlayer: the help file cannot be opened: xdg-open did not start\n");
        std::fflush(stderr);
        return;
    }
    // xdg-open cannot pass on a window state, so the viewer's window is maximised once it is
    // there: the first one of a process in the launch's process tree. A viewer that a desktop's
    // launcher starts outside that tree keeps the size it chooses.
    platform::CreateClientWindows()->MaximiseFirstWindowOf(static_cast<pid_t>(pid), kWatchLimit);
}

}  // namespace

void ShowNoHelpBox(QWidget* owner) {
    const QString text = QCoreApplication::translate("HelpViewer", "包中没有应用指南");
    std::fprintf(stderr, "kelPlayer: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("HelpViewer", "提示"),
                    text, QMessageBox::Ok, owner);
    box.exec();
}

void OpenHelpFile(const std::string& path) {
    if (CurrentViewer())
        CurrentViewer()(path);
    else
        OpenWithXdgOpen(path);
}

void SetHelpViewer(THelpViewer viewer) {
    CurrentViewer() = std::move(viewer);
}

}  // namespace kel
